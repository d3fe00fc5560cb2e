// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/xml_text.h"

#include "text/printable_text.h"

namespace {

std::string Escaped(std::string_view text, bool attribute)
{
    const std::string clean = PrintableUtf8(text);
    std::string out;
    out.reserve(clean.size());
    for (const char c : clean) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += attribute ? "&quot;" : "\"";
            break;
        case '\'':
            out += attribute ? "&apos;" : "'";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

std::string XmlText(std::string_view text) { return Escaped(text, false); }
std::string XmlAttribute(std::string_view text) { return Escaped(text, true); }

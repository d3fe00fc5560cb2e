// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Text for an XML 1.0 document. XML has no way at all to carry most control characters, not
// even as character references, so they are written as their pictures (PrintableUtf8);
// bytes that are not UTF-8 become U+FFFD. The markup characters become entities.

// Element content: & < > escaped.
std::string XmlText(std::string_view text);
// An attribute value in double quotes: & < > " ' escaped.
std::string XmlAttribute(std::string_view text);

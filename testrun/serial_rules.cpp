// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/serial_rules.h"

#include "bus/words.h"
#include "testrun/plan_file.h"
#include "testrun/plan_table.h"

#include <algorithm>
#include <regex>

namespace {

// The C++ library's own what() is English whatever the language: its codes, said here.
const char *RegexErrorText(std::regex_constants::error_type code)
{
    namespace rc = std::regex_constants;
    switch (code) {
    case rc::error_collate:
        return Tr("an unknown collating element in [[. .]]");
    case rc::error_ctype:
        return Tr("an unknown character class in [[: :]]");
    case rc::error_escape:
        return Tr("a bad escape with \\ or a trailing \\");
    case rc::error_backref:
        return Tr("a back reference to a group that does not exist");
    case rc::error_brack:
        return Tr("a [ without its ]");
    case rc::error_paren:
        return Tr("a ( without its ) or a ) without its (");
    case rc::error_brace:
        return Tr("a { without its }");
    case rc::error_badbrace:
        return Tr("a bad count in { }");
    case rc::error_range:
        return Tr("a bad range in [ ], such as [z-a]");
    case rc::error_space:
    case rc::error_complexity:
    case rc::error_stack:
        return Tr("too complex to match");
    case rc::error_badrepeat:
        return Tr("*, +, ? or { } with nothing before it to repeat");
    default:
        return Tr("not understood");
    }
}

// UTF-8 as the reports' JSON needs it: well-formed sequences, the shortest forms, no
// surrogates. Counts the characters on the way.
bool Utf8Characters(const std::string &text, std::size_t &count)
{
    count = 0;
    for (std::size_t i = 0; i < text.size(); ++count) {
        const auto c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80                ? 1
                                   : c >= 0xC2 && c < 0xE0 ? 2
                                   : c >= 0xE0 && c < 0xF0 ? 3
                                   : c >= 0xF0 && c < 0xF5 ? 4
                                                           : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t code = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if ((length == 3 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (length == 4 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::string RegexProblem(const std::string &pattern)
{
    try {
        std::regex re(pattern, std::regex::ECMAScript);
    } catch (const std::regex_error &e) {
        return RegexErrorText(e.code());
    }
    return {};
}

std::string CheckSerial(const TestPlan &plan, const std::string &serial)
{
    if (serial.find_first_not_of(" \t") == std::string::npos)
        return Tr("the serial number is empty");
    if (std::any_of(serial.begin(), serial.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return Tr("the serial number holds a control character (a tab, a line break...)");
    std::size_t characters = 0;
    if (!Utf8Characters(serial, characters))
        return Tr("the serial number is not UTF-8 text");
    if (characters > MaxSerialCharacters)
        return TrFormat(Tr("the serial number is %zu characters long: at most %zu"), characters,
                          MaxSerialCharacters);
    if (!plan.serialPattern.empty()) {
        // Checked when the plan was read; a plan made in code may still hold a bad one.
        bool matches = false;
        try {
            matches =
                std::regex_match(serial, std::regex(plan.serialPattern, std::regex::ECMAScript));
        } catch (const std::regex_error &) {
        }
        if (!matches)
            return TrFormat(Tr("the serial number \"%s\" does not match the plan's pattern %s"),
                              serial.c_str(), plan.serialPattern.c_str());
    }
    return {};
}

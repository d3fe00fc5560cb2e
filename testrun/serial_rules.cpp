// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/serial_rules.h"

#include "testrun/plan_table.h"
#include "text/printable_text.h"
#include "text/words.h"

#include <algorithm>

#include <re2/re2.h>

namespace {

// RE2 rather than std::regex: it matches in time linear in the serial whatever the pattern
// ((a|a)*b backtracks for minutes in std::regex, with the station's window frozen), parses
// without recursion (std::regex overflows the stack on a deeply nested pattern) and refuses a
// pattern that would need more than its memory limit.
RE2::Options PatternOptions()
{
    RE2::Options o;
    o.set_encoding(RE2::Options::EncodingUTF8);
    o.set_log_errors(false); // the problem is told in the plan's error, not on standard error
    return o;
}

// RE2's own error() is English and quotes the whole pattern: its codes, said here.
const char *PatternErrorText(RE2::ErrorCode code)
{
    switch (code) {
    case RE2::ErrorBadEscape:
        return Tr("a bad escape with \\ (back references such as \\1 are not allowed)");
    case RE2::ErrorBadCharClass:
        return Tr("an unknown character class in [[: :]]");
    case RE2::ErrorBadCharRange:
        return Tr("a bad range in [ ], such as [z-a]");
    case RE2::ErrorMissingBracket:
        return Tr("a [ without its ]");
    case RE2::ErrorMissingParen:
        return Tr("a ( without its )");
    case RE2::ErrorUnexpectedParen:
        return Tr("a ) without its (");
    case RE2::ErrorTrailingBackslash:
        return Tr("a trailing \\");
    case RE2::ErrorRepeatArgument:
        return Tr("*, +, ? or { } with nothing before it to repeat");
    case RE2::ErrorRepeatSize:
        return Tr("a bad count in { }: at most 1000");
    case RE2::ErrorRepeatOp:
        return Tr("a repeat of a repeat, such as a**");
    case RE2::ErrorBadPerlOp:
        return Tr("a (? group that is not allowed: no look-ahead or look-behind");
    case RE2::ErrorBadUTF8:
        return Tr("not UTF-8 text");
    case RE2::ErrorBadNamedCapture:
        return Tr("a bad group name in (?P<name>...)");
    case RE2::ErrorPatternTooLarge:
        return Tr("too large or too deeply nested to match");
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
    const RE2 re(pattern, PatternOptions());
    return re.ok() ? std::string() : PatternErrorText(re.error_code());
}

namespace {

// What a typed field is refused for, in English (TR_NOOP): each field says it in its own words.
struct TypedFieldWords
{
    const char *blank;
    const char *controlCharacter;
    const char *notUtf8;
    const char *tooLong; // %zu characters, %zu at most
};

// The rules a serial number and an operator's name share: not blank, no control character,
// UTF-8, at most MaxSerialCharacters. Empty when the text keeps them.
std::string CheckTypedField(const std::string &text, const TypedFieldWords &words)
{
    if (text.find_first_not_of(" \t") == std::string::npos)
        return Tr(words.blank);
    if (std::any_of(text.begin(), text.end(),
                    [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        return Tr(words.controlCharacter);
    std::size_t characters = 0;
    if (!Utf8Characters(text, characters))
        return Tr(words.notUtf8);
    if (characters > MaxSerialCharacters)
        return TrFormat(Tr(words.tooLong), characters, MaxSerialCharacters);
    return {};
}

} // namespace

std::string CheckSerial(const TestPlan &plan, const std::string &serial)
{
    static const TypedFieldWords words{
        TR_NOOP("the serial number is empty"),
        TR_NOOP("the serial number holds a control character (a tab, a line break...)"),
        TR_NOOP("the serial number is not UTF-8 text"),
        TR_NOOP("the serial number is %zu characters long: at most %zu")};
    if (std::string why = CheckTypedField(serial, words); !why.empty())
        return why;
    if (!plan.serialPattern.empty()) {
        // Checked when the plan was read; a plan made in code may still hold a bad one, which
        // matches nothing.
        const RE2 re(plan.serialPattern, PatternOptions());
        if (!re.ok() || !RE2::FullMatch(serial, re))
            return TrFormat(Tr("the serial number \"%s\" does not match the plan's pattern "
                               "\"%s\""),
                            serial.c_str(), PrintableUtf8(plan.serialPattern).c_str());
    }
    return {};
}

std::string CheckOperatorName(const std::string &name)
{
    if (name.empty())
        return {}; // no operator named: the reports leave the field empty
    static const TypedFieldWords words{
        TR_NOOP("the operator's name is blank"),
        TR_NOOP("the operator's name holds a control character (a tab, a line break...)"),
        TR_NOOP("the operator's name is not UTF-8 text"),
        TR_NOOP("the operator's name is %zu characters long: at most %zu")};
    return CheckTypedField(name, words);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/int_text.h"

namespace {

// Everything up to and including space is a blank, so tabs, newlines and other control characters
// are skipped too: texts the panel's first version accepted must still read the same. UTF-8 lead
// and continuation bytes are >= 0x80, so the compare is unsigned to keep them out.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Leading zeros count towards the eight digits: a ninth digit is rejected even when it is a
// zero, so a hex field never reads wider than the register it is meant to fill.
std::optional<std::int32_t> ReadHex(std::string_view digits)
{
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t bits = 0;
    for (const char c : digits) {
        const int value = HexDigitValue(c);
        if (value < 0)
            return std::nullopt;
        bits = (bits << 4) | static_cast<std::uint32_t>(value);
    }
    return static_cast<std::int32_t>(bits); // modular since C++20: $FFFFFFFF is -1
}

// Decimal leading zeros are harmless: only the value has to fit. The magnitude is kept in
// 64 bits and checked after every digit, so it can never overflow however long the text is.
std::optional<std::int32_t> ReadDecimal(std::string_view digits, bool negative)
{
    if (digits.empty())
        return std::nullopt;
    const std::int64_t limit = negative ? 2147483648 : 2147483647;
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<std::int32_t> TryStrToInt(std::string_view text)
{
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start]))
        ++start;
    text.remove_prefix(start);
    if (text.empty())
        return std::nullopt;

    // The 0x test must come before the decimal branch, which would otherwise take the 0.
    const char first = text[0];
    if (first == '$' || first == 'x' || first == 'X')
        return ReadHex(text.substr(1));
    if (first == '0' && text.size() >= 2 && (text[1] == 'x' || text[1] == 'X'))
        return ReadHex(text.substr(2));

    // A sign is only for decimal; "-$10" fails because '$' is not a decimal digit.
    const bool negative = first == '-';
    if (first == '-' || first == '+')
        text.remove_prefix(1);
    return ReadDecimal(text, negative);
}

std::int32_t StrToInt(std::string_view text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw ConvertError("'" + std::string(text) + "' is not a valid integer value");
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback)
{
    return TryStrToInt(text).value_or(fallback);
}

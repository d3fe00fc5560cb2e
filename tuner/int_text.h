// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Integer text as the panel reads it: leading blanks (space and control characters) skipped,
// then either an optional sign and decimal digits in the signed 32-bit range, or (with no sign)
// a $, x, X, 0x or 0X prefix and one to eight hex digits giving the 32-bit pattern they spell.
// Nothing may follow. Texts are UTF-8; a non-ASCII byte is never a blank or a digit.

// Raised by StrToInt; what() is "'<text>' is not a valid integer value".
class ConvertError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

std::optional<std::int32_t> TryStrToInt(std::string_view text);
std::int32_t StrToInt(std::string_view text); // throws ConvertError
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);

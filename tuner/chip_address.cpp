// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/chip_address.h"

#include "tuner/int_text.h"

std::optional<std::uint8_t> ChipAddressByte(std::int64_t value)
{
    if (value >= 0x60 && value <= 0x63)
        return static_cast<std::uint8_t>(value << 1);
    if (value == 0xC0 || value == 0xC2 || value == 0xC4 || value == 0xC6)
        return static_cast<std::uint8_t>(value);
    return std::nullopt;
}

std::optional<std::uint8_t> ParseChipAddress(const std::string &text)
{
    const auto v = TryStrToInt(text);
    if (!v)
        return std::nullopt;
    return ChipAddressByte(*v);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/hex_text.h"

namespace {

std::string Hex(std::uint8_t value, const char *digits)
{
    return {'0', 'x', digits[value >> 4], digits[value & 0x0F]};
}

} // namespace

std::string HexByte(std::uint8_t value) { return Hex(value, "0123456789ABCDEF"); }

std::string LowerHexByte(std::uint8_t value) { return Hex(value, "0123456789abcdef"); }

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// A byte as the chip's documents and the panel write it: "0xC2", "0x0A".
std::string HexByte(std::uint8_t value);
// The same in lower case, as i2c-tools (i2ctransfer, i2cdetect) write bytes: "0xc2".
std::string LowerHexByte(std::uint8_t value);

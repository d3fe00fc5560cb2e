// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The chip's address as a user gives it: 0x60..0x63 (7-bit, as i2c-tools write it) or 0xC0,
// 0xC2, 0xC4, 0xC6 (the write address byte the panel shows). Both give the write address byte,
// or nullopt. tuner-cli's --address and a test plan's [chip] address read it alike.
std::optional<std::uint8_t> ChipAddressByte(std::int64_t value);
// The same from the panel's integer text (tuner/int_text.h).
std::optional<std::uint8_t> ParseChipAddress(const std::string &text);

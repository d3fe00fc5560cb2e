// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"

#include <chrono>
#include <cstdint>

// The two transactions with the chip, on any bus master. Addresses are the chip's write
// address byte AB as the panel composes it (0xC0..0xC6); the bus sees its 7-bit form.

// How often the status is read while nothing else happens: the panel's timer, tuner-cli's
// status --watch.
inline constexpr std::chrono::milliseconds StatusPollInterval{100};

constexpr std::uint8_t ChipAddress7(std::uint8_t ab) { return static_cast<std::uint8_t>(ab >> 1); }

struct StatusRead
{
    bool acknowledged; // the chip answered its read address
    std::uint8_t SB;   // 0xFF, the released line, when it did not
};

// Start, AB + 1 (the read address), one byte read, stop. Runs to the end even when the address
// is not acknowledged.
StatusRead ReadStatus(BusMaster &bus, std::uint8_t ab);

// Start, the five bytes whatever their acknowledges, stop. True when the last was acknowledged.
bool WriteFrame(BusMaster &bus, std::uint8_t ab, std::uint8_t db1, std::uint8_t db2,
                std::uint8_t cb, std::uint8_t bsb);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The selector's states in SCPI's STATus:OPERation and STATus:QUEStionable registers
// (docs/scpi.md, "The status model"). SWEeping is SCPI's own bit 3; the others are in the
// ranges SCPI-1999 leaves to the instrument (8 to 12).
namespace OperationBit {
inline constexpr std::uint16_t Sweeping = 1u << 3;       // SWEep? is running
inline constexpr std::uint16_t WaitingForLock = 1u << 8; // LOCK:WAIT?, or a sweep point's wait
} // namespace OperationBit

namespace QuestionableBit {
// The last status read did not show the lock bit (or was not answered), or a frame has been
// written since it.
inline constexpr std::uint16_t NotLocked = 1u << 9;
inline constexpr std::uint16_t DeviceLost = 1u << 10; // the device is not open
// The last status read answered showed the power-on flag; falls at the next one without it
// and when the device goes.
inline constexpr std::uint16_t ChipReset = 1u << 11;
// The frame last written is not known to be in the chip: the chip has been reset since, or
// the write was not acknowledged. Falls when a frame is written, and at *RST.
inline constexpr std::uint16_t SettingsNotInChip = 1u << 12;
} // namespace QuestionableBit

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// Byte encodings and arithmetic of the TDA6508/TDA6509 write frame:
//   AB (address) - DB1, DB2 (15-bit divider) - CB (control) - BSB (band switch / ports)
// and of its status byte SB: bit 7 power-on reset, bit 6 PLL lock, bits 2..0 ADC.

inline constexpr std::uint32_t MaxDivider = 0x7FFF;

// 0 < N <= 32767, compared as unsigned.
constexpr bool IsValidDivider(std::uint32_t n) { return n > 0 && n <= MaxDivider; }

// Write address for the AS-pin choice 0..3; the read address is one more.
std::uint8_t MakeAB(int asIndex);

struct DividerBytes
{
    std::uint8_t DB1; // bits 14..8, bit 7 always 0
    std::uint8_t DB2; // bits 7..0
};
DividerBytes MakeDividerBytes(std::uint32_t n);

struct ControlByte
{
    std::uint8_t CB;
    double ControlStep; // MHz of oscillator frequency per divider unit, 4 MHz reference
};
// cpIndex: 0 = 20 uA, 1 = 100 uA. rsIndex: 0 = /64, 1 = /80, 2 = /128, -1 = none chosen.
ControlByte MakeCB(int cpIndex, bool t2, bool t1, bool t0, int rsIndex, bool wsb);

std::uint8_t MakeBSB(bool p0, bool p1, bool p2, bool p3, bool p4);

// N x ControlStep in MHz; meaningful for valid dividers only.
double OscillatorMHz(std::uint32_t n, double controlStep);

struct ReceiverFrame
{
    std::uint8_t DB1;
    std::uint8_t DB2;
    std::uint8_t CB;  // the main page's CB with the 50 kHz reference forced
    std::uint8_t BSB; // P0, P1 or P2 only
};
// Receiver mode: fixed 50 kHz step, one band port. bandIndex 0 = LOW, 1 = MID, 2 = HIGH.
ReceiverFrame MakeReceiverFrame(std::int32_t foscKHz, int bandIndex, std::uint8_t cb);
// The divider receiver mode sends for an oscillator frequency (truncated toward zero).
std::int32_t ReceiverDivider(std::int32_t foscKHz);

// Eight characters '0'/'1', most significant bit first: 0xC2 -> "11000010".
std::string ByteToBinaryText(std::uint8_t value);

// Status byte fields.
constexpr bool StatusPowerOnReset(std::uint8_t sb) { return (sb & 0x80) != 0; }
constexpr bool StatusLocked(std::uint8_t sb) { return (sb & 0x40) != 0; }
constexpr int StatusAdc(std::uint8_t sb) { return sb & 0x07; }

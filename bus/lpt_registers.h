// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The three registers of a PC parallel port at its standard base address: the only way the
// parallel-port bus reaches the hardware.
inline constexpr std::uint16_t PortData = 0x378;    // D0..D7, written and read back
inline constexpr std::uint16_t PortStatus = 0x379;  // read only
inline constexpr std::uint16_t PortControl = 0x37A; // written and read back

// How the selector is wired to the port. Every file that touches a line takes it from here.
//   SCL     - PortData bit 3 (D3, pin 5); set = SCL high.
//   SDA out - PortControl bit 0 (~STROBE, pin 1, through a diode with its cathode at the pin);
//             set = the PC pulls SDA low, clear = SDA released (high through the pull-up).
//   SDA in  - PortStatus bit 5 (PaperEnd, pin 12); set = SDA reads high.
//   Ground  - pins 18 to 25.
// Reading and writing SDA use separate lines, so this works whatever mode the port is in.
inline constexpr int SclBit = 3;
inline constexpr std::uint8_t SclMask = 1u << SclBit;
inline constexpr std::uint8_t SdaOutMask = 0x01;
inline constexpr std::uint8_t SdaInMask = 0x20;

// The lines in the register values, read and written through the masks above only.
constexpr bool SclHigh(std::uint8_t data) { return (data & SclMask) != 0; }
constexpr bool SdaInHigh(std::uint8_t status) { return (status & SdaInMask) != 0; }
// The PC does not pull SDA: the diode is off and the line follows the pull-up (or the chip).
constexpr bool SdaOutReleased(std::uint8_t control) { return (control & SdaOutMask) == 0; }

// A register value with one line set and every other bit as it was.
constexpr std::uint8_t WithScl(std::uint8_t data, bool high)
{
    return static_cast<std::uint8_t>(high ? data | SclMask : data & ~SclMask);
}
constexpr std::uint8_t WithSdaOutReleased(std::uint8_t control, bool released)
{
    return static_cast<std::uint8_t>(released ? control & ~SdaOutMask : control | SdaOutMask);
}
constexpr std::uint8_t WithSdaIn(std::uint8_t status, bool high)
{
    return static_cast<std::uint8_t>(high ? status | SdaInMask : status & ~SdaInMask);
}

// Byte-wide access to the port's register addresses. A backend never throws out of
// ReadPort/WritePort; when it cannot reach the port it keeps working as an unconnected port
// would (SDA reads high) and tells why through TakeFault().
class LptRegisters
{
public:
    virtual ~LptRegisters() = default;

    virtual std::uint8_t ReadPort(std::uint16_t address) = 0;
    virtual void WritePort(std::uint16_t address, std::uint8_t value) = 0;

    // A new fault, in words a user can act on (UTF-8, in the program's language), once per fault:
    // a port that cannot be opened, or one lost in the middle of a run. Empty otherwise.
    virtual std::optional<std::string> TakeFault() { return std::nullopt; }

    // Called between transactions: a port that was lost may look for its device again here.
    virtual void Reconnect() {}

    // False while the port could not be opened or was lost (see BusMaster::DeviceOpen).
    virtual bool DeviceOpen() const { return true; }
};

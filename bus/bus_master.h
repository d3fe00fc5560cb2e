// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A master of the chip's two-wire bus, at the level of whole transactions. The chip
// transactions (tuner/transactions.h) and everything above them see only this; the
// parallel port (LptBusMaster) and any other bus plug in underneath.
//
// Addresses are 7-bit, as Linux and i2c-tools write them: the chip's write address byte
// 0xC2 is address 0x61.
class BusMaster
{
public:
    struct ReadResult
    {
        bool acknowledged; // the address byte was acknowledged
        std::uint8_t value;
    };

    virtual ~BusMaster() = default;

    // Start, the address with the write bit, every data byte whatever the acknowledges, stop.
    // True when the last byte on the wire was acknowledged.
    virtual bool Write(std::uint8_t address, std::span<const std::uint8_t> data) = 0;

    // Start, the address with the read bit, one byte read, stop. The transaction runs to its end
    // even when nobody answers; the value is then what the released line gives (0xFF).
    virtual ReadResult Read(std::uint8_t address) = 0;

    // A new fault of the device underneath (UTF-8, in the program's language, saying what to do), once per
    // fault: a device that cannot be opened or is lost. A missing acknowledge is no fault.
    virtual std::optional<std::string> TakeFault() = 0;

    // True while the device underneath is open, so that a transaction reaches it (whoever
    // answers); false while one that could not be opened or was lost is waited for. A window
    // asks after each transaction, to tell the user when a lost device is back.
    virtual bool DeviceOpen() const = 0;

    // The system error (an errno) the device gave for the last transaction; 0 when it gave
    // none: the transaction went through, or the bus has no such codes (a missing acknowledge
    // on the parallel port). It tells a stuck or unpowered bus (ETIMEDOUT, EIO) from a missing
    // chip (ENXIO), which both read as no acknowledge.
    virtual int LastError() const = 0;
};

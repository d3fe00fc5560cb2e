// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstdint>
#include <string>

// How the fake /dev/i2c-N behaves, from the environment of the program it is preloaded into
// (docs/fake-i2c-dev.md lists the variables). Read once, at the first call that needs it.
struct FakeI2cConfig
{
    enum class Mode
    {
        I2c,      // a plain I2C adapter: I2C_RDWR, and SMBus emulated as the kernel does
        SmbusOnly // an SMBus controller: no I2C_RDWR, only the SMBus calls the chip can use
    };

    std::string device;              // FAKE_I2C_DEVICE; empty: the shim fakes nothing
    Mode mode = Mode::I2c;           // FAKE_I2C_MODE: i2c or smbus
    int nackErrno = ENXIO;           // FAKE_I2C_NACK_ERRNO, a name or a number
    std::string logPath;             // FAKE_I2C_LOG; empty: no log
    std::string tracePath;           // FAKE_I2C_TRACE: a VCD file of the reconstructed waveform
    std::uint8_t chipAddress = 0x61; // FAKE_I2C_CHIP_ADDRESS, 7-bit
    long loseAfter = -1;             // FAKE_I2C_LOSE_AFTER: transactions before "unplugging"
    long backAfterMs = -1;           // FAKE_I2C_BACK_AFTER_MS: "plugged in" again; -1: never
    int busyAddress = -1;            // FAKE_I2C_BUSY_ADDRESS: I2C_SLAVE says EBUSY; -1: none
    std::string problem;             // a setting that could not be read, for the log

    static FakeI2cConfig FromEnvironment();
};

// An errno by its name ("EREMOTEIO") or number ("121"); 0 when it is neither.
int ErrnoFromText(const std::string &text);

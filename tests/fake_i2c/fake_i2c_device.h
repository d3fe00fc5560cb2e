// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_bus_master.h"
#include "bus/reconstructed_trace.h"
#include "sim/simulated_selector.h"
#include "tests/fake_i2c/fake_i2c_config.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct i2c_msg;
struct i2c_smbus_ioctl_data;

// One I2C adapter with the simulated selector on its bus, answering what Linux's i2c-dev
// answers for /dev/i2c-N: I2C_FUNCS, I2C_SLAVE, I2C_RDWR, I2C_SMBUS, read() and write(). The
// chip sits behind the real parallel-port bus code on a simulated port, so every message goes
// over the same bit-level bus as in the panel's simulation.
//
// Every message is a transaction of its own, with its own start and stop: the chip's
// transactions never combine messages, and the bus underneath has no repeated start. Reads
// are one byte, as the chip's status read is. Each transaction goes into the log as one line
// (docs/fake-i2c-dev.md); a request refused before it reached the bus is not a transaction
// and is only noted there as a '#' line.
//
// Results are as the system call returns them: a count, or a negative errno.
class FakeI2cDevice
{
public:
    explicit FakeI2cDevice(FakeI2cConfig config);

    const FakeI2cConfig &config() const { return config_; }
    // "Unplugged" after FAKE_I2C_LOSE_AFTER transactions: the node is gone, open files fail.
    // With FAKE_I2C_BACK_AFTER_MS it is back that long after, with the same chip, for good.
    bool lost() const;

    // slave is the open file's own address, as I2C_SLAVE sets it (0 until then, as in Linux).
    long Ioctl(std::uint16_t &slave, unsigned long request, unsigned long arg);
    long Read(std::uint16_t slave, std::span<std::uint8_t> buffer);
    long Write(std::uint16_t slave, std::span<const std::uint8_t> bytes);

private:
    long Funcs(unsigned long *out) const;
    long Rdwr(const void *arg);
    long Smbus(std::uint16_t slave, const i2c_smbus_ioctl_data &request);
    // One message as one transaction: its length, or a negative errno.
    long Transfer(std::uint16_t address, bool read, std::span<std::uint8_t> buffer);
    void Log(const std::string &line);
    void Note(const std::string &what) { Log("# " + what); }

    FakeI2cConfig config_;
    SimulatedSelector selector_;
    LptBusMaster lpt_{selector_, NoBusDelay};
    std::unique_ptr<ReconstructedTraceMaster> trace_;
    BusMaster *master_ = &lpt_;
    long transactions_ = 0;
    std::chrono::steady_clock::time_point lostAt_; // when transactions_ reached loseAfter
};

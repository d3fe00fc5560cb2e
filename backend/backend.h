// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_delay.h"
#include "bus/bus_master.h"

#include <memory>
#include <string>

class I2cSystem;
class LptRegisters;
class SimulatedSelector;

// What a program asks to talk to, from its command line.
struct BackendRequest
{
    enum class Kind
    {
        ParallelPort, // the real port through ppdev
        Simulated,    // the simulated selector on a simulated port
        I2c           // a Linux I2C bus (/dev/i2c-N): a USB adapter or a board's own bus
    };
    Kind kind = Kind::ParallelPort;
    // /dev/parportN (empty: the port at 0x378), or the I2C bus as i2c-tools take it: a number,
    // an adapter name, or a device path.
    std::string device;
    bool force = false;    // use an I2C bus even when it is the PC's own SMBus controller
    std::string tracePath; // VCD file to record the bus into; empty: none
    DelayFunction delay = BusDelay;
};

// An open connection to the chip: the bus master the transactions run on, and whatever owns
// the device beneath it. A device that could not be opened still gives a working master (it
// sees no chip), and the reason is its first TakeFault().
class Backend
{
public:
    ~Backend();
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    BusMaster &master() { return master_ ? *master_ : *bus_; }
    // The simulated selector, for the simulation's own settings; nullptr on hardware.
    SimulatedSelector *simulated() { return simulated_; }
    // Which device this is, for the user: "параллельный порт /dev/parport0", "модель
    // селектора", "шина I2C /dev/i2c-7 (CP2112 SMBus Bridge on hidraw0), обмен I2C".
    const std::string &description() const { return description_; }

private:
    friend std::unique_ptr<Backend> OpenBackend(const BackendRequest &request);
    Backend() = default;

    // Destroyed bottom up: the trace before the bus it records, the bus before its device.
    std::unique_ptr<I2cSystem> system_;
    std::unique_ptr<LptRegisters> device_;
    std::unique_ptr<LptRegisters> tap_;
    std::unique_ptr<BusMaster> bus_;
    std::unique_ptr<BusMaster> master_; // bus_ behind a trace, or bus_ itself when untraced
    SimulatedSelector *simulated_ = nullptr;
    std::string description_;
};

std::unique_ptr<Backend> OpenBackend(const BackendRequest &request);

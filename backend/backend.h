// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_delay.h"
#include "bus/bus_master.h"
#include "sim/selector_faults.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // What the simulated selector does wrong (--sim-fault); the other kinds have no use for it.
    SelectorFaults simulatedFaults;
    DelayFunction delay = BusDelay;
};

// What opening one kind of connection builds (backend/connection_kinds.cpp): the bus master
// the transactions run on and everything beneath it.
struct BackendParts
{
    BackendParts() = default;
    BackendParts(BackendParts &&) = default;
    BackendParts &operator=(BackendParts &&) = default;
    // Bottom up: the trace before the bus it records, the bus before its device.
    ~BackendParts();

    // Kept until the parts go, each destroyed before the ones kept earlier.
    template <typename T> T &Keep(std::unique_ptr<T> part)
    {
        T &kept = *part;
        owned.push_back(std::shared_ptr<T>(std::move(part)));
        return kept;
    }

    std::vector<std::shared_ptr<void>> owned;
    BusMaster *master = nullptr;            // one of `owned`
    SimulatedSelector *simulated = nullptr; // set by the simulated selector's kind only
    std::string description;
};

// An open connection to the chip: the bus master the transactions run on, and whatever owns
// the device beneath it. A device that could not be opened still gives a working master (it
// sees no chip), and the reason is its first TakeFault().
class Backend
{
public:
    Backend(const Backend &) = delete;
    Backend &operator=(const Backend &) = delete;

    BusMaster &master() { return *parts_.master; }
    // The simulated selector, for the simulation's own settings; nullptr on hardware.
    SimulatedSelector *simulated() { return parts_.simulated; }
    // Which device this is, for the user, in the program's language (text/words.h): "parallel
    // port /dev/parport0", "selector model", "I2C bus /dev/i2c-7 (CP2112 SMBus Bridge on
    // hidraw0), I2C transfers".
    const std::string &description() const { return parts_.description; }

private:
    friend std::unique_ptr<Backend> OpenBackend(const BackendRequest &request);
    explicit Backend(BackendParts parts) : parts_(std::move(parts)) {}

    BackendParts parts_;
};

// Opens the request's kind as its row in backend/connection_kinds.cpp says.
std::unique_ptr<Backend> OpenBackend(const BackendRequest &request);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_delay.h"
#include "sim/selector_faults.h"

#include <string>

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend_request.h"
#include "bus/i2c_bus_list.h"

#include <optional>
#include <string>

// What the panel can be connected to: a choice, and a device as found on the machine.

// One connection as the user picks it: a kind of backend and its device node. The simulated
// selector has no device.
struct ConnectionChoice
{
    BackendRequest::Kind kind = BackendRequest::Kind::ParallelPort;
    std::string device; // /dev/parportN or /dev/i2c-N; empty for the simulated selector

    bool operator==(const ConnectionChoice &) const = default;
};

// A parallel port or an I2C bus found on the machine.
struct FoundDevice
{
    ConnectionChoice choice;
    std::optional<unsigned long> baseAddress; // a parallel port's I/O base, when known
    std::string adapterName;                  // an I2C bus's adapter, as its name file says
    std::optional<int> number = std::nullopt; // N of /dev/parportN or /dev/i2c-N
};

// Where the kernel lists the devices; tests point these at folders of their own.
struct DeviceRoots
{
    std::string parportProc = "/proc/sys/dev/parport";
    I2cPaths i2c; // /sys/class/i2c-dev and /dev
    std::string dev = "/dev";
};

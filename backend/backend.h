// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend_parts.h"
#include "backend/backend_request.h"
#include "bus/bus_master.h"

#include <memory>
#include <string>
#include <utility>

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

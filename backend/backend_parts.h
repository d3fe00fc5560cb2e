// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class SimulatedSelector;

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

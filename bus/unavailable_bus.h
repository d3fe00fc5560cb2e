// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"

#include <utility>

// A bus that was refused before it was opened (an unknown bus name, the PC's own SMBus without
// --force): nobody ever answers, and the reason is told once, like any device fault.
class UnavailableBus : public BusMaster
{
public:
    explicit UnavailableBus(std::string reason) : reason_(std::move(reason)) {}

    bool Write(std::uint8_t, std::span<const std::uint8_t>) override { return false; }
    ReadResult Read(std::uint8_t) override { return {false, 0xFF}; }
    std::optional<std::string> TakeFault() override { return std::exchange(reason_, std::nullopt); }
    bool DeviceOpen() const override { return false; }
    int LastError() const override { return 0; } // nothing reached a device

private:
    std::optional<std::string> reason_;
};

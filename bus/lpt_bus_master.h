// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "bus/lpt_bus.h"

// Whole transactions on the parallel-port bus, each exactly as its bytes go out bit by bit:
// the outcome of a write is that of its last byte, of a read that of its address byte.
class LptBusMaster : public BusMaster
{
public:
    explicit LptBusMaster(LptRegisters &port, DelayFunction delay = BusDelay) : bus_(port, delay) {}

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override;
    ReadResult Read(std::uint8_t address) override;
    std::optional<std::string> TakeFault() override { return bus_.port().TakeFault(); }
    bool DeviceOpen() const override { return bus_.port().DeviceOpen(); }
    // The bits are ours: a missing acknowledge is seen on the line, with no code; a port that
    // fails is a fault (TakeFault).
    int LastError() const override { return 0; }

    LptBus &bus() { return bus_; }

private:
    LptBus bus_;
};

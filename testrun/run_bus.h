// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"

#include <cstdint>
#include <optional>

// The bus as a run sees it: every transaction passes through to the real one, and the run
// learns what no single step can tell it: whether the chip ever acknowledged anything (a
// silent chip is told apart from a failing one), and the first status byte of the run, which
// alone carries the power-on reset flag (the chip clears it once a status byte is read).
class RunBus final : public BusMaster
{
public:
    RunBus(BusMaster &bus, std::uint8_t ab) : bus_(bus), address_(static_cast<std::uint8_t>(ab >> 1)) {}

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override;
    ReadResult Read(std::uint8_t address) override;
    std::optional<std::string> TakeFault() override { return bus_.TakeFault(); }
    bool DeviceOpen() const override { return bus_.DeviceOpen(); }
    int LastError() const override { return bus_.LastError(); }

    bool anyAcknowledged() const { return acknowledged_; }
    // Transactions that reached an open device: none means nothing was asked of the chip.
    long long reached() const { return reached_; }
    // The first status read at the chip's address that reached the device, answered or not.
    const std::optional<ReadResult> &firstStatus() const { return firstStatus_; }

private:
    void Count(bool acknowledged);

    BusMaster &bus_;
    std::uint8_t address_;
    bool acknowledged_ = false;
    long long reached_ = 0;
    std::optional<ReadResult> firstStatus_;
};

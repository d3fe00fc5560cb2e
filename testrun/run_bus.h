// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "tuner/tuner_bytes.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// The bus as a run sees it: every transaction passes through to the real one, and the run
// learns what no single step can tell it: whether the chip ever acknowledged anything (a
// silent chip is told apart from a failing one), and the first status byte of the run, which
// alone carries the power-on reset flag (the chip clears it once a status byte is read).
//
// It also takes the device's faults after each transaction, so that a step can tell a chip
// that did not answer from a device that refused the transaction while staying open (an
// address a kernel driver holds, an SMBus form the adapter lacks): the refused transaction
// asked nothing of the chip, and its missing acknowledge must not be judged as the chip's.
class RunBus final : public BusMaster
{
public:
    RunBus(BusMaster &bus, std::uint8_t ab)
        : bus_(bus), address_(static_cast<std::uint8_t>(ab >> 1))
    {
    }

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override;
    ReadResult Read(std::uint8_t address) override;
    // The faults the device gave during the run's transactions, oldest first, once each.
    std::optional<std::string> TakeFault() override;
    bool DeviceOpen() const override { return bus_.DeviceOpen(); }
    int LastError() const override { return bus_.LastError(); }

    // A fault is waiting: the run cannot go on as if the last transaction had been carried.
    bool faulted() const { return !faults_.empty(); }
    bool anyAcknowledged() const { return acknowledged_; }
    // Transactions that reached the chip through an open device and were not refused: none
    // means nothing was asked of the chip.
    long long reached() const { return reached_; }
    // The first status read at the chip's address that reached the chip, answered or not.
    const std::optional<ReadResult> &firstStatus() const { return firstStatus_; }
    // The last whole frame (DB1 DB2 CB BSB) written at the chip's address and acknowledged:
    // where the loop was before the next tune, so that a tune tried again can start from it.
    const std::optional<ReceiverFrame> &lastFrame() const { return lastFrame_; }

private:
    // After each transaction: true when it reached the chip.
    bool Count(bool acknowledged);

    BusMaster &bus_;
    std::uint8_t address_;
    bool acknowledged_ = false;
    long long reached_ = 0;
    std::optional<ReadResult> firstStatus_;
    std::optional<ReceiverFrame> lastFrame_;
    std::deque<std::string> faults_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/run_bus.h"

#include <utility>

// Count takes every fault the device queued during this transaction before judging it, so
// faulted() and TakeFault() see them at once. Only a transaction that reached the chip raises
// reached_, and acknowledged_ stays true once any such one was acknowledged.
bool RunBus::Count(bool acknowledged)
{
    bool refused = false;
    while (auto fault = bus_.TakeFault()) {
        faults_.push_back(std::move(*fault));
        refused = true;
    }
    // A transaction on a lost device, or one the device refused, reached nobody: it says
    // nothing about the chip.
    if (refused || !bus_.DeviceOpen())
        return false;
    ++reached_;
    acknowledged_ |= acknowledged;
    return true;
}

bool RunBus::Write(std::uint8_t address, std::span<const std::uint8_t> data)
{
    const bool acknowledged = bus_.Write(address, data);
    // A frame is kept only from an acknowledged write of exactly four bytes at the chip's address
    // whose first byte has its top bit clear; any other write leaves lastFrame_ as it was.
    if (Count(acknowledged) && acknowledged && address == address_ && data.size() == 4 &&
        (data[0] & 0x80) == 0)
        lastFrame_ = ReceiverFrame{data[0], data[1], data[2], data[3]};
    return acknowledged;
}

BusMaster::ReadResult RunBus::Read(std::uint8_t address)
{
    const ReadResult r = bus_.Read(address);
    // Set once, by the first read at the chip's address that reached the chip, answered or not;
    // later reads never replace it.
    if (Count(r.acknowledged) && address == address_ && !firstStatus_)
        firstStatus_ = r;
    return r;
}

std::optional<std::string> RunBus::TakeFault()
{
    if (faults_.empty())
        return std::nullopt;
    std::string fault = std::move(faults_.front());
    faults_.pop_front();
    return fault;
}

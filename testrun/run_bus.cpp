// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/run_bus.h"

void RunBus::Count(bool acknowledged)
{
    // A transaction on a lost device reached nobody: it says nothing about the chip.
    if (!bus_.DeviceOpen())
        return;
    ++reached_;
    acknowledged_ |= acknowledged;
}

bool RunBus::Write(std::uint8_t address, std::span<const std::uint8_t> data)
{
    const bool acknowledged = bus_.Write(address, data);
    Count(acknowledged);
    return acknowledged;
}

BusMaster::ReadResult RunBus::Read(std::uint8_t address)
{
    const ReadResult r = bus_.Read(address);
    Count(r.acknowledged);
    if (address == address_ && !firstStatus_ && bus_.DeviceOpen())
        firstStatus_ = r;
    return r;
}

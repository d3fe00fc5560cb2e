// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus_master.h"

bool LptBusMaster::Write(std::uint8_t address, std::span<const std::uint8_t> data)
{
    bus_.port().Reconnect();
    bus_.BusStart();
    bool acknowledged = bus_.BusWriteByte(static_cast<std::uint8_t>(address << 1));
    // After a missing acknowledge the bus has been stopped; the rest is clocked out anyway,
    // with no new start, and the chip ignores it.
    for (const std::uint8_t b : data)
        acknowledged = bus_.BusWriteByte(b);
    bus_.BusStop();
    return acknowledged;
}

BusMaster::ReadResult LptBusMaster::Read(std::uint8_t address)
{
    bus_.port().Reconnect();
    bus_.BusStart();
    const bool acknowledged = bus_.BusWriteByte(static_cast<std::uint8_t>((address << 1) | 1));
    // No acknowledge clock here: the stop's first two steps give the ninth clock.
    const std::uint8_t value = bus_.BusReadByte();
    bus_.BusStop();
    return {acknowledged, value};
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/transactions.h"

#include <array>

StatusRead ReadStatus(BusMaster &bus, std::uint8_t ab)
{
    const BusMaster::ReadResult r = bus.Read(ChipAddress7(ab));
    return {r.acknowledged, r.value};
}

bool WriteFrame(BusMaster &bus, std::uint8_t ab, std::uint8_t db1, std::uint8_t db2,
                std::uint8_t cb, std::uint8_t bsb)
{
    const std::array<std::uint8_t, 4> data{db1, db2, cb, bsb};
    return bus.Write(ChipAddress7(ab), data);
}

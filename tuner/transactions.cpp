#include "transactions.h"

std::uint8_t ReadStatus(LptBus &bus, std::uint8_t ab)
{
    bus.BusStart();
    bus.BusWriteByte(static_cast<std::uint8_t>((ab + 1) & 0xFF));
    const std::uint8_t sb = bus.BusReadByte();
    bus.BusStop();
    return sb;
}

void WriteFrame(LptBus &bus, std::uint8_t ab, std::uint8_t db1, std::uint8_t db2, std::uint8_t cb,
                std::uint8_t bsb)
{
    bus.BusStart();
    for (std::uint8_t b : {ab, db1, db2, cb, bsb})
        bus.BusWriteByte(b);
    bus.BusStop();
}

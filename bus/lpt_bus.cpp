// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"

void LptBus::SetScl(int level)
{
    port_.WritePort(PortData, WithScl(port_.ReadPort(PortData), level != 0));
    delay_();
}

void LptBus::SetSda(int level)
{
    // Released, the diode stops conducting and SDA floats high; else ~STROBE pulls it low.
    port_.WritePort(PortControl, WithSdaOutReleased(port_.ReadPort(PortControl), level != 0));
    delay_();
}

bool LptBus::GetSda() { return SdaInHigh(port_.ReadPort(PortStatus)); }

void LptBus::BusStart()
{
    SetScl(1);
    SetSda(0);
}

void LptBus::BusStop()
{
    SetSda(0);
    SetScl(1);
    SetSda(1);
}

bool LptBus::BusWriteByte(std::uint8_t value)
{
    SetScl(0);
    for (int i = 7; i >= 0; --i) {
        SetSda(value & (1u << i));
        SetScl(1);
        SetScl(0);
    }
    SetSda(1);
    SetScl(1);
    if (GetSda()) {
        BusStop();
        return false;
    }
    SetScl(0);
    return true;
}

std::uint8_t LptBus::BusReadByte()
{
    std::uint8_t result = 0;
    SetScl(0);
    for (int i = 7; i >= 0; --i) {
        SetScl(1);
        const unsigned b = GetSda() ? 1 : 0;
        SetScl(0);
        result = static_cast<std::uint8_t>(result + (b << i));
    }
    return result;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"

void LptBus::SetDataPortBit(int bit, int level)
{
    unsigned v = port_.ReadPort(PortData);
    if (level != 0)
        v |= 1u << bit;
    else
        v &= ~(1u << bit);
    port_.WritePort(PortData, static_cast<std::uint8_t>(v & 0xFF));
}

void LptBus::SetScl(int level)
{
    SetDataPortBit(SclBit, level);
    delay_();
}

void LptBus::SetSda(int level)
{
    unsigned v = port_.ReadPort(PortControl);
    if (level != 0)
        v &= ~unsigned{SdaOutMask}; // release: the diode stops conducting, SDA floats high
    else
        v |= SdaOutMask; // ~STROBE low pulls SDA low through the diode
    port_.WritePort(PortControl, static_cast<std::uint8_t>(v & 0xFF));
    delay_();
}

bool LptBus::GetSda() { return (port_.ReadPort(PortStatus) & SdaInMask) != 0; }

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

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_delay.h"
#include "bus/lpt_registers.h"

#include <cstdint>

// Master of the chip's two-wire bus, bit-banged through the parallel port's registers (wiring
// in bus/lpt_registers.h). No line state is kept here: every change reads the register, flips
// one bit and writes it back, so the other bits of both registers keep whatever they hold.
class LptBus
{
public:
    explicit LptBus(LptRegisters &port, DelayFunction delay = BusDelay) : port_(port), delay_(delay)
    {
    }

    void SetDataPortBit(int bit, int level);
    void SetScl(int level);
    void SetSda(int level); // any non-zero level releases SDA (high)
    bool GetSda();

    void BusStart();
    void BusStop();
    // True when the chip acknowledged. An unacknowledged byte ends in BusStop(), and the
    // caller's sequence goes on regardless.
    bool BusWriteByte(std::uint8_t value);
    std::uint8_t BusReadByte();

    LptRegisters &port() { return port_; }
    const LptRegisters &port() const { return port_; }

private:
    LptRegisters &port_;
    DelayFunction delay_;
};

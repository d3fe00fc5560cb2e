#pragma once

#include "bus_delay.h"
#include "port.h"

#include <cstdint>

// Master of the chip's two-wire bus, bit-banged through the parallel port:
//   SCL     - PortData bit 3 (pin 5), 1 = high
//   SDA out - PortControl bit 0 (~STROBE, pin 1, through a diode), 1 = pulls SDA low
//   SDA in  - PortStatus bit 5 (PaperEnd, pin 12), 1 = SDA high
// No line state is kept here: every change reads the register, flips one bit and writes it
// back, so the other bits of both registers keep whatever they hold.
class LptBus
{
public:
    explicit LptBus(Port &port, DelayFunction delay = BusDelay) : port_(port), delay_(delay) {}

    void SetDataPortBit(int bit, int level);
    void SetScl(int level);
    void SetSda(int level); // any non-zero level releases SDA (high)
    bool GetSda();

    void BusStart();
    void BusStop();
    // Leaves the acknowledge outcome in LastByteNotAcknowledged(); an unacknowledged byte
    // ends in BusStop(), and the caller's sequence goes on regardless.
    void BusWriteByte(std::uint8_t value);
    std::uint8_t BusReadByte();

    // True when the last byte written was not acknowledged (and before any byte was written).
    bool LastByteNotAcknowledged() const { return noAck_; }

    Port &port() { return port_; }

private:
    Port &port_;
    DelayFunction delay_;
    bool noAck_ = true;
};

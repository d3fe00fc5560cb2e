// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/tuner_bytes.h"

#include "tuner/receiver.h"

std::uint8_t MakeAB(int asIndex) { return static_cast<std::uint8_t>((0xC0 + 2 * asIndex) & 0xFF); }

DividerBytes MakeDividerBytes(std::uint32_t n)
{
    return {static_cast<std::uint8_t>((n >> 8) & 0x7F), static_cast<std::uint8_t>(n & 0xFF)};
}

ControlByte MakeCB(int cpIndex, bool t2, bool t1, bool t0, int rsIndex, bool wsb)
{
    unsigned cb = 0x80;
    cb |= static_cast<unsigned>(cpIndex * 64);
    if (t2)
        cb |= 0x20;
    if (t1)
        cb |= 0x10;
    if (t0)
        cb |= 0x08;
    double step = 0.05;
    if (rsIndex == 0) {
        cb |= 0x06;
        step = 0.0625;
    }
    if (rsIndex == 2) {
        cb |= 0x02;
        step = 0.03125;
    }
    if (wsb)
        cb |= 0x01;
    return {static_cast<std::uint8_t>(cb & 0xFF), step};
}

std::uint8_t MakeBSB(bool p0, bool p1, bool p2, bool p3, bool p4)
{
    return static_cast<std::uint8_t>((p0 ? 0x01 : 0) | (p1 ? 0x02 : 0) | (p2 ? 0x04 : 0) |
                                     (p3 ? 0x08 : 0) | (p4 ? 0x10 : 0));
}

double OscillatorMHz(std::uint32_t n, double controlStep)
{
    return static_cast<double>(n) * controlStep;
}

ReceiverFrame MakeReceiverFrame(std::int32_t foscKHz, int bandIndex, std::uint8_t cb)
{
    const std::int32_t n = ReceiverDivider(foscKHz);
    const int band = 2 * bandIndex;
    return {static_cast<std::uint8_t>((n >> 8) & 0x7F), static_cast<std::uint8_t>(n & 0xFF),
            static_cast<std::uint8_t>(cb & 0xF9), static_cast<std::uint8_t>(band == 0 ? 1 : band)};
}

std::int32_t ReceiverDivider(std::int32_t foscKHz) { return foscKHz / ReceiverStepKHz; }

std::string ByteToBinaryText(std::uint8_t value)
{
    std::string text;
    for (int i = 7; i >= 0; --i)
        text += std::to_string((value >> i) & 1);
    return text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_trace_tap.h"

namespace {
// Reading the registers has no side effects on a parallel port: this gives the lines' levels
// at the moment the trace starts.
std::vector<bool> LevelsNow(LptRegisters &port)
{
    return {SclHigh(port.ReadPort(PortData)), SdaInHigh(port.ReadPort(PortStatus)),
            SdaOutReleased(port.ReadPort(PortControl))};
}
} // namespace

LptTraceTap::LptTraceTap(LptRegisters &inner, const std::string &path)
    : inner_(inner), writer_(path, "lpt", {"SCL", "SDA", "SDA_OUT"}, LevelsNow(inner))
{
}

std::uint8_t LptTraceTap::ReadPort(std::uint16_t address)
{
    const std::uint8_t v = inner_.ReadPort(address);
    if (address == PortStatus)
        writer_.Change(VcdWriter::Sda, SdaInHigh(v));
    else if (address == PortData)
        writer_.Change(VcdWriter::Scl, SclHigh(v));
    else if (address == PortControl)
        writer_.Change(SdaOut, SdaOutReleased(v));
    return v;
}

void LptTraceTap::WritePort(std::uint16_t address, std::uint8_t value)
{
    inner_.WritePort(address, value);
    if (!writer_.IsOpen())
        return; // untraced: the port sees exactly the caller's accesses
    if (address == PortData)
        writer_.Change(VcdWriter::Scl, SclHigh(value));
    else if (address == PortControl)
        writer_.Change(SdaOut, SdaOutReleased(value));
    // The chip answers a clock edge on SDA; the status register shows whether it did.
    writer_.Change(VcdWriter::Sda, SdaInHigh(inner_.ReadPort(PortStatus)));
}

std::optional<std::string> LptTraceTap::TakeFault()
{
    if (auto f = inner_.TakeFault())
        return f;
    return writer_.TakeFault();
}

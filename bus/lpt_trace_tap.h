// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_registers.h"
#include "bus/vcd_writer.h"

#include <string>

// Sits between the parallel-port bus and the port and feeds a VcdWriter the line levels it
// sees: SCL and SDA (the levels on the wires) and SDA_OUT (what the PC itself drives). Every
// access still reaches the port when the file cannot be written: the trace is a help, never a
// reason to stop working.
class LptTraceTap : public LptRegisters
{
public:
    LptTraceTap(LptRegisters &inner, const std::string &path);

    bool IsOpen() const { return writer_.IsOpen(); }

    std::uint8_t ReadPort(std::uint16_t address) override;
    void WritePort(std::uint16_t address, std::uint8_t value) override;
    // The port's own faults first, then the trace file's.
    std::optional<std::string> TakeFault() override;
    void Reconnect() override { inner_.Reconnect(); }
    bool DeviceOpen() const override { return inner_.DeviceOpen(); }

private:
    static constexpr int SdaOut = 2;

    LptRegisters &inner_;
    VcdWriter writer_;
};

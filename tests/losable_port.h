// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_registers.h"

#include <optional>
#include <string>
#include <utility>

// A parallel port that can be pulled out and plugged in again, as a USB adapter can, passing
// every access on to another port while it is there. It behaves as PpdevPort does: the first
// access after it has gone closes it and plants one fault, reads meanwhile see released lines
// and writes go nowhere, and between two transactions a port plugged back in is opened again.
class LosablePort : public LptRegisters
{
public:
    explicit LosablePort(LptRegisters &inner) : inner_(inner) {}

    void PullOut() { plugged_ = false; }
    void PlugIn() { plugged_ = true; }
    std::string lossText = "Параллельный порт потерян";

    std::uint8_t ReadPort(std::uint16_t address) override
    {
        if (!Reachable())
            return 0xFF;
        return inner_.ReadPort(address);
    }
    void WritePort(std::uint16_t address, std::uint8_t value) override
    {
        if (Reachable())
            inner_.WritePort(address, value);
    }
    std::optional<std::string> TakeFault() override
    {
        if (auto f = inner_.TakeFault())
            return f;
        return std::exchange(fault_, std::nullopt);
    }
    void Reconnect() override
    {
        if (!open_ && plugged_)
            open_ = true;
        inner_.Reconnect();
    }
    bool DeviceOpen() const override { return open_; }

private:
    bool Reachable()
    {
        if (open_ && !plugged_) {
            open_ = false;
            fault_ = lossText;
        }
        return open_;
    }

    LptRegisters &inner_;
    bool plugged_ = true;
    bool open_ = true;
    std::optional<std::string> fault_;
};

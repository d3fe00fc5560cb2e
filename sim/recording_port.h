// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_registers.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Passes every register access on to another port: counts the accesses, keeps a log of them
// when asked to, and hands out a fault when one is planted, as a port lost mid-run would.
// For tests and benchmarks.
class RecordingPort : public LptRegisters
{
public:
    struct Access
    {
        bool write;
        std::uint16_t address;
        std::uint8_t value;
    };

    explicit RecordingPort(LptRegisters &inner, bool keepLog = true)
        : inner_(inner), keepLog_(keepLog)
    {
    }

    std::uint8_t ReadPort(std::uint16_t address) override
    {
        const std::uint8_t v = inner_.ReadPort(address);
        Note({false, address, v});
        return v;
    }
    void WritePort(std::uint16_t address, std::uint8_t value) override
    {
        Note({true, address, value});
        inner_.WritePort(address, value);
    }
    std::optional<std::string> TakeFault() override
    {
        if (auto f = inner_.TakeFault())
            return f;
        return std::exchange(fault, std::nullopt);
    }

    void Reconnect() override { inner_.Reconnect(); }
    bool DeviceOpen() const override { return inner_.DeviceOpen(); }

    std::vector<Access> log;
    long long accesses = 0;
    std::optional<std::string> fault; // handed out once by the next TakeFault()

private:
    void Note(const Access &a)
    {
        ++accesses;
        if (keepLog_)
            log.push_back(a);
    }

    LptRegisters &inner_;
    bool keepLog_;
};

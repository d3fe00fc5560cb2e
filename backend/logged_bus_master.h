// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"

#include <functional>
#include <utility>
#include <vector>

// One transaction as it went: what a transaction log shows (tuner-cli -v).
struct LoggedTransaction
{
    bool read = false;
    std::uint8_t address = 0;        // 7-bit
    std::vector<std::uint8_t> bytes; // written, or the one byte read when acknowledged
    bool acknowledged = false;
    int error = 0;           // BusMaster::LastError() after it
    bool deviceOpen = false; // BusMaster::DeviceOpen() after it: false, nothing reached a device
};

// Hands every transaction on to the master beneath, then tells the sink how it went. The sink
// words it: backend/ has no texts of its own for it.
class LoggedBusMaster : public BusMaster
{
public:
    using Sink = std::function<void(const LoggedTransaction &)>;
    LoggedBusMaster(BusMaster &inner, Sink sink) : inner_(inner), sink_(std::move(sink)) {}

    bool Write(std::uint8_t address, std::span<const std::uint8_t> data) override
    {
        const bool acknowledged = inner_.Write(address, data);
        sink_({false,
               address,
               {data.begin(), data.end()},
               acknowledged,
               inner_.LastError(),
               inner_.DeviceOpen()});
        return acknowledged;
    }
    ReadResult Read(std::uint8_t address) override
    {
        const ReadResult r = inner_.Read(address);
        std::vector<std::uint8_t> bytes;
        if (r.acknowledged)
            bytes.push_back(r.value);
        sink_({true, address, bytes, r.acknowledged, inner_.LastError(), inner_.DeviceOpen()});
        return r;
    }
    std::optional<std::string> TakeFault() override { return inner_.TakeFault(); }
    bool DeviceOpen() const override { return inner_.DeviceOpen(); }
    int LastError() const override { return inner_.LastError(); }

private:
    BusMaster &inner_;
    Sink sink_;
};

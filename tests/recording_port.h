#pragma once

#include "port.h"

#include <cstdint>
#include <vector>

// Passes every access on to another port and keeps a log of it.
class RecordingPort : public Port
{
public:
    struct Access
    {
        bool write;
        std::uint16_t address;
        std::uint8_t value;
    };

    explicit RecordingPort(Port &inner) : inner_(inner) {}

    std::uint8_t ReadPort(std::uint16_t address) override
    {
        const std::uint8_t v = inner_.ReadPort(address);
        log.push_back({false, address, v});
        return v;
    }
    void WritePort(std::uint16_t address, std::uint8_t value) override
    {
        log.push_back({true, address, value});
        inner_.WritePort(address, value);
    }

    std::vector<Access> log;

private:
    Port &inner_;
};

#pragma once

#include "port.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

// Records the bus lines passing through a port into a VCD file that PulseView and
// sigrok-cli read: timescale 1 us, wires SCL and SDA (the line levels) and SDA_OUT (what the
// PC itself drives). The file is flushed after every stop condition, so a killed program
// still leaves a readable trace.
class VcdTracePort : public Port
{
public:
    VcdTracePort(Port &inner, const std::string &path);
    ~VcdTracePort() override;

    bool IsOpen() const;
    // Why the file could not be opened or written (UTF-8, Russian); empty when all is well.
    const std::string &error() const { return error_; }

    std::uint8_t ReadPort(std::uint16_t address) override;
    void WritePort(std::uint16_t address, std::uint8_t value) override;
    std::optional<std::string> TakeFault() override;

private:
    Port &inner_;
    std::string error_;
};

#pragma once

#include "port.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// Records the bus lines passing through a port into a VCD file that PulseView and
// sigrok-cli read: timescale 1 us, wires SCL and SDA (the line levels) and SDA_OUT (what the
// PC itself drives). The file is flushed after every stop condition, so a killed program
// still leaves a readable trace.
//
// Every access still reaches the inner port when the file cannot be opened or written: the
// trace is a help, never a reason for the panel to stop working. A file that cannot be
// opened shows in IsOpen()/error(); a write failure later on (disk full) ends the trace and
// is reported once through TakeFault().
class VcdTracePort : public Port
{
public:
    VcdTracePort(Port &inner, const std::string &path);
    ~VcdTracePort() override;
    VcdTracePort(const VcdTracePort &) = delete;
    VcdTracePort &operator=(const VcdTracePort &) = delete;

    bool IsOpen() const;
    // Why the file could not be opened or written (UTF-8, Russian); empty when all is well.
    const std::string &error() const { return error_; }
    const std::string &path() const { return path_; }

    std::uint8_t ReadPort(std::uint16_t address) override;
    void WritePort(std::uint16_t address, std::uint8_t value) override;
    std::optional<std::string> TakeFault() override;

private:
    enum Wire
    {
        Scl,
        Sda,
        SdaOut,
        WireCount
    };

    void WriteHeader();
    void Record(Wire wire, bool level);
    void WriteEndStamp();
    void Flush();
    void CheckWrite(int result);
    void Fail(int err);

    Port &inner_;
    std::string path_;
    std::string error_;
    std::optional<std::string> fault_;
    std::FILE *file_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    long long last_ = 0;          // the last timestamp written, in microseconds
    bool endStampWritten_ = true; // nothing changed since the last bare timestamp
    std::array<int, WireCount> levels_{};
};

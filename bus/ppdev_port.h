// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/lpt_registers.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The real parallel port through Linux's ppdev driver (/dev/parportN). A user in group lp
// can open it; no raw port I/O and no root. The three fixed register addresses map to the
// driver's data, status and control ioctls.
class PpdevPort : public LptRegisters
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::seconds ReopenInterval{1};

    // An empty device picks the port whose base address is 0x378, else /dev/parport0.
    explicit PpdevPort(
        std::string device = {}, Clock clock = [] { return std::chrono::steady_clock::now(); });
    ~PpdevPort() override;
    PpdevPort(const PpdevPort &) = delete;
    PpdevPort &operator=(const PpdevPort &) = delete;

    std::uint8_t ReadPort(std::uint16_t address) override;
    void WritePort(std::uint16_t address, std::uint8_t value) override;
    std::optional<std::string> TakeFault() override;
    void Reconnect() override;
    bool DeviceOpen() const override { return IsOpen(); }

    bool IsOpen() const { return fd_ >= 0; }
    int reopenAttempts() const { return reopenAttempts_; }
    const std::string &device() const { return device_; }

    // The /dev/parportN whose base address (from procRoot/parportN/base-addr) is 0x378;
    // devRoot + "/parport0" when none is.
    static std::string FindDevice(const std::string &procRoot = "/proc/sys/dev/parport",
                                  const std::string &devRoot = "/dev");

private:
    // The reason when it fails (UTF-8, in the program's language).
    std::optional<std::string> Open();
    // One register ioctl on the open port; on failure the port is closed as lost.
    bool Transfer(unsigned long request, const char *requestName, std::uint8_t &value);
    void CloseAsLost(const char *requestName, int error);

    std::string device_;
    Clock clock_;
    std::chrono::steady_clock::time_point lastAttempt_{};
    int reopenAttempts_ = 0;
    int fd_ = -1;
    std::optional<std::string> fault_;
    // What the registers were last seen or set to; read back while no port is usable.
    std::uint8_t dataShadow_ = 0x00;
    std::uint8_t controlShadow_ = 0x00;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <optional>
#include <string>

// The simulated port going away and coming back as a USB parallel-port adapter does when it is
// pulled out and plugged in again (the lose-after and back-after faults). Counted in the bus
// master's transactions, each of which begins by calling the port's Reconnect(); so the port
// is lost between two transactions, and the next one finds it gone, as PpdevPort would.
class PortLoss
{
public:
    using time_point = std::chrono::steady_clock::time_point;

    // Lost once afterTransactions have begun; back backAfter later, or never.
    void Arm(long long afterTransactions, std::optional<std::chrono::milliseconds> backAfter);

    // A transaction is about to begin.
    void BeforeTransaction(time_point now);

    bool open() const { return open_; }
    // The loss in words a user can act on, once.
    std::optional<std::string> TakeFault();

private:
    std::optional<long long> after_;
    std::optional<std::chrono::milliseconds> backAfter_;
    long long begun_ = 0;
    bool happened_ = false;
    bool open_ = true;
    time_point lostAt_{};
    std::optional<std::string> fault_;
};

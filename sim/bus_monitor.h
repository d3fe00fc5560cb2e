// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A passive listener on the bus, like a logic analyser with a protocol decoder: it records
// the transactions as the lines carried them, whoever drove them. It keeps the most recent
// ones only, like an analyser's capture buffer, so a panel left running on the simulated
// selector does not grow; seen() counts them all.
class BusMonitor
{
public:
    struct Byte
    {
        std::uint8_t value;
        bool acknowledged; // SDA low on the ninth clock
    };
    struct Transaction
    {
        std::vector<Byte> bytes;
        bool stopped = false; // ended by a stop condition (not a repeated start)
    };

    void OnStart();
    void OnStop();
    void OnSclRise(bool sda);

    static constexpr std::size_t DefaultCapacity = 1000;

    explicit BusMonitor(std::size_t capacity = DefaultCapacity) : capacity_(capacity) {}

    // Oldest first; at most capacity() of them.
    const std::deque<Transaction> &transactions() const { return transactions_; }
    std::size_t capacity() const { return capacity_; }
    // Every transaction started since the last Clear(), kept or not.
    long long seen() const { return seen_; }
    // Clocks seen outside any transaction (before a start or after a stop).
    int strayClocks() const { return strayClocks_; }
    void Clear();

private:
    std::size_t capacity_;
    std::deque<Transaction> transactions_;
    long long seen_ = 0;
    bool inTransaction_ = false;
    int bit_ = 0;
    unsigned shift_ = 0;
    int strayClocks_ = 0;
};

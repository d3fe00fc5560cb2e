#pragma once

#include <cstdint>
#include <vector>

// A passive listener on the bus, like a logic analyser with a protocol decoder: it records
// every transaction as the lines carried it, whoever drove them.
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

    const std::vector<Transaction> &transactions() const { return transactions_; }
    // Clocks seen outside any transaction (before a start or after a stop).
    int strayClocks() const { return strayClocks_; }
    void Clear();

private:
    std::vector<Transaction> transactions_;
    bool inTransaction_ = false;
    int bit_ = 0;
    unsigned shift_ = 0;
    int strayClocks_ = 0;
};

#include "bus_monitor.h"

void BusMonitor::OnStart()
{
    transactions_.push_back({});
    inTransaction_ = true;
    bit_ = 0;
    shift_ = 0;
}

void BusMonitor::OnStop()
{
    if (inTransaction_)
        transactions_.back().stopped = true;
    inTransaction_ = false;
}

void BusMonitor::OnSclRise(bool sda)
{
    if (!inTransaction_) {
        ++strayClocks_;
        return;
    }
    if (bit_ < 8) {
        shift_ = (shift_ << 1) | (sda ? 1u : 0u);
        ++bit_;
        return;
    }
    transactions_.back().bytes.push_back({static_cast<std::uint8_t>(shift_ & 0xFF), !sda});
    bit_ = 0;
    shift_ = 0;
}

void BusMonitor::Clear()
{
    transactions_.clear();
    inTransaction_ = false;
    bit_ = 0;
    shift_ = 0;
    strayClocks_ = 0;
}

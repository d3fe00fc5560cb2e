// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/bus_monitor.h"

void BusMonitor::OnStart()
{
    if (transactions_.size() >= capacity_)
        transactions_.pop_front();
    transactions_.push_back({});
    ++seen_;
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
    seen_ = 0;
    inTransaction_ = false;
    bit_ = 0;
    shift_ = 0;
    strayClocks_ = 0;
}

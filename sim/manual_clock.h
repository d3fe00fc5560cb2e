// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

// A clock that moves only when told to, for the simulated chip in tests and tools: the chip's
// settling then depends on the steps a test takes, not on how fast the machine runs.
class ManualClock
{
public:
    using time_point = std::chrono::steady_clock::time_point;

    std::function<time_point()> Function()
    {
        return [this] { return now_; };
    }
    void Advance(std::chrono::steady_clock::duration d) { now_ += d; }
    time_point now() const { return now_; }

private:
    time_point now_{std::chrono::hours(1)};
};

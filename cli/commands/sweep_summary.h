// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a person reads at the end of a sweep: how many points, how many locked, and the ranges
// of receiver frequency where the loop did not lock or the chip did not answer.
struct SweepPointOutcome
{
    std::int32_t frequencyKHz;
    bool answered;
    bool locked;
};

// lostAtKHz: where the connection to the device was lost for good and the sweep stopped.
std::string SweepSummary(const std::vector<SweepPointOutcome> &points,
                         std::optional<std::int32_t> lostAtKHz = std::nullopt);

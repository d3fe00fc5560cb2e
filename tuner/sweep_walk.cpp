// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/sweep_walk.h"

std::vector<std::int32_t> SweepFrequencies(std::int32_t from, std::int32_t to, std::int32_t step)
{
    std::vector<std::int32_t> out;
    if (step <= 0)
        return out;
    // In 64 bits: the last step may pass the 32-bit range.
    const std::int64_t direction = to >= from ? 1 : -1;
    for (std::int64_t f = from; direction > 0 ? f <= to : f >= to; f += direction * step)
        out.push_back(static_cast<std::int32_t>(f));
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/step_numbers.h"

#include <cmath>
#include <cstdio>

namespace {

// Lists a step's limits and measurements as keyed numbers for the tune and sweep kinds; any other
// kind gets an empty list. StepNumberText writes one number as text. Of turns an unset int into an
// unset double, so counts and readings share StepNumber's value type.
std::optional<double> Of(const std::optional<int> &v)
{
    return v ? std::optional<double>(*v) : std::nullopt;
}

} // namespace

std::vector<StepNumber> StepLimitNumbers(const StepResult &s)
{
    const StepLimits &l = s.limits;
    if (s.kind == "tune")
        return {{"lock_limit_ms", l.lockMs, false},
                {"adc_min", Of(l.adcMin), true},
                {"adc_max", Of(l.adcMax), true}};
    if (s.kind == "sweep")
        return {{"lock_limit_ms", l.lockMs, false}, {"max_unlocked", Of(l.maxUnlocked), true}};
    return {};
}

std::vector<StepNumber> StepMeasuredNumbers(const StepResult &s)
{
    const StepMeasurements &m = s.measurements;
    if (s.kind == "tune")
        return {{"frequency_khz", Of(m.frequencyKHz), true},
                {"lock_time_ms", m.lockTimeMs, false},
                {"adc", Of(m.adc), true}};
    if (s.kind == "sweep")
        return {{"locked_points", Of(m.lockedPoints), true},
                {"unlocked_points", Of(m.unlockedPoints), true},
                {"slowest_lock_ms", m.slowestLockMs, false}};
    return {};
}

std::string StepNumberText(const StepNumber &n)
{
    // An unset value gives an empty string.
    if (!n.value)
        return {};
    char text[32];
    // A whole-marked value, or any value with no fraction, prints without decimals: 100.0 gives
    // "100". Otherwise it prints three places: 2.635 gives "2.635" and 2.5 gives "2.500".
    if (n.whole || std::floor(*n.value) == *n.value)
        std::snprintf(text, sizeof text, "%.0f", *n.value);
    else
        std::snprintf(text, sizeof text, "%.3f", *n.value);
    return text;
}

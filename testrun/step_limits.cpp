// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/step_limits.h"

#include "testrun/step_texts.h"
#include "text/hex_text.h"
#include "text/mhz_text.h"
#include "text/words.h"

#include <type_traits>

namespace {

// Microseconds to fractional milliseconds: 1500 µs gives 1.5.
double Ms(std::chrono::microseconds t) { return static_cast<double>(t.count()) / 1000.0; }

// "400.000-450.000 MHz, 600.000 MHz"
std::string RangesText(const std::vector<SweepStep::KHzRange> &ranges)
{
    // Entries are joined with ", " and the unit is added once at the end; a range whose two ends
    // are equal is written as one frequency.
    std::string text;
    for (const auto &r : ranges) {
        if (!text.empty())
            text += ", ";
        text +=
            r.fromKHz == r.toKHz ? MHzText(r.fromKHz) : MHzText(r.fromKHz) + "-" + MHzText(r.toKHz);
    }
    return TrFormat(Tr("%s MHz"), text.c_str());
}

} // namespace

// Either bound may be absent: min 1 with no max gives "≥ 1". With neither bound the text is empty,
// and StepLimitText then leaves the ADC part out of a tune step's limit.
std::string AdcRangeText(const std::optional<int> &min, const std::optional<int> &max)
{
    if (min && max)
        return TrFormat("%d..%d", *min, *max);
    if (min)
        return TrFormat("\u2265 %d", *min);
    if (max)
        return TrFormat("\u2264 %d", *max);
    return {};
}

StepLimits StepLimitsOf(const PlanStep &step)
{
    // Only tune and sweep steps fill in numbers; answers and write steps return the
    // default-constructed StepLimits.
    StepLimits l;
    if (const auto *tune = std::get_if<TuneStep>(&step.what)) {
        l.lockMs = Ms(tune->lockLimit);
        l.adcMin = tune->adcMin;
        l.adcMax = tune->adcMax;
    } else if (const auto *sweep = std::get_if<SweepStep>(&step.what)) {
        l.lockMs = Ms(sweep->lockLimit);
        l.maxUnlocked = sweep->maxUnlocked;
    }
    return l;
}

std::string StepLimitText(const PlanStep &step, std::uint8_t ab)
{
    return std::visit(
        [ab](const auto &s) -> std::string {
            using S = std::decay_t<decltype(s)>;
            // Each branch is picked at compile time from the step's alternative, so every kind of
            // step gets exactly one wording.
            if constexpr (std::is_same_v<S, AnswersStep>) {
                const std::string address = HexByte(ab);
                return s.resetFlag
                           ? TrFormat(Tr("answers at %s, power-on flag set"), address.c_str())
                           : TrFormat(Tr("answers at %s"), address.c_str());
            } else if constexpr (std::is_same_v<S, TuneStep>) {
                const std::string limitMs = LimitMsText(s.lockLimit);
                const std::string adcRange = AdcRangeText(s.adcMin, s.adcMax);
                return adcRange.empty() ? TrFormat(Tr("lock ≤ %s ms"), limitMs.c_str())
                                        : TrFormat(Tr("lock ≤ %s ms, ADC %s"), limitMs.c_str(),
                                                   adcRange.c_str());
            } else if constexpr (std::is_same_v<S, SweepStep>) {
                const std::string limitMs = LimitMsText(s.lockLimit);
                // The unsigned copy is used only to choose the singular or plural form; the count
                // printed with %d is still s.maxUnlocked.
                const auto most = static_cast<unsigned long>(s.maxUnlocked);
                // With no allowed ranges, only the lock limit and the count are named. Otherwise
                // the ranges are added through RangesText.
                return s.allowedUnlocked.empty()
                           ? TrFormat(TrN("lock ≤ %s ms, at most %d point unlocked",
                                          "lock ≤ %s ms, at most %d points unlocked", most),
                                      limitMs.c_str(), s.maxUnlocked)
                           : TrFormat(TrN("lock ≤ %s ms, at most %d point unlocked outside %s",
                                          "lock ≤ %s ms, at most %d points unlocked outside %s",
                                          most),
                                      limitMs.c_str(), s.maxUnlocked,
                                      RangesText(s.allowedUnlocked).c_str());
            } else {
                // The final else covers every alternative not named above, which are the write
                // steps, and their limit is only an acknowledge.
                return Tr("acknowledged");
            }
        },
        step.what);
}

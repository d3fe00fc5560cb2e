// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <algorithm>

#include <chrono>
#include <string>

// Units as a runner would have judged them, written out by hand for the report tests: a failed
// unit with two sweeps, a run cut short, and one with everything too long for a page.

namespace samples {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// 2026-12-14T14:12:17.250Z
inline Clock::time_point Start()
{
    return Clock::time_point{} + std::chrono::seconds(1797257537) + 250ms;
}

inline StepResult Step(std::string name, std::string kind, Verdict verdict, std::string measured,
                       std::string limit, Clock::time_point start, std::chrono::milliseconds took)
{
    StepResult s;
    s.name = std::move(name);
    s.kind = std::move(kind);
    s.verdict = verdict;
    s.measured = std::move(measured);
    s.limit = std::move(limit);
    s.start = start;
    s.end = start + took;
    return s;
}

// Points every stepKHz from fromKHz; the receiver frequencies listed in `unlocked` do not lock.
inline void Sweep(StepResult &s, int fromKHz, int toKHz, int stepKHz,
                  std::initializer_list<int> unlocked = {})
{
    int i = 0;
    for (int f = fromKHz; f <= toKHz; f += stepKHz, ++i) {
        const int osc = f + 38000;
        const bool locked = std::find(unlocked.begin(), unlocked.end(), f) == unlocked.end();
        const int band = osc <= 184000 ? 0 : osc <= 478000 ? 1 : 2;
        const int adc = 2 + i % 3;
        s.points.push_back({f, osc, band, true, locked, locked ? 0.8 + 0.05 * (i % 7) : 0, 0.05,
                            adc, static_cast<std::uint8_t>((locked ? 0x40 : 0) | adc)});
    }
}

inline UnitResult FailedUnit()
{
    UnitResult r;
    r.serial = "SN-2026-0042";
    r.operatorName = "Ivanova A.";
    r.planName = "TDA6508 incoming inspection";
    r.planPath = "/srv/plans/tda6508-incoming.toml";
    r.planSha256 = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
    r.program = "tuner-cli 2.0.0.0";
    r.connection = "I2C bus /dev/i2c-7 (CP2112 SMBus Bridge on i2c-7)";
    r.ab = 0xC2;
    r.start = Start();
    r.end = Start() + 45500ms;
    r.verdict = Verdict::Fail;

    r.steps.push_back(Step("chip answers", "answers", Verdict::Pass, "acknowledged, reset flag set",
                           "acknowledge at 0xC2", Start(), 3ms));
    StepResult tune = Step("lock 100 MHz", "tune", Verdict::Pass, "locked in 1.20 ms, ADC 4",
                           "lock ≤ 50 ms, ADC 2..5", Start() + 10ms, 2ms);
    tune.value = 1.2;
    tune.limits = {50.0, 2, 5, std::nullopt};
    tune.measurements.frequencyKHz = 100000;
    tune.measurements.lockTimeMs = 1.2;
    tune.measurements.adc = 4;
    tune.points.push_back({100000, 138000, 0, true, true, 1.2, 0.05, 4, 0x44});
    r.steps.push_back(tune);
    StepResult vhf = Step("sweep VHF", "sweep", Verdict::Fail, "38 of 40 locked, slowest 1.10 ms",
                          "lock ≤ 50 ms, at most 0 points unlocked", Start() + 20ms, 20s);
    vhf.value = 2;
    vhf.limits = {50.0, std::nullopt, std::nullopt, 0};
    vhf.measurements.lockedPoints = 38;
    vhf.measurements.unlockedPoints = 2;
    vhf.measurements.slowestLockMs = 1.1;
    vhf.message = "2 points not locked within 50 ms (at most 0 allowed), first at 175.000 MHz";
    Sweep(vhf, 50000, 245000, 5000, {175000, 180000});
    r.steps.push_back(vhf);
    StepResult uhf = Step("sweep UHF", "sweep", Verdict::Pass, "40 of 40 locked, slowest 1.10 ms",
                          "lock ≤ 50 ms, at most 0 points unlocked", Start() + 21s, 24s);
    uhf.value = 0;
    Sweep(uhf, 470000, 860000, 10000);
    r.steps.push_back(uhf);
    r.steps.push_back(Step("ports P0", "write", Verdict::Pass, "5 bytes acknowledged",
                           "every byte acknowledged", Start() + 45400ms, 1ms));
    return r;
}

inline UnitResult PassedUnit(std::string serial, Clock::time_point start)
{
    UnitResult r = FailedUnit();
    r.serial = std::move(serial);
    r.start = start;
    r.end = start + 45500ms;
    r.verdict = Verdict::Pass;
    r.steps[2].verdict = Verdict::Pass;
    r.steps[2].message.clear();
    return r;
}

// The connection was lost in the second step; the two after it never ran.
inline UnitResult IncompleteUnit()
{
    UnitResult r = FailedUnit();
    r.verdict = Verdict::Incomplete;
    r.end = Start() + 2500ms;
    r.stopReason = "the device was lost: /dev/i2c-7";
    r.steps.resize(4);
    r.steps[1].verdict = Verdict::Incomplete;
    r.steps[1].measured.clear();
    r.steps[1].points.clear();
    r.steps[1].message = "connection lost";
    for (std::size_t i = 2; i < 4; ++i) {
        r.steps[i].verdict = Verdict::NotRun;
        r.steps[i].measured.clear();
        r.steps[i].message.clear();
        r.steps[i].points.clear();
        r.steps[i].start = r.steps[i].end = {};
    }
    return r;
}

// Everything as long as it can get: a 64-character serial, a plan name of a sentence, 80 steps
// with long names, the sweep last.
inline UnitResult CrowdedUnit(int steps = 80)
{
    UnitResult r = FailedUnit();
    r.serial = "TDA6508-LOT-2026-12-A-0000000000000000000000000000000000000000042";
    r.serial.resize(64);
    r.planName = "Incoming inspection of TDA6508 selectors from the December lot, every band "
                 "edge and both ports, with the long sweep at the end";
    r.planPath = "/srv/production/test-plans/selectors/tda6508/incoming/december-2026/lot-a/"
                 "full-inspection-with-every-band-edge.toml";
    const StepResult sweep = r.steps[2];
    r.steps.resize(2);
    for (int i = 0; r.steps.size() + 1 < static_cast<std::size_t>(steps); ++i) {
        StepResult s = Step("lock at the band edge number " + std::to_string(i + 1) +
                                " with the booster on and the charge pump at 100 uA",
                            "tune", i % 9 == 4 ? Verdict::Fail : Verdict::Pass,
                            "12.5 ms, ADC 4, after three reads of the status byte",
                            "lock ≤ 50 ms, ADC 2..5", Start() + std::chrono::seconds(i), 10ms);
        if (s.verdict == Verdict::Fail)
            s.message = "the ADC read 6, above the limit of 5, at 476.00 MHz";
        r.steps.push_back(s);
    }
    r.steps.push_back(sweep);
    return r;
}

} // namespace samples

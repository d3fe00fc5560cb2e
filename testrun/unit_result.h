// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/chip_fields.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a run of a plan found on one unit: a verdict per step and one for the unit. Measured
// values are kept as numbers for the machine-readable reports and as short texts (in the
// program's language) for people.

enum class Verdict
{
    Pass,
    Fail,
    // Neither: the run stopped before this step was judged (the connection was lost, the
    // operator stopped it). A unit with an incomplete step is neither passed nor failed.
    Incomplete,
    NotRun // a step after the one where the run stopped
};

// One point of a sweep step, or the one point of a tune step, as measured.
struct MeasuredPoint
{
    std::int32_t frequencyKHz;  // receiver frequency the divider gives
    std::int32_t oscillatorKHz; // sent
    int band;                   // 0 to 2 as sent (BandWord words it)
    bool answered;
    bool locked;
    double lockTimeMs;       // upper bound; meaningful when locked
    double lockResolutionMs; // the window the lock lies in
    int adc;                 // 0..7, from the last status read
    std::uint8_t sb;         // the last status byte
    // A status read of this point saw the power-on flag (the chip clears it once read, so the
    // last byte alone may not show it).
    bool resetSeen = false;
};

// A step's limits and what it measured, as numbers with their units: the reports carry them
// as numbers and each output words them (measured, limit and message below are worded once,
// by the runner, in the program's language). Unset: not a limit of this step, or not measured.
struct StepLimits
{
    std::optional<double> lockMs;      // tune, sweep: the longest time to lock
    std::optional<int> adcMin, adcMax; // tune: the ADC readings allowed, both ends included
    std::optional<int> maxUnlocked;    // sweep: points allowed unlocked outside the ranges
};

struct StepMeasurements
{
    std::optional<std::int32_t> frequencyKHz; // tune: the receiver frequency the divider gives
    std::optional<double> lockTimeMs;         // tune: upper bound, when locked
    std::optional<int> adc;                   // tune: the reading, when the chip answered
    std::optional<int> lockedPoints;          // sweep: points locked within the limit
    std::optional<int> unlockedPoints;        // sweep: proven unlocked, outside the ranges
    std::optional<double> slowestLockMs;      // sweep: of the points locked within the limit
};

struct StepResult
{
    std::string name;
    std::string kind; // "answers", "tune", "sweep", "write": an identifier, never translated
    Verdict verdict = Verdict::NotRun;
    std::string measured; // "1.2 ms, ADC 4"; "38/40 locked"; empty when not run
    std::string limit;    // "lock <= 50 ms, ADC 2..5"
    std::string message;  // why it failed or stopped; empty on PASS
    // The adapter's own error behind a missing answer or a stop ("ETIMEDOUT: Connection timed
    // out"), so that a stuck bus is never reported as a chip that did not answer; empty when
    // the adapter reported none.
    std::string adapterError;
    std::optional<double> value;   // the measured number the limit judges (ms, points...), if one
    StepLimits limits;             // from the plan step (testrun/step_limits.h)
    StepMeasurements measurements; // empty when nothing was measured
    std::chrono::system_clock::time_point start, end;
    std::vector<MeasuredPoint> points; // tune: one; sweep: every point measured, in order
};

struct UnitResult
{
    std::string runId; // empty when the run is kept in no database
    std::string serial;
    std::string operatorName;
    std::string planName, planPath, planSha256;
    std::string program;    // "tuner-cli 2.0.0.0"
    std::string connection; // the backend's description
    std::uint8_t ab = ChipFields().defaultAddress;
    std::chrono::system_clock::time_point start, end;
    Verdict verdict = Verdict::NotRun; // Pass, Fail or Incomplete once the run has ended
    // Not one transaction of the run was acknowledged: nothing there answers at the address.
    bool chipSilent = false;
    // Why the run stopped before its end (it is incomplete, or a FAIL stopped after a failed
    // step); empty when it ran to its end.
    std::string stopReason;
    bool stopped = false;          // stopped because a wait was cut short (Ctrl+C, Stop), not lost
    std::vector<StepResult> steps; // one per plan step, in order

    // The first failed step, or nullptr.
    const StepResult *FirstFailure() const;
};

// "PASS", "FAIL", "INCOMPLETE", "NOT RUN": identifiers, as in the JSON and JUnit reports.
const char *VerdictId(Verdict verdict);
// For people, in the program's language: "ГОДЕН" / "НЕ ГОДЕН" / "не завершено" in Russian.
std::string VerdictText(Verdict verdict);

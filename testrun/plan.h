// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/chip_fields.h"
#include "tuner/tune.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A production test plan: the chip, the receiver's settings and an ordered list of named steps,
// as a technologist writes it in a TOML file (docs/test-plans.md). Read by plan_file.h, run by
// runner.h; nothing here touches a bus.

// Where a step or a value was written in the plan file, 1-based; 0 when not from a file.
struct PlanPlace
{
    int line = 0;
    int column = 0;
};

// The chip acknowledges at the plan's address.
struct AnswersStep
{
    // The first status read of the run shows the power-on reset flag: a selector that was
    // powered up for this test, not one left running.
    bool resetFlag = false;
};

// One receiver frequency must lock within the limit; optionally the ADC must read in a range.
struct TuneStep
{
    std::int32_t frequencyKHz = 0;
    std::chrono::microseconds lockLimit{0};
    std::optional<int> adcMin, adcMax; // both ends included; unset: not judged
};

// Every point of a range, both ends included, must lock within the limit, except at most
// maxUnlocked points and those inside an allowed range.
struct SweepStep
{
    struct KHzRange
    {
        std::int32_t fromKHz, toKHz; // receiver frequencies, both included
    };
    std::int32_t fromKHz = 0, toKHz = 0, stepKHz = 0;
    std::chrono::microseconds lockLimit{0};
    int maxUnlocked = 0;
    std::vector<KHzRange> allowedUnlocked;
};

// Bytes sent as a step: test bits, port outputs a fixture reads with other instruments. Passes
// when every byte was acknowledged. Then an optional pause: a fixed time, or until the operator
// says to go on (the prompt is shown to them).
struct WriteStep
{
    std::vector<std::uint8_t> bytes; // after the address byte, as `tuner-cli write` sends them
    std::chrono::milliseconds pause{0};
    std::string prompt; // non-empty: wait for the operator after the pause
};

struct PlanStep
{
    std::string name; // unique in the plan; names the step in every report
    PlanPlace place;
    std::variant<AnswersStep, TuneStep, SweepStep, WriteStep> what;
};

struct TestPlan
{
    std::string name;        // the plan's own title
    std::string description; // may be empty
    std::string path;        // the file it was read from
    std::string sha256;      // of the file's bytes, lower-case hex: which plan a report used
    std::string text;        // the file's bytes: the station database keeps the plan with its runs
    std::uint8_t ab = ChipFields().defaultAddress; // the chip's write address byte
    ReceiverSettings receiver;
    // The lock is read back to back (tuner/lock_wait.h); a step's limit bounds the wait.
    std::chrono::microseconds settle{0};
    std::chrono::microseconds poll{0};
    std::string serialPattern; // a regular expression (RE2) the whole serial must match;
                               // empty: any non-empty serial
    std::string serialExample; // a serial the pattern takes, to show the operator; may be empty
    std::vector<PlanStep> steps;
};

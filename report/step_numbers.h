// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <optional>
#include <string>
#include <vector>

// A step's limits and measured values as the reports carry them: a key with its unit in the
// name ("lock_limit_ms") and a number, the same keys in JSON Lines and in JUnit. The keys are
// those of the step's kind; a value the step did not have is unset (null in JSON, left out of
// JUnit).
struct StepNumber
{
    const char *key;
    std::optional<double> value;
    bool whole; // a count, a reading or kHz: written without a fraction
};

std::vector<StepNumber> StepLimitNumbers(const StepResult &s);
std::vector<StepNumber> StepMeasuredNumbers(const StepResult &s);

// The number as text: "100", "2.635".
std::string StepNumberText(const StepNumber &n);

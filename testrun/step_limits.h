// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"
#include "testrun/unit_result.h"

#include <cstdint>
#include <optional>
#include <string>

// A step's limit from its plan step: as numbers with units (the result's `limits`) and worded
// in the program's language (the result's `limit`). The runner puts both in every step it
// runs; a window that lists a plan before its run words each limit with the same function.

StepLimits StepLimitsOf(const PlanStep &step);
// "lock ≤ 100 ms, ADC 1..4"; ab is the plan's address, which an answers step names.
std::string StepLimitText(const PlanStep &step, std::uint8_t ab);

// The ADC readings allowed: "1..4", "≥ 1", "≤ 4"; empty when the ADC is not judged.
std::string AdcRangeText(const std::optional<int> &min, const std::optional<int> &max);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"

#include <optional>
#include <string>

// Reading a plan file (TOML, docs/test-plans.md). Everything is checked before a run starts:
// a plan with an error is refused whole, and the error names the file, line and column and
// what is wrong, in the program's language (text/words.h). Unknown keys are errors.

struct PlanError
{
    std::string path;
    PlanPlace place;     // 0 when the whole file is at fault (cannot be read, has no steps)
    std::string message; // without the place: "step \"Lock 48\": unknown key \"lok_ms\""

    // "path:line:column: message", as compilers write it; "path: message" without a place.
    std::string Text() const;
};

struct PlanReading
{
    std::optional<TestPlan> plan; // set when the file is a good plan
    PlanError error;              // otherwise
};

PlanReading ReadPlanFile(const std::string &path);
// The same from text in memory; `path` names it in errors and in the plan.
PlanReading ReadPlanText(const std::string &text, const std::string &path);

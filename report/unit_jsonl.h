// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <cstddef>
#include <string>

// The run as JSON Lines (docs/test-reports.md): a "run" record, each step's record followed by
// the records of its measured points, an "end" record.
std::string UnitJsonLines(const UnitResult &result);
// One step's record, the same in the report file and in `tuner-cli test --format jsonl`: one
// line with its line break; index counts from 0.
std::string StepJsonLine(const StepResult &step, std::size_t index);

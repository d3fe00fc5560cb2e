// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/options/cli_options.h"
#include "testrun/plan.h"

#include <optional>

// What `test` checks before the device is opened, so that a bad plan, serial or report folder
// never touches the bus: the plan read whole, the serial against its pattern, the report
// folder writable, the output format one test writes, and an operator to answer the plan's
// prompts. Each problem is said on standard error; nullopt then (exit code 1).
std::optional<TestPlan> PrepareTest(const CliOptions &options);

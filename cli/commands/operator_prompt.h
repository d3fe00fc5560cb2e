// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/runner.h"

#include <string>

// A plan's prompt on standard error, answered with Enter on standard input (a terminal: `test`
// refuses a plan with prompts otherwise). False when the operator stops instead: Ctrl+C, or
// the end of the input.
OperatorAnswer AskAtTerminal(const std::string &prompt);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/runner.h"

#include <string>

// A plan's prompt on standard error, answered at the terminal on standard input (`test`
// refuses a plan with prompts otherwise) by a deliberate key a scanner does not send: Y or N,
// in either layout, pressed twice; Enter, other keys and bursts of keys do not answer
// (docs/test-runner.md). Stop on Ctrl+C or when the terminal goes away.
OperatorAnswer AskAtTerminal(const std::string &prompt);

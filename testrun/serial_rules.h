// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"

#include <string>

// A serial number goes into file names, report headers and the day's log: the rules it must
// keep and the plan's pattern for it.

inline constexpr std::size_t MaxSerialCharacters = 64;

// Whether a serial number may be used with this plan: empty when it may, otherwise why not
// (in the program's language).
std::string CheckSerial(const TestPlan &plan, const std::string &serial);

// Whether an operator's name may go into the reports as it does beside the serial: empty when
// it may (an empty name too: no operator named), otherwise why not, in the program's language.
// The serial's rules but the pattern: no control characters, UTF-8, at most 64 characters.
std::string CheckOperatorName(const std::string &name);

// Empty when the pattern is a good regular expression in RE2's syntax (docs/test-plans.md);
// otherwise what is wrong with it, in the program's language.
std::string RegexProblem(const std::string &pattern);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A serial number goes into file names, report headers and the day's log: the rules it must
// keep (CheckSerial, plan_file.h) and the plan's pattern for it.

inline constexpr std::size_t MaxSerialCharacters = 64;

// Empty when the pattern is a good regular expression in RE2's syntax (docs/test-plans.md);
// otherwise what is wrong with it, in the program's language.
std::string RegexProblem(const std::string &pattern);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// The short texts of a step's result (measured, limit, message) in the program's language:
// English msgids with printf's %s and %d, said through Tr() (text/words.h), so a translation
// may move the values where its grammar wants them: TrFormat(Tr("lock ≤ %s ms"), ...).
// Numbers keep a point in every language; a limit is "≤" in every language too.

// A measured time in milliseconds, always to two decimals, so a column of them lines up:
// "2.60", "17.92", "120.00".
std::string MsText(double ms);
// A plan's limit in milliseconds as the plan gives it, whole: "100" (two decimals should one
// ever not be whole).
std::string LimitMsText(std::chrono::microseconds limit);

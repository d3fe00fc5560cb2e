// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The counter of the shift: units tested, passed and failed today, read from the day log of the
// report folder (report/day_log.h) rather than counted by the window, so a restart of the
// program, or another station writing to the same folder, is counted as well.
struct ShiftCount
{
    int tested = 0, passed = 0, failed = 0;
};

// The day log's day: the UTC date, as the reports name it ("2025-03-14").
std::string TodayForDayLog();

ShiftCount ReadShiftCount(const std::string &reportFolder);

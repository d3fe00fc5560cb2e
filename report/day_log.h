// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <string>
#include <vector>

// The station's day log: day-YYYY-MM-DD.csv in the report folder (the UTC date of the unit's
// start), one line per judged unit, appended, with a header when the file is new:
//   time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s
// failed_steps joins the failed steps' names with "; " (a ';' or '\' inside a name is written
// "\;" or "\\"). Each line is written whole with one write() on an O_APPEND file, so two
// stations sharing a folder never interleave lines.

std::string DayLogPath(const std::string &folder, const UnitResult &result);
bool AppendDayLog(const std::string &folder, const UnitResult &result, std::string *error);

// One judged unit's line of a day log, as read.
struct DayLogEntry
{
    std::string time; // UTC, as written: "2026-12-14T08:15:02Z"
    std::string serial, operatorName, plan, planSha256;
    std::string verdict; // "PASS" or "FAIL"
    std::vector<std::string> failedSteps;
};

struct YieldSummary
{
    int tested = 0, passed = 0, failed = 0;
    struct FailingStep
    {
        std::string name;
        int failures;
    };
    std::vector<FailingStep> failingSteps; // most failures first, then by name
    std::vector<DayLogEntry> units;        // every line counted, in the order read
    std::vector<std::string> files;        // the day logs read
    std::vector<std::string> problems;     // lines that could not be read: "file:line: why"
};

// Every day log in the folder (or only the one of `day`, "YYYY-MM-DD", when given).
YieldSummary ReadYield(const std::string &folder, const std::string &day = {});

// Whether text is a day as the day logs are named: YYYY-MM-DD, a real date.
bool IsDayLogDay(const std::string &text);

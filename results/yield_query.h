// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The yields of the judged production runs, grouped by day (UTC), station or plan version, as
// one SQL query that a station's SQLite file and the line's PostgreSQL database both answer:
// both have the view judged_run (run_id, station, serial, plan_name, plan_sha256, purpose,
// verdict, start_utc, day, attempt). A unit is a serial tested with a plan of one name; its
// attempt counts its judged runs since its last repair (1: the first).
// Columns, one row a group, ordered by grp:
//   grp           the day "2026-12-14", the station, or the plan's SHA-256
//   runs          judged runs
//   retests       judged runs with attempt > 1
//   first_runs    judged runs with attempt 1
//   first_passed  of those, passed: first-pass yield = first_passed / first_runs
//   units         units with a judged run in the group
//   final_passed  of those, whose last judged run in the group passed: final yield
enum class YieldGroup
{
    Day,
    Station,
    Plan
};

// oneDay: only the runs of the day given as the query's parameter $1 ("2026-12-14").
std::string YieldQuery(YieldGroup group, bool oneDay = false);

// The same counts for all the runs at once (one row, grp empty).
std::string YieldTotalQuery(bool oneDay = false);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/yield_query.h"

namespace {

std::string Query(const char *groupColumn, bool oneDay)
{
    // Two passes over the same runs: the runs' own counts, and each unit's last run in its
    // group. Written in the SQL both SQLite 3.25+ and PostgreSQL take (window functions, no
    // FILTER, no dialect's date functions: the view gives the day as text).
    const std::string g = groupColumn;
    return "WITH j AS (SELECT " + g +
           " AS grp, serial, plan_name, verdict, attempt, start_utc, run_id"
           "   FROM judged_run WHERE purpose = 'production'" +
           std::string(oneDay ? " AND day = $1" : "") +
           "),"
           " counts AS (SELECT grp, COUNT(*) AS runs,"
           "   SUM(CASE WHEN attempt > 1 THEN 1 ELSE 0 END) AS retests,"
           "   SUM(CASE WHEN attempt = 1 THEN 1 ELSE 0 END) AS first_runs,"
           "   SUM(CASE WHEN attempt = 1 AND verdict = 'PASS' THEN 1 ELSE 0 END) AS first_passed"
           "   FROM j GROUP BY grp),"
           " last AS (SELECT grp, verdict, ROW_NUMBER() OVER (PARTITION BY grp, serial, plan_name"
           "   ORDER BY start_utc DESC, run_id DESC) AS n FROM j),"
           " finals AS (SELECT grp, COUNT(*) AS units,"
           "   SUM(CASE WHEN verdict = 'PASS' THEN 1 ELSE 0 END) AS final_passed"
           "   FROM last WHERE n = 1 GROUP BY grp)"
           " SELECT counts.grp, runs, retests, first_runs, first_passed, units, final_passed"
           " FROM counts JOIN finals ON finals.grp = counts.grp ORDER BY counts.grp";
}

} // namespace

std::string YieldQuery(YieldGroup group, bool oneDay)
{
    switch (group) {
    case YieldGroup::Day:
        return Query("day", oneDay);
    case YieldGroup::Station:
        return Query("station", oneDay);
    case YieldGroup::Plan:
        return Query("plan_sha256", oneDay);
    }
    return {};
}

std::string YieldTotalQuery(bool oneDay) { return Query("''", oneDay); }

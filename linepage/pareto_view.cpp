// SPDX-License-Identifier: GPL-3.0-or-later
// The failing steps of the judged production runs (the runs the yield counts), most failures
// first; each step's share is of all the failed steps counted.
#include "linepage/page_views.h"
#include "linepage/pg_query.h"

using Json = nlohmann::json;

namespace {

// Failures are counted per step name over the production runs in judged_run; units counts distinct
// serials, so a unit failing one step on two attempts adds 2 failures but 1 unit. Equal counts are
// ordered by name, so the order is stable.
const char *const ParetoSql = R"SQL(
SELECT s.name, COUNT(*) AS failures, COUNT(DISTINCT j.serial) AS units
  FROM step_result s JOIN judged_run j ON j.run_id = s.run_id
 WHERE j.purpose = 'production' AND s.verdict = 'FAIL'
 GROUP BY s.name
 ORDER BY failures DESC, s.name
)SQL";

// One step's failed runs, newest first, with run_id ordering runs that started at the same moment;
// at most 500 rows come back.
const char *const FailedRunsSql = R"SQL(
SELECT j.serial, j.station,
       to_char(j.start_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
       j.attempt, s.measured, s.limit_text, s.message
  FROM step_result s JOIN judged_run j ON j.run_id = s.run_id
 WHERE j.purpose = 'production' AND s.verdict = 'FAIL' AND s.name = $1
 ORDER BY j.start_utc DESC, j.run_id DESC
 LIMIT 500
)SQL";

} // namespace

Json ParetoView(PGconn *conn, std::string *error)
{
    const PgRows rows = RunQuery(conn, ParetoSql, {}, error);
    // RunQuery clears *error on entry, so a non-empty string here means this query failed.
    if (!error->empty())
        return nullptr;
    // Each grouped row counts at least one failure, so total is positive whenever there is a row,
    // and the divisions below never divide by zero.
    long long total = 0;
    for (int i = 0; i < rows.size(); ++i)
        total += rows.integer(i, 1);
    Json steps = Json::array();
    long long running = 0;
    // Rows arrive most failures first, so the running sum traces a Pareto curve: failures of 6, 3
    // and 1 out of 10 give shares of 60, 30 and 10 and cumulative values of 60, 90 and 100.
    for (int i = 0; i < rows.size(); ++i) {
        const long long n = rows.integer(i, 1);
        running += n;
        steps.push_back(Json{{"step", rows.text(i, 0)},
                             {"failures", n},
                             {"units", rows.integer(i, 2)},
                             {"share", 100.0 * double(n) / double(total)},
                             {"cumulative", 100.0 * double(running) / double(total)}});
    }
    return Json{{"steps", steps}, {"failures", total}};
}

Json FailedRunsView(PGconn *conn, const std::string &step, std::string *error)
{
    const PgRows rows = RunQuery(conn, FailedRunsSql, {step}, error);
    if (!error->empty())
        return nullptr;
    Json runs = Json::array();
    for (int i = 0; i < rows.size(); ++i)
        runs.push_back(Json{{"serial", rows.text(i, 0)},
                            {"station", rows.text(i, 1)},
                            {"start_utc", rows.text(i, 2)},
                            {"attempt", rows.integer(i, 3)},
                            {"measured", rows.text(i, 4)},
                            {"limit", rows.text(i, 5)},
                            {"message", rows.text(i, 6)}});
    return Json{{"step", step}, {"runs", runs}};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A unit's history: every run of its serial at every station, whatever its purpose or verdict
// (an incomplete run is part of its story), each with its steps, and the repairs between.
#include "linepage/page_views.h"
#include "linepage/pg_query.h"

#include <map>

using Json = nlohmann::json;

namespace {

// Every run of the serial, in start order; the LEFT JOIN keeps runs that are absent from
// judged_run, and their attempt is then NULL.
const char *const RunsSql = R"SQL(
SELECT r.run_id, r.station, r.plan_name, r.plan_sha256, r.purpose, r.verdict,
       to_char(r.start_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
       to_char(r.end_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
       r.operator, r.program, r.connection, r.stop_reason, j.attempt
  FROM run r LEFT JOIN judged_run j ON j.run_id = r.run_id
 WHERE r.serial = $1
 ORDER BY r.start_utc, r.run_id
)SQL";

// All steps of all the serial's runs come in one query, ordered by run and then by step index, so
// each run's list stays in step order.
const char *const StepsSql = R"SQL(
SELECT s.run_id, s.name, s.kind, s.verdict, s.measured, s.limit_text, s.message, s.adapter_error
  FROM step_result s JOIN run r ON r.run_id = s.run_id
 WHERE r.serial = $1
 ORDER BY s.run_id, s.step_index
)SQL";

// The serial's repairs by time, with repair_id ordering those at the same moment.
const char *const RepairsSql = R"SQL(
SELECT to_char(time_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'), station, technician,
       code, note
  FROM repair WHERE serial = $1
 ORDER BY time_utc, repair_id
)SQL";

} // namespace

Json UnitView(PGconn *conn, const std::string &serial, std::string *error)
{
    // Steps are read first and grouped by run_id, so each run below can take its list in one
    // lookup.
    const PgRows steps = RunQuery(conn, StepsSql, {serial}, error);
    if (!error->empty())
        return nullptr;
    std::map<std::string, Json> stepsOf;
    for (int i = 0; i < steps.size(); ++i) {
        Json &list = stepsOf[steps.text(i, 0)];
        // map::operator[] makes a null Json for a new run_id, which becomes an array before its
        // first step is added.
        if (list.is_null())
            list = Json::array();
        list.push_back(Json{{"name", steps.text(i, 1)},
                            {"kind", steps.text(i, 2)},
                            {"verdict", steps.text(i, 3)},
                            {"measured", steps.text(i, 4)},
                            {"limit", steps.text(i, 5)},
                            {"message", steps.text(i, 6)},
                            {"adapter_error", steps.text(i, 7)}});
    }
    // Each query clears *error again, so the check after it covers only that query; any failure
    // discards the whole view.
    const PgRows runs = RunQuery(conn, RunsSql, {serial}, error);
    if (!error->empty())
        return nullptr;
    Json runList = Json::array();
    for (int i = 0; i < runs.size(); ++i) {
        // run_id is kept as text, the same key form that stepsOf uses.
        const std::string id = runs.text(i, 0);
        // A NULL column reads as "" through text(), so an incomplete run with no end time gets an
        // end_utc of ""; attempt is the only column checked for NULL, giving null rather than 0
        // for a run missing from judged_run. A run with no steps gets an empty list.
        runList.push_back(
            Json{{"run_id", id},
                 {"station", runs.text(i, 1)},
                 {"plan_name", runs.text(i, 2)},
                 {"plan_sha256", runs.text(i, 3)},
                 {"purpose", runs.text(i, 4)},
                 {"verdict", runs.text(i, 5)},
                 {"start_utc", runs.text(i, 6)},
                 {"end_utc", runs.text(i, 7)},
                 {"operator", runs.text(i, 8)},
                 {"program", runs.text(i, 9)},
                 {"connection", runs.text(i, 10)},
                 {"stop_reason", runs.text(i, 11)},
                 {"attempt", runs.null(i, 12) ? Json(nullptr) : Json(runs.integer(i, 12))},
                 {"steps", stepsOf.count(id) ? stepsOf[id] : Json::array()}});
    }
    const PgRows repairs = RunQuery(conn, RepairsSql, {serial}, error);
    if (!error->empty())
        return nullptr;
    Json repairList = Json::array();
    for (int i = 0; i < repairs.size(); ++i)
        repairList.push_back(Json{{"time_utc", repairs.text(i, 0)},
                                  {"station", repairs.text(i, 1)},
                                  {"technician", repairs.text(i, 2)},
                                  {"code", repairs.text(i, 3)},
                                  {"note", repairs.text(i, 4)}});
    return Json{{"serial", serial}, {"runs", runList}, {"repairs", repairList}};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The yields as tuner-cli report counts them: the same query (results/yield_query.h), so the
// page and the report never disagree.
#include "linepage/page_views.h"
#include "linepage/pg_query.h"
#include "linepage/yield_json.h"
#include "results/yield_query.h"

using Json = nlohmann::json;

namespace {

Json Rows(PGconn *conn, const std::string &sql, std::string *error)
{
    const PgRows rows = RunQuery(conn, sql, {}, error);
    if (!error->empty())
        return nullptr;
    Json out = Json::array();
    for (int i = 0; i < rows.size(); ++i)
        out.push_back(YieldJson(rows, i));
    return out;
}

Json Yields(PGconn *conn, std::string *error)
{
    Json view;
    for (const auto &[key, group] :
         {std::pair{"day", YieldGroup::Day}, std::pair{"station", YieldGroup::Station},
          std::pair{"plan", YieldGroup::Plan}}) {
        view[key] = Rows(conn, YieldQuery(group), error);
        if (!error->empty())
            return nullptr;
    }
    const Json total = Rows(conn, YieldTotalQuery(), error);
    if (!error->empty())
        return nullptr;
    view["total"] = total.empty() ? Json(nullptr) : total.front();
    // A plan version's name beside its SHA-256, for people.
    const PgRows plans = RunQuery(conn, "SELECT sha256, name FROM plan", {}, error);
    if (!error->empty())
        return nullptr;
    Json names = Json::object();
    for (int i = 0; i < plans.size(); ++i)
        names[plans.text(i, 0)] = plans.text(i, 1);
    view["plan_names"] = names;
    return view;
}

} // namespace

Json YieldView(PGconn *conn, std::string *error)
{
    // The runs the yields count, judged once for the four queries: a temporary table named as
    // the view hides it in this transaction (PostgreSQL looks in pg_temp first), so the same
    // query reads one snapshot, computed once, and every group adds up to the same total.
    RunCommand(conn, "BEGIN", error);
    if (error->empty())
        RunCommand(conn, "CREATE TEMP TABLE judged_run ON COMMIT DROP AS SELECT * FROM judged_run",
                   error);
    Json view = error->empty() ? Yields(conn, error) : Json(nullptr);
    std::string ended;
    RunCommand(conn, error->empty() ? "COMMIT" : "ROLLBACK", &ended);
    if (error->empty() && !ended.empty())
        *error = ended;
    return error->empty() ? view : Json(nullptr);
}

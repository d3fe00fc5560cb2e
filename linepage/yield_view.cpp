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

} // namespace

Json YieldView(PGconn *conn, std::string *error)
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

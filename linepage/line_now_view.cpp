// SPDX-License-Identifier: GPL-3.0-or-later
// The line now: every station the line knows, from its heartbeat (written at each sync) and
// its runs. Times and silences by the database server's clock, which also stamped the
// heartbeat, so a station's wrong clock cannot hide its silence.
#include "linepage/page_views.h"
#include "linepage/pg_query.h"

using Json = nlohmann::json;

namespace {

const char *const StationsSql = R"SQL(
SELECT s.name,
       to_char(h.last_contact_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS'),
       EXTRACT(EPOCH FROM now() - h.last_contact_utc) / 60.0,
       h.backlog, h.plan_sha256, p.name, h.program,
       (SELECT COUNT(DISTINCT r.serial) FROM run r
         WHERE r.station = s.name AND r.purpose = 'production'
           AND r.start_utc >= now() - make_interval(hours => $1::int))
  FROM station s
  LEFT JOIN heartbeat h ON h.station = s.name
  LEFT JOIN plan p ON p.sha256 = h.plan_sha256
 ORDER BY s.name
)SQL";

} // namespace

Json LineNowView(PGconn *conn, int silentMinutes, std::string *error)
{
    const PgRows rows = RunQuery(conn, StationsSql, {std::to_string(ShiftHours)}, error);
    if (!error->empty())
        return nullptr;
    Json stations = Json::array();
    for (int i = 0; i < rows.size(); ++i) {
        const std::string name = rows.text(i, 0);
        const bool heard = !rows.null(i, 1);
        const double silence = heard ? rows.real(i, 2) : 0;
        Json st{{"station", name},
                {"last_contact_utc", heard ? Json(rows.text(i, 1)) : Json(nullptr)},
                {"silent_minutes", heard ? Json(silence) : Json(nullptr)},
                // Never heard from counts as silent: a station that has not synced is not well.
                {"silent", !heard || silence > silentMinutes},
                {"backlog", heard ? Json(rows.integer(i, 3)) : Json(nullptr)},
                {"plan_sha256", heard ? Json(rows.text(i, 4)) : Json(nullptr)},
                {"plan_name", rows.null(i, 5) ? Json(nullptr) : Json(rows.text(i, 5))},
                {"program", heard ? Json(rows.text(i, 6)) : Json(nullptr)},
                {"units_this_shift", rows.integer(i, 7)}};
        stations.push_back(st);
    }
    const PgRows now = RunQuery(
        conn, "SELECT to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS')", {}, error);
    if (!error->empty())
        return nullptr;
    return Json{{"stations", stations},
                {"silent_after_minutes", silentMinutes},
                {"shift_hours", ShiftHours},
                {"now_utc", now.text(0, 0)}};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// A control chart per judged number: every measurement of the judged production runs, in the
// order the runs started, the last MaxPoints of each. The limits beside each point are the
// ones its plan version judged it by, so a plan's change shows where it happened. The judged
// runs are read from table run itself: the chart needs no attempt, which judged_run spends
// most of its time counting.
#include "linepage/control_chart.h"
#include "linepage/page_views.h"
#include "linepage/pg_query.h"

using Json = nlohmann::json;

namespace {

// The most measurements a chart keeps, its newest ones. It is bound as $1 of the query and
// returned as max_points, so the page can say how far back each chart reaches.
constexpr int MaxPoints = 1000;

// The inner query numbers the rows of each (plan, step, measurement) newest first, with run_id
// breaking ties of start time, so back <= $1 keeps the newest ones. The outer ORDER BY then puts
// every series back oldest first and keeps its rows together, which is what ChartsView's grouping
// loop depends on. Only production runs judged PASS or FAIL count.
const char *const MeasurementsSql = R"SQL(
SELECT plan_name, step, name, unit, value, low, high, plan_sha256, serial, started FROM (
  SELECT j.plan_name, s.name AS step, m.name, m.unit, m.value, m.low, m.high, j.plan_sha256,
         j.serial, to_char(j.start_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD HH24:MI:SS') AS started,
         j.start_utc, j.run_id,
         ROW_NUMBER() OVER (PARTITION BY j.plan_name, s.name, m.name
                            ORDER BY j.start_utc DESC, j.run_id DESC) AS back
    FROM measurement m
    JOIN step_result s ON s.run_id = m.run_id AND s.step_index = m.step_index
    JOIN run j ON j.run_id = m.run_id
   WHERE j.purpose = 'production' AND j.verdict IN ('PASS', 'FAIL')) recent
 WHERE back <= $1
 ORDER BY plan_name, step, name, start_utc, run_id
)SQL";

// A missing limit or control value becomes JSON null, not 0, so the page can tell "no limit" from
// a limit at zero.
Json Optional(const std::optional<double> &v) { return v ? Json(*v) : Json(nullptr); }

// One chart's rows, gathered while consecutive query rows keep the same plan, step and name.
// points, serials, times and shas each get one entry per row, so index i names the same run in all
// four.
struct Series
{
    std::string plan, step, name, unit;
    std::vector<ChartPoint> points;
    Json serials = Json::array(), times = Json::array(), shas = Json::array();
};

Json ChartJson(const Series &s)
{
    // Every derived number (control limits, moving ranges, Cpk, histogram) comes from
    // SummarizeChart; this function only lays them out as JSON.
    const ChartSummary sum = SummarizeChart(s.points);
    Json values = Json::array(), lows = Json::array(), highs = Json::array();
    for (const ChartPoint &p : s.points) {
        values.push_back(p.value);
        lows.push_back(Optional(p.low));
        highs.push_back(Optional(p.high));
    }
    // Where the plan's SHA-256 changed, with the limits from there on.
    Json history = Json::array();
    // An entry for the first point and for each point whose plan hash differs from the one before
    // it. For example, hashes A A B B A give entries at 0, 2 and 4, since a return to an earlier
    // hash counts as a change too.
    for (std::size_t i = 0; i < s.points.size(); ++i)
        if (i == 0 || s.shas[i] != s.shas[i - 1])
            history.push_back(Json{{"index", i},
                                   {"plan_sha256", s.shas[i]},
                                   {"from_utc", s.times[i]},
                                   {"low", Optional(s.points[i].low)},
                                   {"high", Optional(s.points[i].high)}});
    Json histogram = Json::array();
    // Each (value, count) pair becomes a two-element array [value, count].
    for (const auto &[value, n] : sum.histogram)
        histogram.push_back(Json{value, n});
    return Json{{"plan", s.plan},
                {"step", s.step},
                {"name", s.name},
                {"unit", s.unit},
                {"values", values},
                {"low", lows},
                {"high", highs},
                {"serials", s.serials},
                {"times", s.times},
                {"moving_ranges", sum.movingRanges},
                {"baseline", sum.baseline},
                {"mean", sum.mean},
                {"mean_moving_range", sum.meanMovingRange},
                {"upper_control", Optional(sum.upperControl)},
                {"lower_control", Optional(sum.lowerControl)},
                {"upper_moving_range", Optional(sum.upperMovingRange)},
                {"beyond_control", sum.beyondControl},
                {"outside_limits", sum.outsideLimits},
                {"resolution", sum.resolution},
                {"sigma_within", sum.sigmaWithin},
                {"cpk", Optional(sum.cpk)},
                {"cpk_meaningful", sum.cpkMeaningful},
                {"histogram", histogram},
                {"limit_history", history}};
}

} // namespace

Json ChartsView(PGconn *conn, std::string *error)
{
    const PgRows rows = RunQuery(conn, MeasurementsSql, {std::to_string(MaxPoints)}, error);
    // A non-empty *error means the query failed, and the view is then null rather than an empty
    // chart list.
    if (!error->empty())
        return nullptr;
    Json charts = Json::array();
    Series s;
    for (int i = 0; i < rows.size(); ++i) {
        const std::string plan = rows.text(i, 0), step = rows.text(i, 1), name = rows.text(i, 2);
        // A new series starts when plan, step or name differs from the previous row's. The
        // finished one is flushed before the new row is added, and the i > 0 test keeps the
        // still-empty Series from being flushed at the first row.
        if (i > 0 && (plan != s.plan || step != s.step || name != s.name)) {
            charts.push_back(ChartJson(s));
            s = Series{};
        }
        s.plan = plan;
        s.step = step;
        s.name = name;
        // The unit is set from every row, so a series whose rows disagree takes its last row's
        // unit.
        s.unit = rows.text(i, 3);
        s.points.push_back(ChartPoint{rows.real(i, 4), rows.maybeReal(i, 5), rows.maybeReal(i, 6)});
        s.shas.push_back(rows.text(i, 7));
        s.serials.push_back(rows.text(i, 8));
        s.times.push_back(rows.text(i, 9));
    }
    // The last series is still open after the loop. With no rows at all, nothing is flushed and
    // charts stays an empty array.
    if (!s.points.empty())
        charts.push_back(ChartJson(s));
    return Json{{"charts", charts}, {"max_points", MaxPoints}};
}

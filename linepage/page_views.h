// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <nlohmann/json.hpp>

#include <string>

typedef struct pg_conn PGconn;

// The page's views as JSON, each read from the line database in one go (docs/line-page.md).
// Every number is counted in SQL or in control_chart.h; the page only lays them out. Each
// returns null with *error (the database's words) when its query fails: the page says so
// rather than show a view made of nothing.

// A unit's shift, for "units this shift": the last eight hours by the database's clock.
constexpr int ShiftHours = 8;

// Each station: last contact, silence in minutes, backlog, plan, program, units this shift.
// `silentMinutes`: a station quiet for longer stands out. Its yields are YieldView's by
// station, which the page puts beside them: the query runs once for both.
nlohmann::json LineNowView(PGconn *conn, int silentMinutes, std::string *error);

// The yields by day, station and plan version, and the line's total (results/yield_query.h).
nlohmann::json YieldView(PGconn *conn, std::string *error);

// The failing steps of judged production runs, most failures first, with their share.
nlohmann::json ParetoView(PGconn *conn, std::string *error);
// The runs in which the step failed, newest first (at most 500).
nlohmann::json FailedRunsView(PGconn *conn, const std::string &step, std::string *error);

// One chart per judged number (plan, step, measurement) over the last production runs.
nlohmann::json ChartsView(PGconn *conn, std::string *error);

// Every run of the serial at every station with its steps, and its repairs.
nlohmann::json UnitView(PGconn *conn, const std::string &serial, std::string *error);

// The page's words in the program's language (Tr), keyed by their English.
nlohmann::json PageWords();

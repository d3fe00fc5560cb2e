// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/yield_json.h"

using Json = nlohmann::json;

namespace {

// Null rather than a number when nothing was counted: 45 passed of 50 gives 90.0, and anything of
// 0 gives null.
Json Percent(long long part, long long whole)
{
    return whole > 0 ? Json(100.0 * double(part) / double(whole)) : Json(nullptr);
}

} // namespace

Json YieldJson(const PgRows &rows, int row)
{
    // Columns 3 to 6 hold the counts the yields are made from; first-pass yield divides by first
    // runs, and final yield divides by units.
    const long long firstRuns = rows.integer(row, 3), firstPassed = rows.integer(row, 4);
    const long long units = rows.integer(row, 5), finalPassed = rows.integer(row, 6);
    return Json{{"group", rows.text(row, 0)},
                {"runs", rows.integer(row, 1)},
                {"retests", rows.integer(row, 2)},
                {"first_runs", firstRuns},
                {"first_passed", firstPassed},
                {"units", units},
                {"final_passed", finalPassed},
                {"first_pass_yield", Percent(firstPassed, firstRuns)},
                {"final_yield", Percent(finalPassed, units)}};
}

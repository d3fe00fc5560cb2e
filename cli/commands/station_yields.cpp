// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/station_yields.h"

#include "cli/commands/shared.h"
#include "cli/commands/text_width.h"
#include "cli/i18n.h"
#include "report/csv_text.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

// Links one grouping to its id for machine output and its title for the table; the Groupings array
// sets the order in which sections are queried and printed.
struct Grouping
{
    YieldGroup group;
    const char *id;    // in CSV and JSON Lines
    const char *title; // for people
};

// N_ only marks the titles for translation; they are translated with _() when PrintTable is
// called.
const Grouping Groupings[] = {
    {YieldGroup::Day, "day", N_("By day (UTC):")},
    {YieldGroup::Station, "station", N_("By station:")},
    {YieldGroup::Plan, "plan", N_("By plan version (its SHA-256's start):")},
};

std::string Percent(long long part, long long whole)
{
    char buf[32];
    // One decimal, e.g. 8 of 10 gives "80.0"; callers pass it only a positive whole, since zero
    // would divide by zero.
    std::snprintf(buf, sizeof buf, "%.1f", 100.0 * double(part) / double(whole));
    return buf;
}

std::string Padded(const std::string &text, std::size_t width)
{
    // TextWidth rather than size(), so translated headers with multi-byte characters are padded by
    // the columns they take and not by their bytes.
    const std::size_t w = TextWidth(text);
    return text + std::string(width > w ? width - w : 0, ' ');
}

// Numbers and yields line up on their right, as numbers do in a table.
std::string RightAligned(const std::string &text, std::size_t width)
{
    const std::size_t w = TextWidth(text);
    // A text already at or over the width gets no padding instead of an underflowing count.
    return std::string(width > w ? width - w : 0, ' ') + text;
}

void PrintTable(const char *title, const std::vector<YieldRow> &rows, bool shortPlans)
{
    std::vector<std::vector<std::string>> cells;
    // The header row comes first; its cell count sets how many widths there are.
    cells.push_back({"", _("runs"), _("retests"), _("first-pass yield"), _("final yield")});
    for (const YieldRow &r : rows)
        // A plan's SHA-256 by its first 12 digits, as git shortens its own: enough to tell
        // a line's plans apart, and the table stays on a terminal's width.
        cells.push_back({shortPlans ? r.group.substr(0, 12) : r.group, std::to_string(r.runs),
                         std::to_string(r.retests),
                         YieldText(r.firstPassed, r.firstRuns), YieldText(r.finalPassed, r.units)});
    // Widths are measured over the header and data rows together, so each column is as wide as its
    // widest cell.
    std::vector<std::size_t> widths(cells.front().size(), 0);
    for (const auto &row : cells)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], TextWidth(row[i]));
    std::printf("%s\n", title);
    for (const auto &row : cells) {
        std::string line = "  ";
        for (std::size_t i = 0; i < row.size(); ++i)
            line += (i == 0 ? Padded(row[i], widths[i]) : RightAligned(row[i], widths[i])) +
                    (i + 1 < row.size() ? "  " : "");
        // No printed line ends in spaces.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::printf("%s\n", line.c_str());
    }
}

using Json = nlohmann::ordered_json;

Json YieldJson(const char *by, const YieldRow &r)
{
    // A group with nothing to divide gets JSON null instead of a percentage.
    auto ratio = [](long long part, long long whole) {
        return whole > 0 ? Json(100.0 * double(part) / double(whole)) : Json(nullptr);
    };
    // ordered_json keeps insertion order, so every line lists its fields in this order, the same
    // as the CSV columns.
    return Json{{"record", "yield_by"},
                {"by", by},
                {"group", r.group},
                {"runs", r.runs},
                {"retests", r.retests},
                {"first_runs", r.firstRuns},
                {"first_passed", r.firstPassed},
                {"first_pass_yield_percent", ratio(r.firstPassed, r.firstRuns)},
                {"units", r.units},
                {"final_passed", r.finalPassed},
                {"final_yield_percent", ratio(r.finalPassed, r.units)}};
}

std::string CsvLine(const char *by, const YieldRow &r)
{
    auto ratio = [](long long part, long long whole) {
        // An empty field when there is nothing to divide, so the column holds a number or nothing.
        return whole > 0 ? Percent(part, whole) : std::string();
    };
    // The field order must match the header printed in PrintStationYields; only the group goes
    // through CsvField, as the other fields are digits or the fixed ids.
    return std::string(by) + "," + CsvField(r.group) + "," + std::to_string(r.runs) + "," +
           std::to_string(r.retests) + "," + std::to_string(r.firstRuns) + "," +
           std::to_string(r.firstPassed) + "," + ratio(r.firstPassed, r.firstRuns) + "," +
           std::to_string(r.units) + "," + std::to_string(r.finalPassed) + "," +
           ratio(r.finalPassed, r.units) + "\n";
}

} // namespace

std::string YieldText(long long part, long long whole)
{
    // A whole of zero or below stops the division in Percent before it happens.
    if (whole <= 0)
        return "-";
    return Percent(part, whole) + " % (" + std::to_string(part) + "/" + std::to_string(whole) + ")";
}

bool PrintStationYields(StationDb &db, const std::string &day, OutputFormat format)
{
    std::string why;
    // The total and each grouping share one why, checked once after all the queries, so nothing is
    // printed before every query has run.
    const YieldRow total = db.YieldTotal(day, &why);
    std::vector<std::pair<const Grouping *, std::vector<YieldRow>>> groups;
    for (const Grouping &g : Groupings)
        groups.emplace_back(&g, db.Yields(g.group, day, &why));
    if (!why.empty()) {
        Message("tuner-cli: report: " + why);
        return false;
    }
    switch (format) {
    case OutputFormat::Table:
        std::printf(_("Station database: %s\n"), db.path().c_str());
        std::printf(_("Production runs judged: %lld, of them retests: %lld\n"), total.runs,
                    total.retests);
        std::printf(_("First-pass yield: %s\n"),
                    YieldText(total.firstPassed, total.firstRuns).c_str());
        std::printf(_("Final yield: %s\n"), YieldText(total.finalPassed, total.units).c_str());
        for (const auto &[g, rows] : groups)
            if (!rows.empty())
                PrintTable(_(g->title), rows, g->group == YieldGroup::Plan);
        break;
    case OutputFormat::Csv:
        // The header's column order is the order CsvLine writes.
        std::printf("by,group,runs,retests,first_runs,first_passed,first_pass_yield_percent,"
                    "units,final_passed,final_yield_percent\n");
        std::printf("%s", CsvLine("total", total).c_str());
        for (const auto &[g, rows] : groups)
            for (const YieldRow &r : rows)
                std::printf("%s", CsvLine(g->id, r).c_str());
        break;
    case OutputFormat::JsonLines:
        std::printf("%s\n", YieldJson("total", total).dump().c_str());
        for (const auto &[g, rows] : groups)
            for (const YieldRow &r : rows)
                std::printf("%s\n", YieldJson(g->id, r)
                                        .dump(-1, ' ', false, Json::error_handler_t::replace)
                                        .c_str());
        break;
    }
    return true;
}

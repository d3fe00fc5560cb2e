// SPDX-License-Identifier: GPL-3.0-or-later
// report: the station's yields from its database (first-pass and final, with the retests,
// docs/line-database.md) and, given a report folder, from its day logs (docs/test-reports.md):
// units tested, passed, failed, the yield and the steps that failed most. For people by
// default, whatever standard output is; --format csv or jsonl for scripts. Opens no device.
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/commands/station_records.h"
#include "cli/commands/station_yields.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "report/csv_text.h"
#include "report/day_log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <sys/stat.h>

namespace {

std::string Percent(const YieldSummary &y)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", 100.0 * y.passed / y.tested);
    return buf;
}

void PrintForPeople(const YieldSummary &y)
{
    std::printf(_("Day logs read: %zu\n"), y.files.size());
    std::printf(_("Units tested: %d\n"), y.tested);
    std::printf(_("Passed: %d\n"), y.passed);
    std::printf(_("Failed: %d\n"), y.failed);
    std::printf(_("Yield: %s %%\n"), Percent(y).c_str());
    if (y.failingSteps.empty())
        return;
    std::printf("%s\n", _("Failing steps, most failures first:"));
    for (const YieldSummary::FailingStep &s : y.failingSteps)
        std::printf("%6d  %s\n", s.failures, s.name.c_str());
}

// The totals as "# key: value" lines before the header, as a sweep's run details are written:
// pandas (comment='#') and R (comment.char='#') read the table under them.
void PrintCsv(const YieldSummary &y)
{
    std::printf("# day_logs: %zu\n# tested: %d\n# passed: %d\n# failed: %d\n# yield_percent: %s\n",
                y.files.size(), y.tested, y.passed, y.failed, Percent(y).c_str());
    std::printf("rank,step,failures\n");
    for (std::size_t i = 0; i < y.failingSteps.size(); ++i)
        std::printf("%zu,%s,%d\n", i + 1, CsvField(y.failingSteps[i].name).c_str(),
                    y.failingSteps[i].failures);
}

void PrintJsonLines(const YieldSummary &y, const std::string &day)
{
    using Json = nlohmann::ordered_json;
    const auto line = [](const Json &j) {
        std::printf("%s\n", j.dump(-1, ' ', false, Json::error_handler_t::replace).c_str());
    };
    line(Json{{"record", "yield"},
              {"day", day.empty() ? Json(nullptr) : Json(day)},
              {"day_logs", y.files.size()},
              {"tested", y.tested},
              {"passed", y.passed},
              {"failed", y.failed},
              {"yield_percent", 100.0 * y.passed / y.tested}});
    for (std::size_t i = 0; i < y.failingSteps.size(); ++i)
        line(Json{{"record", "failing_step"},
                  {"rank", i + 1},
                  {"step", y.failingSteps[i].name},
                  {"failures", y.failingSteps[i].failures}});
}

} // namespace

namespace {

// The day logs' part; ExitOk, or why not.
int DayLogReport(const CliOptions &o, OutputFormat format)
{
    const std::string &folder = o.args.front();
    const YieldSummary y = ReadYield(folder, o.day);
    // Lines that could not be read are named, and the yield is of the others: a damaged log
    // must not pass for a good day, so the exit status says it too.
    for (const std::string &problem : y.problems)
        Message("tuner-cli: report: " + problem);
    if (y.files.empty() && !y.problems.empty())
        return ExitUsageOrDevice; // the folder itself could not be read, and was named so
    if (y.files.empty() || y.tested == 0) {
        if (y.files.empty() && o.day.empty())
            Message(Format(_("tuner-cli: report: no day logs (day-YYYY-MM-DD.csv) in %s: no "
                             "yield to give."),
                           folder.c_str()));
        else if (y.files.empty())
            Message(Format(_("tuner-cli: report: no day log of %s in %s: no yield to give."),
                           o.day.c_str(), folder.c_str()));
        else
            Message(Format(_("tuner-cli: report: the day logs in %s hold no judged unit: no "
                             "yield to give."),
                           folder.c_str()));
        return ExitUsageOrDevice;
    }
    switch (format) {
    case OutputFormat::Csv:
        PrintCsv(y);
        break;
    case OutputFormat::JsonLines:
        PrintJsonLines(y, o.day);
        break;
    case OutputFormat::Table:
        PrintForPeople(y);
        break;
    }
    return y.problems.empty() ? ExitOk : ExitUsageOrDevice;
}

bool FileExists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

} // namespace

int RunReport(const CliOptions &o)
{
    const OutputFormat format = o.format.value_or(OutputFormat::Table);
    const bool folderGiven = !o.args.empty();
    int exitCode = ExitOk;
    if (folderGiven)
        exitCode = DayLogReport(o, format);
    // The database is read, never made, by a report: with a folder and no database (a station
    // from before it had one) the day logs are the report. CSV holds one table: the day logs'
    // when a folder is given.
    const std::string path = StationDbPath(o);
    if (!FileExists(path)) {
        if (!folderGiven) {
            Message(Format(_("tuner-cli: report: no station database at %s: no yield to give "
                             "(tuner-cli test keeps one; --station-db names another)."),
                           path.c_str()));
            return ExitUsageOrDevice;
        }
    } else if (!folderGiven || format != OutputFormat::Csv) {
        if (folderGiven && format == OutputFormat::Table)
            std::printf("\n");
        const std::unique_ptr<StationDb> db = OpenStationDb(o, "report");
        if (!db || !PrintStationYields(*db, o.day, format))
            exitCode = ExitUsageOrDevice;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        Message(_("tuner-cli: report: standard output could not be written."));
        return ExitUsageOrDevice;
    }
    return exitCode;
}

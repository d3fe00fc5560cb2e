// SPDX-License-Identifier: GPL-3.0-or-later
// test: a production test plan run on one unit, each step judged as it ends, the unit's
// verdict at the end and, with --report, its files (docs/test-runner.md). The plan, the serial
// and the report folder were checked before the device opened (test_setup.h).
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/commands/station_records.h"
#include "cli/commands/test_records.h"
#include "cli/commands/test_screen.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "report/unit_reports.h"
#include "results/run_id.h"
#include "testrun/runner.h"

#include <unistd.h>

int RunTest(CommandContext &c, const TestPlan &plan)
{
    const CliOptions &o = c.options;
    const UnitIdentity unit{o.serial, o.operatorName, std::string("tuner-cli ") + TUNER_VERSION,
                            c.connection, NewRunId()};
    const bool jsonl = c.format == OutputFormat::JsonLines;
    TestScreen screen(plan, isatty(STDOUT_FILENO) == 1, c.progress);
    TestRecords records(stdout);
    RunObserver &observer = jsonl ? static_cast<RunObserver &>(records) : screen;

    const UnitResult result = RunPlan(c.bus, plan, unit, observer, SleepUntil);
    int exitCode = UnitExitCode(result);
    if (jsonl)
        records.NotRunSteps(result);
    if (jsonl && result.verdict == Verdict::Incomplete)
        Message(Format(_("tuner-cli: test: incomplete: %s"), result.stopReason.c_str()));

    // The run goes into the station's database first, then its files: an incomplete one too,
    // they say where and why it stopped. Both before the verdict is shown, so that a verdict
    // never stands on the screen for a unit whose record is missing.
    std::optional<int> attempt;
    std::string dbError;
    const bool committed = c.checked.stationDb->CommitRun(result, unit.runId, StationName(o),
                                                          o.purpose, plan.text, &attempt, &dbError);
    ReportFiles files;
    if (!o.reportFolder.empty())
        files = WriteUnitReports(o.reportFolder, result);
    const bool notSaved = !committed || !files.error.empty();
    if (!jsonl)
        screen.Finish(result, notSaved);
    if (!committed) {
        // Not in the station's database, so never in the line's: no script may take the unit
        // as done, and no yield counts it.
        Message(Format(_("tuner-cli: test: the result of %s was not saved: %s\n"
                         "Free space there, or name a database that can be written "
                         "(--station-db), and test the unit again: until then it counts as not "
                         "tested."),
                       result.serial.c_str(), dbError.c_str()));
        exitCode = ExitUsageOrDevice;
    }
    if (!files.error.empty()) {
        // The station's record of this unit is missing: no script may take it as done, and
        // the yield does not count it.
        Message(Format(_("tuner-cli: test: the result of %s was not saved in \"%s\":\n%s\n"
                         "Make the folder writable (free space in it) and test the unit again: "
                         "until then it counts as not tested."),
                       result.serial.c_str(), o.reportFolder.c_str(), files.error.c_str()));
        exitCode = ExitUsageOrDevice;
    } else if (!o.quiet && committed) {
        for (const std::string &path : files.written)
            Message(Format(_("tuner-cli: report: %s"), path.c_str()));
    }
    if (jsonl) {
        const std::string saveError =
            dbError + (!dbError.empty() && !files.error.empty() ? "\n" : "") + files.error;
        records.Unit(result, attempt, exitCode, files.written, saveError);
        if (!records.ok()) {
            Message(_("tuner-cli: test: the records could not be written to standard output"));
            exitCode = ExitUsageOrDevice;
        }
    }
    return exitCode;
}

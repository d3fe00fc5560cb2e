// SPDX-License-Identifier: GPL-3.0-or-later
// test: a production test plan run on one unit, each step judged as it ends, the unit's
// verdict at the end and, with --report, its files (docs/test-runner.md). The plan, the serial
// and the report folder were checked before the device opened (test_setup.h).
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/commands/test_records.h"
#include "cli/commands/test_screen.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "report/unit_reports.h"
#include "testrun/runner.h"

#include <unistd.h>

int RunTest(CommandContext &c, const TestPlan &plan)
{
    const CliOptions &o = c.options;
    const UnitIdentity unit{o.serial, o.operatorName, std::string("tuner-cli ") + TUNER_VERSION,
                            c.connection};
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

    // The reports of an incomplete run are written too: they say where and why it stopped.
    // They are written before the verdict is shown, so that a verdict never stands on the
    // screen for a unit whose record is missing.
    ReportFiles files;
    if (!o.reportFolder.empty())
        files = WriteUnitReports(o.reportFolder, result);
    const bool notSaved = !files.error.empty();
    if (!jsonl)
        screen.Finish(result, notSaved);
    if (notSaved) {
        // The station's record of this unit is missing: no script may take it as done, and
        // the yield does not count it.
        Message(Format(_("tuner-cli: test: the result of %s was not saved in \"%s\":\n%s\n"
                         "Make the folder writable (free space in it) and test the unit again: "
                         "until then it counts as not tested."),
                       result.serial.c_str(), o.reportFolder.c_str(), files.error.c_str()));
        exitCode = ExitUsageOrDevice;
    } else if (!o.quiet) {
        for (const std::string &path : files.written)
            Message(Format(_("tuner-cli: report: %s"), path.c_str()));
    }
    if (jsonl) {
        records.Unit(result, exitCode, files.written, files.error);
        if (!records.ok()) {
            Message(_("tuner-cli: test: the records could not be written to standard output"));
            exitCode = ExitUsageOrDevice;
        }
    }
    return exitCode;
}

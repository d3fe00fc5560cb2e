// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/test_setup.h"

#include "cli/commands/commands.h"
#include "cli/commands/station_records.h"

#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/i18n.h"
#include "testrun/plan_file.h"
#include "testrun/serial_rules.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the folder cannot take the reports; empty when it can.
std::string FolderProblem(const std::string &folder)
{
    struct stat st
    {
    };
    if (stat(folder.c_str(), &st) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(st.st_mode))
        return _("not a folder");
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return {};
}

const PlanStep *FirstPrompt(const TestPlan &plan)
{
    for (const PlanStep &step : plan.steps)
        if (const auto *w = std::get_if<WriteStep>(&step.what); w && !w->prompt.empty())
            return &step;
    return nullptr;
}

} // namespace

std::optional<TestPlan> PrepareTest(const CliOptions &o)
{
    if (o.format == OutputFormat::Csv) {
        Message(_("tuner-cli: test: a unit's result is written as lines for people (table) or "
                  "as JSON Lines (--format jsonl), not as CSV"));
        return std::nullopt;
    }
    // The plan first: its error is the one a technologist fixes, whatever else is wrong.
    PlanReading reading = ReadPlanFile(o.args.at(0));
    if (!reading.plan) {
        // As compilers write it, so that editors jump to the place.
        Message(reading.error.Text());
        Message(_("tuner-cli: test: the plan has an error; nothing was tested."));
        return std::nullopt;
    }
    TestPlan &plan = *reading.plan;
    if (o.serial.empty()) {
        Message(_("tuner-cli: test: the unit's serial number is needed: --serial TEXT"));
        return std::nullopt;
    }
    if (const std::string why = CheckSerial(plan, o.serial); !why.empty()) {
        Message(Format(_("tuner-cli: test: %s. Nothing was tested."), why.c_str()));
        return std::nullopt;
    }
    // The name goes into the same files and lines as the serial, with the same rules.
    if (const std::string why = CheckOperatorName(o.operatorName); !why.empty()) {
        Message(Format(_("tuner-cli: test: %s. Nothing was tested."), why.c_str()));
        return std::nullopt;
    }
    if (!o.reportFolder.empty())
        if (const std::string why = FolderProblem(o.reportFolder); !why.empty()) {
            Message(Format(_("tuner-cli: test: the report folder \"%s\" cannot be written: %s. "
                             "Nothing was tested."),
                           o.reportFolder.c_str(), why.c_str()));
            return std::nullopt;
        }
    // A prompt is answered with a key at a terminal. Without one (a script, a pipe) nobody
    // would answer: refused now rather than stopped halfway through a unit.
    if (const PlanStep *step = FirstPrompt(plan); step && isatty(STDIN_FILENO) != 1) {
        Message(Format(_("tuner-cli: test: the step \"%s\" asks the operator, and standard input "
                         "is not a terminal: run this plan at a terminal. Nothing was tested."),
                       step->name.c_str()));
        return std::nullopt;
    }
    return std::move(plan);
}

bool CheckTest(const CliOptions &o, CheckedArguments &checked)
{
    checked.plan = PrepareTest(o);
    if (!checked.plan)
        return false;
    checked.stationDb = OpenStationDb(o, "test");
    if (!checked.stationDb) {
        Message(_("tuner-cli: test: nothing was tested: its result could not be kept."));
        return false;
    }
    return true;
}

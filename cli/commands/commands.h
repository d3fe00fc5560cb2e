// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/options/cli_options.h"
#include "cli/output/record_writer.h"
#include "testrun/plan.h"

#include <memory>
#include <optional>
#include <string>

class BusMaster;
class StationDb;

// The commands of tuner-cli, one file each, and one row each in the command table
// (cli/options/option_table.h), which runs them. Each writes its records to standard output,
// its messages to standard error, and returns the exit code (cli/exit_codes.h).

// What a command's check made of its arguments before any device or file was opened.
struct CheckedArguments
{
    std::optional<TestPlan> plan; // test: read whole and checked
    // test: the station's database, opened before the device so that a unit is never tested
    // where its result could not be kept.
    std::shared_ptr<StationDb> stationDb;
};

struct CommandContext
{
    const CliOptions &options;
    OutputFormat format;
    BusMaster &bus;
    bool progress;               // standard error is a terminal: show a sweep's progress there
    std::string connection = {}; // the backend's description, for a run's details
    const CheckedArguments &checked;
};

// The checks of what each command was given, made before the device and the trace are opened:
// the one reason that applies is said on standard error; false then (exit code 1).
bool CheckWrite(const CliOptions &o, CheckedArguments &checked);
bool CheckTune(const CliOptions &o, CheckedArguments &checked);
bool CheckSweep(const CliOptions &o, CheckedArguments &checked);
bool CheckTest(const CliOptions &o, CheckedArguments &checked);

int RunDetect(CommandContext &c);
int RunStatus(CommandContext &c);
int RunWrite(CommandContext &c);
int RunTune(CommandContext &c);
int RunSweep(CommandContext &c);
int RunServe(CommandContext &c);
// The plan is read and checked before the device opens (CheckTest, cli/commands/test_setup.h).
int RunTest(CommandContext &c, const TestPlan &plan);
int RunList(const CliOptions &options, OutputFormat format);
// Draws saved sweeps again; opens no device.
int RunPlot(const CliOptions &options);
// The yield of a report folder's day logs; opens no device.
int RunReport(const CliOptions &options);
int RunRepair(const CliOptions &options);
int RunDb(const CliOptions &options);
// The line database as a web page (linepage/); opens no device. Its check refuses a password
// on the command line before anything is opened.
bool CheckLine(const CliOptions &o, CheckedArguments &checked);
int RunLine(const CliOptions &options);

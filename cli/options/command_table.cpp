// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/command_table.h"

#include "cli/commands/commands.h"
#include "cli/i18n.h"

#include <algorithm>
#include <cstdint>

namespace {

using C = CommandContext;
// Used as maxArgs for a command with no upper limit. Plot's check n <= maxArgs then holds for any
// number of files, while its minArgs of 1 still demands one.
constexpr std::size_t Any = SIZE_MAX;

// Rows are positional aggregates. With ten values the last one fills runWithoutDevice and run
// stays nullptr: list, plot, report, repair, db and line. With eleven values the last one fills
// run: detect, status, write, tune, sweep, test and serve. main calls runWithoutDevice when it is
// set, before any device is opened, so each row sets one of the two. The rows are in the help's
// order, not the enum's; CommandBit takes the enum, so moving a row only changes the order in
// --help and in CliCommandNames.
const CliCommandRow Commands[] = {
    {CliCommand::List, "list", "", 0, 0, false, nullptr,
     N_("the parallel ports and I2C buses of this computer; \"?\" in the\n"
        "transfer column: the bus cannot be opened (the cause is on\n"
        "standard error)"),
     nullptr, RunList},
    {CliCommand::Detect, "detect", "", 0, 0, false, nullptr,
     N_("a status read at each of the four addresses (0x60-0x63)"), nullptr, nullptr, RunDetect},
    {CliCommand::Status, "status", "", 0, 0, false, nullptr, N_("read the status byte once"),
     nullptr, nullptr, RunStatus},
    {CliCommand::Write, "write", "AB DB1 DB2 CB BSB", 5, 5, true,
     N_("write: five bytes are needed: AB DB1 DB2 CB BSB"),
     N_("write five bytes as they are (decimal, $FF or 0xFF); without\n"
        "them, --divider N ...: the bytes made from the fields, as on the\n"
        "\"Main\" page"),
     CheckWrite, nullptr, RunWrite},
    {CliCommand::Tune, "tune", "KHZ", 1, 1, false,
     N_("tune: one receiving frequency is needed, kHz"),
     N_("tune to a receiving frequency (kHz), as the \"Radio receiver\"\n"
        "page does, and wait for the PLL to lock"),
     CheckTune, nullptr, RunTune},
    {CliCommand::Sweep, "sweep", "FROM TO STEP", 3, 3, false,
     N_("sweep: the first and last frequencies and the step are needed, kHz: FROM TO STEP"),
     N_("sweep: tune to each frequency from FROM to TO in steps of STEP\n"
        "(kHz, a multiple of 50) and wait for the lock at each"),
     CheckSweep, nullptr, RunSweep},
    {CliCommand::Test, "test", "PLAN --serial SN", 1, 1, false,
     N_("test: one plan file is needed (docs/test-plans.md)"),
     N_("run a production test plan on one unit: each step judged\n"
        "against its limits, then PASS or FAIL (docs/test-runner.md)"),
     CheckTest, nullptr, [](C &c) { return RunTest(c, *c.checked.plan); }},
    {CliCommand::Serve, "serve", "", 0, 0, false, nullptr,
     N_("a SCPI instrument over TCP (PyVISA): holds the connection and\n"
        "answers one client at a time (docs/scpi.md)"),
     nullptr, nullptr, RunServe},
    {CliCommand::Plot, "plot", "FILE... -o PICTURE", 1, Any, false,
     N_("plot: give the files of saved sweeps (CSV or JSON Lines)"),
     N_("draw saved sweeps (tuner-cli's CSV or JSON Lines) again; several\n"
        "on one picture, to compare them"),
     nullptr, [](const CliOptions &o, OutputFormat) { return RunPlot(o); }},
    {CliCommand::Report, "report", "[DIR]", 0, 1, false,
     N_("report: at most one report folder: report [DIR]"),
     N_("the station's yields from its database: first-pass and final,\n"
        "with retests, by day, station and plan version; with DIR also\n"
        "the day logs there: units tested, passed, failed, the steps that\n"
        "failed most"),
     nullptr, [](const CliOptions &o, OutputFormat) { return RunReport(o); }},
    {CliCommand::Repair, "repair", "SERIAL --technician NAME --code CODE", 1, 1, false,
     N_("repair: one serial number is needed"),
     N_("record a repair of a unit in the station's database: its next\n"
        "test is attempt 1 again"),
     nullptr, [](const CliOptions &o, OutputFormat) { return RunRepair(o); }},
    {CliCommand::Db, "db", "sync|status", 1, 1, false,
     N_("db: say what to do: db sync or db status"),
     N_("db sync --line CONNINFO: send the station's runs and repairs to\n"
        "the line database (PostgreSQL), once or --every SECONDS; db\n"
        "status: what waits to be sent, and what the line refused"),
     nullptr, [](const CliOptions &o, OutputFormat) { return RunDb(o); }},
    {CliCommand::Line, "line", "serve|export DIR", 1, 2, false,
     N_("line: say what to do with the line database: line serve, or line export DIR"),
     N_("the line database (--line) as a read-only web page: line serve\n"
        "serves it on 127.0.0.1:8080, line export DIR writes it as files\n"
        "for a shared drive (docs/line-page.md)"),
     CheckLine, [](const CliOptions &o, OutputFormat) { return RunLine(o); }},
};

} // namespace

// Hands out the whole array in row order, which is the order --help lists the commands in.
std::span<const CliCommandRow> CliCommands() { return Commands; }

const CliCommandRow *CliCommandByName(std::string_view name)
{
    // A linear search for the first row whose name equals name exactly. ParseCliCommandLine
    // refuses any command this returns nullptr for, so main dereferences the result for a parsed
    // line without testing it.
    const auto row = std::find_if(std::begin(Commands), std::end(Commands),
                                  [name](const CliCommandRow &r) { return r.name == name; });
    return row == std::end(Commands) ? nullptr : row;
}

std::string CliCommandNames()
{
    // The names are joined with ", " in row order, and the first has no separator. The result
    // reads "list, detect, status, ..." and appears in the parser's messages for a missing or
    // unknown command.
    std::string names;
    for (const CliCommandRow &c : Commands)
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

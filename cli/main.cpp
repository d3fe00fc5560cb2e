// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-cli: the chip's logic from scripts. Shares the chip rules, the buses and the simulated
// selector with tuner-panel (through backend/), and speaks as i2c-tools do: data on standard
// output, messages on standard error, exit codes in cli/exit_codes.h; in the user's language
// (cli/i18n.h).
#include "backend/backend.h"
#include "backend/logged_bus_master.h"
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "cli/options/cli_options.h"
#include "cli/options/command_table.h"
#include "cli/options/help_text.h"
#include "cli/transaction_log.h"
#include "report/file_size_signal.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[])
{
    SetUpTranslation();
    CatchInterrupts();
    IgnoreFileSizeSignal(); // a write past ulimit -f fails with EFBIG and is said
    const ParsedCommandLine parsed =
        ParseCliCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const CliOptions &o = parsed.options;
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tuner-cli: %s\n%s\n", parsed.error.c_str(),
                     _("Help: tuner-cli --help"));
        return ExitUsageOrDevice;
    }
    if (o.help) {
        std::fputs(CliHelpText().c_str(), stdout);
        return ExitOk;
    }
    if (o.version) {
        std::printf("tuner-cli %s\n", TUNER_VERSION);
        return ExitOk;
    }
    // test writes lines for people unless asked for JSON Lines (test_setup.h refuses CSV).
    const OutputFormat format = o.format.value_or(
        isatty(STDOUT_FILENO) || o.command == "test" ? OutputFormat::Table : OutputFormat::Csv);
    // What the command was given is checked before anything is opened: a usage error leaves
    // no trace file behind, empties none, and is said for the one reason that applies.
    const CliCommandRow &command = *CliCommandByName(o.command);
    CheckedArguments checked;
    if (command.check && !command.check(o, checked))
        return ExitUsageOrDevice;
    if (command.runWithoutDevice)
        return command.runWithoutDevice(o, format);

    const auto backend = OpenBackend(o.backend);
    if (!o.quiet)
        std::fprintf(stderr, "tuner-cli: %s %s\n", _("connection:"),
                     backend->description().c_str());
    if (ReportFault(backend->master(), _("The command was not carried out.")))
        return ExitUsageOrDevice; // the device or the trace file cannot be opened

    // -v: every transaction on standard error as it ends, in the manner of i2ctransfer -v.
    std::unique_ptr<LoggedBusMaster> logged;
    if (o.verbose) {
        std::atexit(EndTransactionRepeats);
        logged = std::make_unique<LoggedBusMaster>(backend->master(), LogTransaction);
    }
    BusMaster &bus = logged ? *logged : backend->master();

    CommandContext c{
        o, format, bus, !o.quiet && isatty(STDERR_FILENO) == 1, backend->description(), checked};
    return command.run(c);
}

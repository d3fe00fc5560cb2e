// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-cli: the chip's logic from scripts. Shares the chip rules, the buses and the simulated
// selector with tuner-panel (through backend/), and speaks as i2c-tools do: data on standard
// output, messages on standard error, exit codes in cli/exit_codes.h.
#include "backend/backend.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/options/cli_options.h"
#include "cli/options/help_text.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char *argv[])
{
    CatchInterrupts();
    const ParsedCommandLine parsed =
        ParseCliCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    const CliOptions &o = parsed.options;
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "tuner-cli: %s\nСправка: tuner-cli --help\n", parsed.error.c_str());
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
    const OutputFormat format =
        o.format.value_or(isatty(STDOUT_FILENO) ? OutputFormat::Table : OutputFormat::Csv);
    if (o.command == "list")
        return RunList(o, format);
    if (o.command == "plot")
        return RunPlot(o);

    const auto backend = OpenBackend(o.backend);
    std::fprintf(stderr, "tuner-cli: подключение: %s\n", backend->description().c_str());
    if (ReportFault(backend->master(), "Команда не выполнена."))
        return ExitUsageOrDevice; // the device or the trace file cannot be opened

    CommandContext c{o, format, backend->master(), isatty(STDERR_FILENO) == 1,
                     backend->description()};
    if (o.command == "detect")
        return RunDetect(c);
    if (o.command == "status")
        return RunStatus(c);
    if (o.command == "write")
        return RunWrite(c);
    if (o.command == "tune")
        return RunTune(c);
    return RunSweep(c);
}

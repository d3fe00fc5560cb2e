// SPDX-License-Identifier: GPL-3.0-or-later
// plot: saved sweeps (CSV or JSON Lines, as tuner-cli writes them) drawn again, several on one
// picture to compare selectors, or one selector before and after a repair. Opens no device.
#include "cli/commands/commands.h"
#include "cli/commands/run_plot.h"
#include "cli/commands/saved_run.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"

int RunPlot(const CliOptions &options)
{
    if (const std::string problem = PlotNameProblem(options.output); !problem.empty()) {
        Message("tuner-cli: plot: " + problem);
        return ExitUsageOrDevice;
    }
    // Every file is read before anything is drawn: a picture missing one run would pass for
    // a comparison of the others.
    std::vector<RunToPlot> runs;
    for (const std::string &path : options.args) {
        std::string error;
        if (!ReadSavedRuns(path, &runs, &error)) {
            Message("tuner-cli: plot: " + error + " " + _("The picture is not drawn."));
            return ExitUsageOrDevice;
        }
    }
    std::string error;
    if (!WriteRunsPlot(options.output, runs, &error)) {
        Message("tuner-cli: " + error);
        return ExitUsageOrDevice;
    }
    return ExitOk;
}

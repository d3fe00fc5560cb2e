// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/sweep_plot.h"
#include "testrun/unit_result.h"

#include <vector>

// The sweep picture of a unit's report page: every sweep step that measured points, one run of
// the plot each (its colour, its name in the legend), in the program's language.

// The runs, in the plan's order; empty when no sweep step measured anything.
std::vector<PlotRun> SweepRuns(const UnitResult &result);
// The plot's words through Tr (text/words.h).
PlotLabels SweepLabels();

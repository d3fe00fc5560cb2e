// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/sweep_plot.h"
#include "tuner/lock_wait.h"
#include "tuner/tune.h"

#include <map>
#include <string>
#include <vector>

// The pictures of sweeps tuner-cli draws, from a sweep as it runs (sweep --plot) or from saved
// runs (plot): the same picture either way, in tuner-cli's words.

// A run to draw: its name in the legend, its details as their comment lines write them
// (cli/output/run_details.h; keys missing from an older file are left out), its points.
struct RunToPlot
{
    std::string name;
    std::map<std::string, std::string> details;
    std::vector<PlotPoint> points;
};

// A point of the picture, from a tune and its wait: at the receiver and oscillator frequencies
// the divider really gives.
PlotPoint PlotPointOf(const TunePlan &plan, std::int32_t ifKHz, const LockResult &result);

// Writes the picture of the runs into path (.png, .svg or .pdf), under `title` or, when it is
// empty, one made from the runs' details. False and, when error is given, a message naming the
// file, the cause and what to do.
bool WriteRunsPlot(const std::string &path, const std::vector<RunToPlot> &runs, std::string *error,
                   const std::string &title = {});
// Whether WriteRunsPlot could write path; checked before a sweep sends anything. Leaves no
// file behind; false and the message as WriteRunsPlot words it.
bool CheckRunsPlotPath(const std::string &path, std::string *error);

// "\"sweep.gif\": the extension \".gif\" is not supported. Give …": a name the plot cannot be
// written to, said before anything is measured or read; empty when the name is good.
std::string PlotNameProblem(const std::string &path);

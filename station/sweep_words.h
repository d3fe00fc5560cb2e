// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/sweep_plot.h"

#include <string>

// The sweep picture's words in the window's Russian (plot/ has none of its own). `title` heads
// the picture; `emptyNote` says why there are no points yet.
PlotLabels StationPlotLabels(const std::string &title, const std::string &emptyNote);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commands/run_plot.h"

#include <string>
#include <vector>

// A sweep saved as tuner-cli writes it, CSV or JSON Lines (told apart by the first character),
// read back with its details, as one run appended to runs. A unit's test report (JSON Lines
// from `test --report`) gives a run per sweep step, its tune steps left out; one with no
// measured sweep step is refused with the reason. Not tuner-cli's sweep records, a value that
// is not one, a file that cannot be read: false, and a message naming the file and the line.
bool ReadSavedRuns(const std::string &path, std::vector<RunToPlot> *runs, std::string *error);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commands/run_plot.h"

#include <string>

// A sweep saved as tuner-cli writes it, CSV or JSON Lines (told apart by the first character),
// read back with its details. Not tuner-cli's sweep records, a value that is not one, a file
// that cannot be read: false, and a message naming the file and the line.
bool ReadSavedRun(const std::string &path, RunToPlot *run, std::string *error);

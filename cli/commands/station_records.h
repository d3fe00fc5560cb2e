// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/options/cli_options.h"
#include "results/station_db.h"

#include <memory>
#include <string>

// The station's database as tuner-cli's commands open it: the file --station-db names, or the
// default one; the station's name from --station or the computer's. A file that cannot be
// opened is said on standard error, with the command's name; nullptr then.
std::string StationDbPath(const CliOptions &o);
std::string StationName(const CliOptions &o);
std::unique_ptr<StationDb> OpenStationDb(const CliOptions &o, const char *command);

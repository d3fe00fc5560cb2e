// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/output/record_writer.h"
#include "results/station_db.h"

#include <string>

// The yields of the station's database as `report` prints them: first-pass and final, with the
// retests, in total and by day, station and plan version (results/yield_query.h). For people,
// CSV or JSON Lines. False, said on standard error, when the database could not be read.
bool PrintStationYields(StationDb &db, const std::string &day, OutputFormat format);

// "80.0 % (8/10)"; "-" when there is nothing to divide.
std::string YieldText(long long part, long long whole);

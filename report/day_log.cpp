// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the day log lands.
#include "report/day_log.h"

std::string DayLogPath(const std::string &folder, const UnitResult &) { return folder; }
bool AppendDayLog(const std::string &, const UnitResult &, std::string *) { return false; }
YieldSummary ReadYield(const std::string &, const std::string &) { return {}; }

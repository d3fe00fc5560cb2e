// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the report writers land.
#include "report/unit_reports.h"

ReportFiles WriteUnitReports(const std::string &, const UnitResult &) { return {{}, "not implemented"}; }
std::string UnitJsonLines(const UnitResult &) { return {}; }
std::string UnitJUnitXml(const UnitResult &) { return {}; }
bool WriteUnitPdf(const std::string &, const UnitResult &, std::string *) { return false; }
std::string ReportStem(const UnitResult &r) { return r.serial; }

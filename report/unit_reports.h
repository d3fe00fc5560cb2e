// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <string>
#include <vector>

// The files a test station keeps for every unit, in one report folder (docs/test-reports.md):
//   <stem>.jsonl  the run as JSON Lines: a "run" record, a "step" record per step (value, limit,
//                 verdict, times), a "point" record per measured point, an "end" record
//   <stem>.xml    JUnit XML: one testsuite for the unit, one testcase per step, a <failure> with
//                 its message for a failed step, <skipped> for a step not judged
//   <stem>.pdf    one printable A4 page: serial, operator, date, plan and checksum, program,
//                 connection, the step table with verdicts, the sweep picture
//   day-YYYY-MM-DD.csv  one summary line per unit appended (the station's shift in one file)
// <stem> is "<serial>_<UTC start, YYYYMMDDTHHMMSSZ>", the serial reduced to file-name-safe
// characters, so repeated tests of one unit never overwrite each other.

struct ReportFiles
{
    std::vector<std::string> written; // the paths written, in order
    std::string error; // empty when all were written; else what failed (program's language)
};

// Writes all four; a file that fails is removed rather than left half-written, and the others
// are still tried. The day log line is appended only for a PASS or FAIL unit whose three files were
// all written: an incomplete run leaves its own three files but counts in no yield.
ReportFiles WriteUnitReports(const std::string &folder, const UnitResult &result);

// The pieces, for tests and for the programs that want only one: the JSON Lines
// (report/unit_jsonl.h), the JUnit XML (report/unit_junit.h), the page (report/unit_page.h),
// written alone, and the files' common name.
bool WriteUnitPdf(const std::string &path, const UnitResult &result, std::string *error);
std::string ReportStem(const UnitResult &result);

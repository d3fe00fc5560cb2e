// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/output/record_writer.h"

#include <cstdio>
#include <string>
#include <vector>

// What a reader of a run's records needs to trust or repeat it (the program, the connection,
// the settings, the times), written with the records themselves:
//   jsonl  - a line {"record":"run",...} before the first record and {"record":"end",...}
//            after the last; the records between carry "record":"point"
//   csv    - "# key: value" lines before the header and after the last record: pandas
//            (comment='#'), R (comment.char='#'), numpy and gnuplot skip them, Python's csv
//            after the lines starting with '#' are filtered out
//   table  - the pairs that have a value, several to a "# " line, before the header and after
//            the table
// A value is written as in the records (bytes "0xC2", booleans 1/0 in CSV and tables, true/false
// in JSON); a value that does not exist is empty, or null in JSON.

struct RunField
{
    std::string key; // a plain English identifier, as the record columns are
    Value value;
};
using RunFields = std::vector<RunField>;

// Before the first record of the run.
void WriteRunStart(std::FILE *out, OutputFormat format, const RunFields &fields);
// After its last record: the end time and how it ended.
void WriteRunEnd(std::FILE *out, OutputFormat format, const RunFields &fields);

// A value as a comment line shows it: the text without quotes, booleans 1/0, empty for none;
// line breaks become blanks so that the comment stays one line.
std::string RunFieldText(const Value &value);

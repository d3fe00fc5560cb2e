// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

// CSV as RFC 4180 quotes it: a field with a comma, a quote or a line break is put in quotes,
// its quotes doubled. Lines end in LF, as tuner-cli's other CSV; a reader takes CRLF too.

std::string CsvField(std::string_view text);

struct CsvRecord
{
    std::vector<std::string> fields;
    int line = 0;           // the line of the file it starts on, 1-based
    bool complete = false;  // ended by a line break, every quote closed
    bool wellQuoted = true; // no text between a closing quote and the next comma
};

// Every record of the text, the last one too when it has no line break (complete is then false).
std::vector<CsvRecord> ParseCsv(std::string_view text);
// The one record at the text's start (line 1); *length: the bytes it took, its line break too.
CsvRecord ParseCsvRecord(std::string_view text, std::size_t *length);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/csv_text.h"

// Text with no comma, quote, CR or LF is returned as it is; otherwise the whole is wrapped in
// quotes and each quote doubled, so a"b,c becomes "a""b,c".
std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Walks the text once with two flags: quoted while inside quotes, closed after a field's closing
// quote. A lone CR stays field text, and a line break inside quotes is kept in the field. Only an
// unquoted LF or CRLF ends the record; without one, complete stays false and *length is the whole
// text.
CsvRecord ParseCsvRecord(std::string_view text, std::size_t *length)
{
    CsvRecord record;
    record.line = 1;
    std::string field;
    bool quoted = false, closed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                closed = true;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens quoting only at the start of a field not yet closed; elsewhere, as in a"b,
        // it is kept as text.
        if (c == '"' && field.empty() && !closed) {
            quoted = true;
        } else if (c == ',') {
            record.fields.push_back(std::move(field));
            field.clear();
            closed = false;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            record.fields.push_back(std::move(field));
            record.complete = true;
            *length = i + (c == '\r' ? 2 : 1);
            return record;
        } else {
            // Text after a closing quote is still kept, as in "ab"c giving abc, but the record is
            // marked badly quoted.
            if (closed)
                record.wellQuoted = false;
            field += c;
        }
    }
    record.fields.push_back(std::move(field));
    *length = text.size();
    return record;
}

// Each record's line is advanced by the LFs in the bytes it took, so quoted line breaks push later
// records down. Every call consumes at least one byte, so the loop ends, and empty text gives no
// records.
std::vector<CsvRecord> ParseCsv(std::string_view text)
{
    std::vector<CsvRecord> records;
    int line = 1;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = 0;
        CsvRecord record = ParseCsvRecord(text.substr(pos), &length);
        record.line = line;
        for (std::size_t i = pos; i < pos + length; ++i)
            line += text[i] == '\n';
        records.push_back(std::move(record));
        pos += length;
    }
    return records;
}

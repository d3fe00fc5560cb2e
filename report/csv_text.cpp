// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/csv_text.h"

std::string CsvField(std::string_view text)
{
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::vector<CsvRecord> ParseCsv(std::string_view text)
{
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    bool quoted = false, closed = false, open = false;
    int line = 1;
    record.line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        open = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                closed = true;
            } else {
                line += c == '\n';
                field += c;
            }
            continue;
        }
        if (c == '"' && field.empty() && !closed) {
            quoted = true;
        } else if (c == ',') {
            record.fields.push_back(std::move(field));
            field.clear();
            closed = false;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (c == '\r')
                ++i;
            record.fields.push_back(std::move(field));
            record.complete = true;
            records.push_back(std::move(record));
            record = CsvRecord{};
            field.clear();
            closed = false;
            open = false;
            record.line = ++line;
        } else {
            if (closed)
                record.wellQuoted = false;
            field += c;
        }
    }
    if (open) {
        record.fields.push_back(std::move(field));
        record.complete = false;
        records.push_back(std::move(record));
    }
    return records;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output/run_details.h"

#include <nlohmann/json.hpp>

namespace {

// The widest a table's header line grows before the next pair starts a new one.
constexpr std::size_t TableLineChars = 100;

void WriteJson(std::FILE *out, const char *type, const RunFields &fields)
{
    std::string line = "{\"record\":\"" + std::string(type) + "\"";
    for (const RunField &f : fields)
        line += "," + nlohmann::json(f.key).dump() + ":" + f.value.AsJson();
    std::fprintf(out, "%s}\n", line.c_str());
}

// Code points, which is what a terminal's columns count for Latin and Cyrillic text.
std::size_t Width(const std::string &s)
{
    std::size_t n = 0;
    for (const char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

void WriteComments(std::FILE *out, OutputFormat format, const RunFields &fields)
{
    if (format == OutputFormat::Csv) {
        for (const RunField &f : fields) {
            const std::string text = RunFieldText(f.value);
            std::fprintf(out, "# %s:%s%s\n", f.key.c_str(), text.empty() ? "" : " ", text.c_str());
        }
        return;
    }
    // A table is read by a person at a terminal: a few lines rather than one per value, and
    // only the values there are.
    std::string line;
    for (const RunField &f : fields) {
        const std::string text = RunFieldText(f.value);
        if (text.empty())
            continue;
        const std::string pair = f.key + ": " + text;
        if (!line.empty() && Width(line) + 2 + Width(pair) > TableLineChars) {
            std::fprintf(out, "# %s\n", line.c_str());
            line.clear();
        }
        line += (line.empty() ? "" : "; ") + pair;
    }
    if (!line.empty())
        std::fprintf(out, "# %s\n", line.c_str());
}

void Write(std::FILE *out, OutputFormat format, const char *type, const RunFields &fields)
{
    if (format == OutputFormat::JsonLines)
        WriteJson(out, type, fields);
    else
        WriteComments(out, format, fields);
}

} // namespace

void WriteRunStart(std::FILE *out, OutputFormat format, const RunFields &fields)
{
    // Left for the records' writer to flush with its header, which checks it: an output that
    // cannot be written is then told with its cause before anything is sent.
    Write(out, format, "run", fields);
}

void WriteRunEnd(std::FILE *out, OutputFormat format, const RunFields &fields)
{
    Write(out, format, "end", fields);
    std::fflush(out);
}

std::string RunFieldText(const Value &value)
{
    // Value keeps its kind to itself; its JSON form tells it.
    const std::string json = value.AsJson();
    std::string text;
    if (json == "null")
        return text;
    if (json.front() == '"')
        text = nlohmann::json::parse(json).get<std::string>();
    else
        text = value.AsCsv(); // numbers as written, booleans 1/0
    for (char &c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

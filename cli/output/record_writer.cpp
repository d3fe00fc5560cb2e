// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output/record_writer.h"

#include "bus/fault_text.h"
#include "cli/i18n.h"
#include "report/csv_text.h"
#include "report/report_text.h"
#include "text/hex_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>

#include <fcntl.h>
#include <limits.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace {

// A JSON string, escaped by nlohmann-json. Bytes that are not UTF-8 (an adapter's name from
// sysfs may hold any) become U+FFFD rather than making the line invalid JSON.
std::string JsonString(const std::string &s)
{
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Display width of UTF-8 text: one column per code point (the texts here are Latin and
// Cyrillic).
int Width(const std::string &s)
{
    return static_cast<int>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

Value Value::Int(long long v)
{
    Value x;
    x.kind_ = Kind::Number;
    x.text_ = std::to_string(v);
    return x;
}

Value Value::Real(double v, int decimals)
{
    if (!std::isfinite(v))
        return Null();
    Value x;
    x.kind_ = Kind::Number;
    x.text_ = FixedPoint(v, decimals);
    return x;
}

Value Value::Text(std::string v)
{
    Value x;
    x.kind_ = Kind::Text;
    x.text_ = std::move(v);
    return x;
}

Value Value::Bool(bool v)
{
    Value x;
    x.kind_ = Kind::Bool;
    x.flag_ = v;
    return x;
}

Value Value::Null() { return Value{}; }

Value Value::Hex(std::uint8_t v) { return Text(HexByte(v)); }

std::string Value::AsTable() const
{
    switch (kind_) {
    case Kind::Bool:
        return flag_ ? "1" : "0";
    case Kind::Null:
        return "-";
    default:
        return text_;
    }
}

std::string Value::AsCsv() const
{
    switch (kind_) {
    case Kind::Bool:
        return flag_ ? "1" : "0";
    case Kind::Null:
        return "";
    case Kind::Number:
        return text_;
    case Kind::Text:
        break;
    }
    return CsvField(text_);
}

std::string Value::AsJson() const
{
    switch (kind_) {
    case Kind::Bool:
        return flag_ ? "true" : "false";
    case Kind::Null:
        return "null";
    case Kind::Number:
        // The text made with the value: nlohmann-json's shortest form would write 100.00000 as
        // 100.0, and the same column would read differently in CSV and JSON.
        return text_;
    case Kind::Text:
        break;
    }
    return JsonString(text_);
}

RecordWriter::RecordWriter(std::FILE *out, OutputFormat format, std::vector<Column> columns)
    : out_(out), format_(format), columns_(std::move(columns))
{
    for (Column &c : columns_)
        c.width = std::max(c.width, Width(c.name));
}

bool RecordWriter::Put(const std::string &line)
{
    if (error_ != 0)
        return false;
    errno = 0;
    const int fd = fileno(out_);
    // A closed or read-only descriptor (`>&-`, `<&0`): said before a line is lost to it.
    const int mode = fd < 0 ? O_WRONLY : fcntl(fd, F_GETFL);
    if (mode < 0 || (mode & O_ACCMODE) == O_RDONLY) {
        error_ = EBADF;
    } else if (std::fputs(line.c_str(), out_) < 0 || std::fflush(out_) != 0 || std::ferror(out_)) {
        error_ = errno != 0 ? errno : EIO;
    }
    if (error_ == 0) {
        if (wholeLinesEnd_ >= 0)
            wholeLinesEnd_ = ftello(out_);
        return true;
    }
    // What stdio still holds would go out at exit, after the message; a regular file keeps
    // whole lines only, so what is in it can be read as it stands.
    __fpurge(out_);
    if (wholeLinesEnd_ >= 0 && fd >= 0)
        (void)ftruncate(fd, static_cast<off_t>(wholeLinesEnd_));
    return false;
}

std::string RecordWriter::FailureText() const
{
    const std::string cause = FileWriteCause(error_, "data.csv");
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fileno(out_));
    const ssize_t n = readlink(proc.c_str(), link, sizeof link - 1);
    // A pipe or socket reads "pipe:[...]"; a terminal is standard output as the user sees it.
    if (n > 0 && link[0] == '/' && !isatty(fileno(out_)))
        return Format(_("Could not write the data to the file \"%s\": %s"),
                      ElidePath(std::string(link, static_cast<std::size_t>(n))).c_str(),
                      cause.c_str());
    return Format(_("Could not write the data to standard output: %s"), cause.c_str());
}

bool RecordWriter::Begin()
{
    if (headerWritten_)
        return error_ == 0;
    headerWritten_ = true;
    // Where the output stands before the first line: a file appended to keeps what it had.
    struct stat st
    {
    };
    if (const int fd = fileno(out_); fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        wholeLinesEnd_ = ftello(out_);
    std::string line;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (format_ == OutputFormat::Csv) {
            line += (i ? "," : "") + columns_[i].name;
        } else if (format_ == OutputFormat::Table) {
            std::string cell = columns_[i].name;
            if (i + 1 < columns_.size())
                cell.append(static_cast<std::size_t>(columns_[i].width - Width(cell) + 2), ' ');
            line += cell;
        }
    }
    return Put(format_ == OutputFormat::JsonLines ? std::string() : line + "\n");
}

bool RecordWriter::Write(const std::vector<Value> &values)
{
    if (!Begin())
        return false;
    std::string line = format_ == OutputFormat::JsonLines ? "{" : "";
    if (format_ == OutputFormat::JsonLines && !tag_.empty())
        line += "\"record\":" + JsonString(tag_) + ",";
    for (std::size_t i = 0; i < columns_.size() && i < values.size(); ++i) {
        switch (format_) {
        case OutputFormat::Csv:
            line += (i ? "," : "") + values[i].AsCsv();
            break;
        case OutputFormat::JsonLines:
            line += (i ? "," : "") + JsonString(columns_[i].name) + ":" + values[i].AsJson();
            break;
        case OutputFormat::Table: {
            std::string cell = values[i].AsTable();
            if (i + 1 < columns_.size())
                cell.append(
                    static_cast<std::size_t>(std::max(0, columns_[i].width - Width(cell)) + 2),
                    ' ');
            line += cell;
            break;
        }
        }
    }
    if (format_ == OutputFormat::JsonLines)
        line += "}";
    return Put(line + "\n");
}

std::string FixedPoint(double v, int decimals)
{
    // to_chars, unlike printf, never follows the locale: a Qt program sets the user's.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string UtcTimestamp() { return UtcIso(std::chrono::system_clock::now()); }

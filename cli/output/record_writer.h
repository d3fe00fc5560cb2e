// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Data records on standard output, one per line, in the format asked for:
//   table - aligned columns under a header line, for a person at a terminal
//   csv   - a header line, then comma-separated values (RFC 4180 quoting)
//   jsonl - one JSON object a line (JSON Lines); keys and strings escaped by nlohmann-json,
//           numbers as in CSV, with the decimals asked for
// Numbers are written the same in every locale (a point, no grouping). Every line is flushed,
// so a pipe sees each point as it is measured, and checked: after a failed write the writer
// writes nothing more, and a regular file is cut back to its last whole line.
enum class OutputFormat
{
    Table,
    Csv,
    JsonLines
};

class Value
{
public:
    static Value Int(long long v);
    static Value Real(double v, int decimals);
    static Value Text(std::string v);
    static Value Bool(bool v);
    static Value Null();
    static Value Hex(std::uint8_t v); // "0xC2"

    std::string AsTable() const;
    std::string AsCsv() const;
    std::string AsJson() const;

private:
    enum class Kind
    {
        Number,
        Text,
        Bool,
        Null
    };
    Kind kind_ = Kind::Null;
    std::string text_; // the number already formatted, or the text
    bool flag_ = false;
};

class RecordWriter
{
public:
    struct Column
    {
        std::string name;
        int width; // table only: the widest value expected (the header may be wider)
    };

    RecordWriter(std::FILE *out, OutputFormat format, std::vector<Column> columns);

    // Writes the header (none for JSON Lines) and flushes: a command calls it before its first
    // transaction, so an output that cannot be written stops it before anything is sent.
    bool Begin();
    // One record, flushed; false when it (or an earlier line) could not be written whole.
    bool Write(const std::vector<Value> &values);
    // The errno of the first failed write; 0 while every line went out.
    int error() const { return error_; }
    // "Could not write the data to the file "/data/s.csv": the disk is full. ..." (or "to
    // standard output" for a pipe or terminal), in the user's language, without a final full
    // stop.
    std::string FailureText() const;
    // JSON Lines: each record starts with "record": type, for a stream that carries records
    // of other types too (a run's details: cli/output/run_details.h).
    void TagJsonRecords(std::string type) { tag_ = std::move(type); }

private:
    bool Put(const std::string &line);

    std::FILE *out_;
    OutputFormat format_;
    std::vector<Column> columns_;
    bool headerWritten_ = false;
    int error_ = 0;
    long long wholeLinesEnd_ = -1; // file offset after the last whole line; -1: not a file
    std::string tag_;
};

// v with that many decimals and a point, whatever the locale: "100.050".
std::string FixedPoint(double v, int decimals);

// "2026-12-14T07:24:19.123Z": now, in UTC.
std::string UtcTimestamp();

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Writes the two bus lines (and any extra wires) as a VCD file that PulseView and sigrok-cli
// read: timescale 1 us, the starting levels as changes at time zero (sigrok ignores
// $dumpvars), strictly increasing timestamps, and a bare timestamp after the last change of a
// stop condition, without which the decoder never sees the stop. The file is flushed at every
// stop, so a killed program still leaves a trace readable up to its last transaction.
//
// It knows nothing of where the levels come from: a tap on the parallel port's lines feeds it
// what it samples, a bus without lines can feed it a waveform it reconstructs.
//
// A file that cannot be opened or written is a fault, reported once through TakeFault() in
// words a user can act on; whoever feeds the writer goes on working without it.
class VcdWriter
{
public:
    // Wire 0 is SCL and wire 1 SDA; further names are extra wires. comment, when not empty,
    // goes into the header's $comment.
    VcdWriter(const std::string &path, const std::string &scope, std::vector<std::string> wireNames,
              const std::vector<bool> &initialLevels, const std::string &comment = {});
    ~VcdWriter();
    VcdWriter(const VcdWriter &) = delete;
    VcdWriter &operator=(const VcdWriter &) = delete;

    static constexpr int Scl = 0;
    static constexpr int Sda = 1;

    bool IsOpen() const { return file_ != nullptr; }
    const std::string &path() const { return path_; }

    // Microseconds since the trace started, by the steady clock.
    long long Now() const;

    // A wire's new level at a time in microseconds; a time not after the last one written is
    // moved just after it, so the order of changes is kept. Unchanged levels write nothing.
    void Change(int wire, bool level, long long atMicroseconds);
    void Change(int wire, bool level) { Change(wire, level, Now()); }
    bool Level(int wire) const { return levels_[static_cast<std::size_t>(wire)]; }

    std::optional<std::string> TakeFault();

private:
    void WriteHeader(const std::string &scope, const std::string &comment);
    void WriteEndStamp();
    void Flush();
    void CheckWrite(int result);
    void Fail(bool opening, int err);

    std::string path_;
    std::vector<std::string> names_;
    std::vector<bool> levels_;
    std::optional<std::string> fault_;
    std::FILE *file_ = nullptr;
    std::chrono::steady_clock::time_point start_;
    long long last_ = 0;          // the last timestamp written, in microseconds
    bool endStampWritten_ = true; // nothing changed since the last bare timestamp
};

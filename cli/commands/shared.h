// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/options/cli_options.h"
#include "cli/output/record_writer.h"
#include "tuner/lock_wait.h"
#include "tuner/tune.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class BusMaster;

// What several commands share: their messages, and the record of a tuned point (tune, sweep).

// One line on standard error.
void Message(const std::string &text);

// Prints every new device fault, each followed by next (what tuner-cli does now), when given;
// true when there was one.
bool ReportFault(BusMaster &bus, const std::string &next = {});

// When the output could not be written: says so once, naming the file and the cause, followed
// by next (what tuner-cli does now); true then.
bool ReportWriteFailure(const RecordWriter &out, const std::string &next);

// The chip's 7-bit address, as i2c-tools write it, from its write address byte.
Value Address7(std::uint8_t ab);

// The receiver page's settings and the main page's control byte, from the options.
ReceiverSettings Receiver(const CliOptions &o);
LockTiming Timing(const CliOptions &o);

// A frequency on the command line: what the receiver page's six-digit edit holds.
std::optional<std::int32_t> Frequency(const std::string &text, std::int32_t min);

// What a tune really programs: the oscillator of the divider sent (whole 50 kHz steps, the
// asked one rounded down) and the receiver frequency that oscillator receives at the IF.
struct TunedFrequency
{
    std::int32_t oscillatorKHz;
    std::int32_t receiverKHz;
};
TunedFrequency Tuned(const TunePlan &p, std::int32_t ifKHz);
// The line that says the grid rounded the frequency asked for; empty when it did not.
std::string RoundingNote(const TunePlan &p, std::int32_t ifKHz);

// Columns of a tuned point, and a point's values in them: requested_khz as asked,
// frequency_khz and oscillator_khz as programmed (Tuned); lock_time_ms an upper bound and
// lock_resolution_ms the window before it the lock lies in (tuner/lock_wait.h).
std::vector<RecordWriter::Column> PointColumns();
std::vector<Value> PointValues(const std::string &time, std::uint8_t ab, const TunePlan &p,
                               std::int32_t ifKHz, const LockResult &r);

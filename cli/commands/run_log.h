// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commands/commands.h"
#include "cli/output/run_details.h"

#include <map>
#include <string>

// A run of tune or sweep and its details (cli/output/run_details.h): the program, the
// connection, the chip's address and every setting the command took, the start time; at the
// end the end time and whether it was cut short.
class RunLog
{
public:
    // Writes the details ahead of the records, which it tags as points.
    RunLog(const CommandContext &c, RecordWriter &records);
    // Ends the run when End was not called.
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // After the last record: the end time, and whether Ctrl+C cut the run short.
    void End();
    // The details as their comment lines write them, start and end together.
    std::map<std::string, std::string> Texts() const;

private:
    std::FILE *out_;
    OutputFormat format_;
    RunFields start_, end_;
    bool ended_ = false;
};

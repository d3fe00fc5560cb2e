// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/commands/commands.h"
#include "cli/output/run_details.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>

// A run of tune or sweep and its details (cli/output/run_details.h): the program, the
// connection, the chip's address and every setting the command took, the start time; at the
// end the end time and whether it was cut short.
class RunLog
{
public:
    // Writes the details ahead of the records, which it tags as points.
    RunLog(const CommandContext &c, RecordWriter &records);
    // Ends the run when End was not called: interrupted when Ctrl+C was pressed, else stopped
    // for a reason not known here (never "completed").
    ~RunLog();
    RunLog(const RunLog &) = delete;
    RunLog &operator=(const RunLog &) = delete;

    // How the run ended. A run that did not measure every point it was to says why and where:
    // the frequency of the first point not measured.
    enum class Stop
    {
        None,        // ran to its end
        Interrupted, // Ctrl+C, SIGTERM, SIGHUP
        DeviceLost,  // the device went and did not come back in time
        OutputFailed // the records could not be written
    };
    // After the last record: the end time and how the run ended, as the end record's fields
    //   completed       every point was measured
    //   stop_reason     null, "interrupted", "device_lost" or "output_failed"
    //   stopped_at_khz  the receiver frequency of the first point not measured, or null
    //   interrupted     Ctrl+C cut the run short (older readers know only this field)
    void End(Stop stop = Stop::None, std::optional<std::int32_t> stoppedAtKHz = std::nullopt);
    // The details as their comment lines write them, start and end together.
    std::map<std::string, std::string> Texts() const;

private:
    std::FILE *out_;
    OutputFormat format_;
    RunFields start_, end_;
    bool ended_ = false;
};

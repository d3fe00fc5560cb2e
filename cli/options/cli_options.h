// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"
#include "cli/output/record_writer.h"
#include "tuner/chip_fields.h"
#include "tuner/receiver.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything tuner-cli's command line can say. The connection options are the panel's, parsed
// by the same TakeBackendOptions (backend/backend_options.h).
struct CliOptions
{
    std::string
        command; // detect, status, write, tune, sweep, test, list, serve, plot, report, line
    std::vector<std::string> args;

    BackendRequest backend;
    bool addressGiven = false;
    std::uint8_t ab = ChipFields().defaultAddress; // the write address byte; the panel's default
    std::optional<OutputFormat> format;            // unset: a table on a terminal, CSV otherwise
    bool watch = false;
    bool verbose = false; // -v: the transaction log on standard error
    bool quiet = false;   // -q: no connection line, no progress

    // The main page's fields, for `write` without bytes, and the control byte of `tune`/`sweep`.
    std::optional<std::uint32_t> divider;
    MainPageFields fields;
    bool fieldGiven = false; // any of --divider, --step, --ports

    // The receiver page's settings.
    std::int32_t ifKHz = DefaultIfKHz;
    std::int32_t lowMaxKHz = DefaultLowMaxKHz;
    std::int32_t midMaxKHz = DefaultMidMaxKHz;
    std::optional<int> band; // forced; unset: chosen from the two limits

    // 0 and 0: the status read back to back from the end of the write (tuner/lock_wait.h).
    std::chrono::milliseconds settle{0};
    std::chrono::milliseconds poll{0};
    std::chrono::milliseconds timeout = DefaultLockTimeout;
    // How long tune and sweep wait for a lost device to come back before they give up.
    std::chrono::seconds reconnectWait{5};
    std::string plot;
    std::string listen; // serve: ADDRESS:PORT; empty: 127.0.0.1:5025
    // serve: a session with nothing sent for this long is closed; 0: never; none: the
    // server's default.
    std::optional<std::chrono::seconds> idleTimeout;
    std::string label;                  // tune, sweep: what is measured, for the run's details
    std::string output;                 // plot: the picture
    std::string day;                    // report: YYYY-MM-DD; empty: every day log
    std::string serial;                 // test: the unit's serial number
    std::string operatorName;           // test: who tests
    std::string reportFolder;           // test: where the unit's reports go; empty: none
    std::string stationDb;              // test, report, repair, db: empty: DefaultStationDbPath()
    std::string station;                // test, repair, db: empty: the host's name
    std::string purpose = "production"; // test
    std::string line;                   // db sync: libpq's connection string
    std::optional<std::chrono::seconds> every; // db sync: again and again
    std::string technician, repairCode, note;  // repair
    int silentAfterMinutes = 10;               // line serve: a station quiet for longer stands out

    bool help = false;
    bool version = false;
};

struct ParsedCommandLine
{
    CliOptions options;
    std::string error; // a usage error in the user's language; empty when the line is good
};

// argv without the program name. The options are the rows of cli/options/option_table.h.
ParsedCommandLine ParseCliCommandLine(const std::vector<std::string> &args);

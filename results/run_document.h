// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <optional>
#include <string>

// A run as the station database keeps it and the line database receives it: one JSON document
// (docs/line-database.md), written once when the run is committed and never again, so that its
// SHA-256 names its content: a resend with another hash is another content.
struct RunContext
{
    std::string runId;          // results/run_id.h
    std::string station;        // the station's name
    std::string purpose;        // "production", "golden", "engineering"...
    std::optional<int> attempt; // judged runs: 1 + the earlier ones since the last repair
};

std::string RunDocument(const UnitResult &result, const RunContext &context);

// A run's purpose: a word of small Latin letters ("production", "golden", "engineering");
// only "production" counts in the yields.
bool IsRunPurpose(const std::string &text);

// Whether a station's name may name it in the line (a computer's name is one): empty when it
// may, otherwise why not, in the program's language. Latin letters, digits, '.', '_' and '-',
// at most 64.
std::string CheckStationName(const std::string &name);
// The computer's name, as a station is named when it is not told.
std::string HostStationName();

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
    std::string runId;   // results/run_id.h
    std::string station; // the station's name
    std::string purpose; // "production", "golden", "engineering"...
    std::optional<int> attempt; // judged runs: 1 + the earlier ones since the last repair
};

std::string RunDocument(const UnitResult &result, const RunContext &context);

// A run's purposes as the yield knows them: only "production" counts.
bool IsRunPurpose(const std::string &text);

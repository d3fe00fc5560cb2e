// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/line_db.h"
#include "results/station_db.h"

#include <functional>
#include <string>

// One pass of the uploader (tuner-cli db sync, tuner-test in the background): the outbox in
// batches, each one PostgreSQL transaction, each item marked sent in the station's file only
// after the line's commit; a crash in between sends it again, which the line takes as already
// held. Then the station's heartbeat.
struct SyncReport
{
    long long sent = 0;                // items the line now holds
    long long refused = 0;             // items whose content differs from what the line holds
    std::vector<std::string> refusals; // "run <id>: why", this pass's
    long long backlog = 0;             // still waiting after the pass
    std::string error; // why the pass stopped early (the line unreachable...); empty: done
};

struct SyncOptions
{
    std::string station;
    std::string program; // "tuner-cli 2.0.0.0"
    int batch = 100;
    // Called after each batch's commit in the line and before its outbox mark: the tests stop
    // the uploader there to prove a resend is harmless.
    std::function<void()> afterCommit;
};

SyncReport SyncOutbox(StationDb &station, LineDb &line, const SyncOptions &options);

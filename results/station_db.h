// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/yield_query.h"
#include "testrun/unit_result.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The station's own database: one SQLite file (docs/line-database.md) with every run tested at
// the station, its repairs, and the outbox of what the line database has not yet received.
// WAL journal with synchronous=FULL: a commit that returned survives a power cut. Several
// programs of the station (tuner-cli, tuner-test, the uploader) may hold it open at once.

struct RepairRecord
{
    std::string repairId; // results/run_id.h
    std::string station;
    std::string serial;
    std::string timeUtc; // "2026-12-14T07:24:19.123Z"
    std::string technician, code, note;
};

// What waits in the outbox: a run (its document, and its plan's text the first time the line
// may not have it) or a repair.
struct OutboxItem
{
    long long seq = 0;
    std::string kind;                           // "run" or "repair"
    std::string id;                             // run_id or repair_id
    std::string document;                       // run: the run's JSON document
    std::string documentSha256;                 // run
    std::string planSha256, planName, planText; // run
    RepairRecord repair;                        // repair
};

struct YieldRow
{
    std::string group;
    long long runs = 0, retests = 0, firstRuns = 0, firstPassed = 0, units = 0, finalPassed = 0;
};

class StationDb
{
public:
    // Opens the file (and the folders to it), creating the schema or bringing an older one up
    // to date. nullptr, with *error in the program's language, when it cannot.
    static std::unique_ptr<StationDb> Open(const std::string &path, std::string *error);
    ~StationDb();
    StationDb(const StationDb &) = delete;
    StationDb &operator=(const StationDb &) = delete;

    const std::string &path() const { return path_; }

    // The run, its plan's text and its outbox row in one transaction. A judged run's attempt is
    // counted inside it (results/run_document.h) and returned in *attempt; an incomplete run has
    // none. False, with *error, when nothing was stored.
    bool CommitRun(const UnitResult &result, const std::string &runId, const std::string &station,
                   const std::string &purpose, const std::string &planText,
                   std::optional<int> *attempt, std::string *error);
    bool CommitRepair(const RepairRecord &repair, std::string *error);

    // The oldest items not yet sent nor refused, at most `limit`.
    std::vector<OutboxItem> Pending(int limit, std::string *error);
    bool MarkSent(const std::vector<long long> &seqs, std::string *error);
    // The line holds other content under this item's identity: kept out of later sends, and
    // told by every sync until someone looks (tuner-cli db status).
    bool MarkRefused(long long seq, const std::string &why, std::string *error);
    struct OutboxCounts
    {
        long long waiting = 0, refused = 0;
        std::vector<std::string> refusals; // "run <id>: why"
    };
    OutboxCounts Outbox(std::string *error);

    // The plan of the latest run tested here; empty before the first.
    std::string LatestPlan();

    // The yields (results/yield_query.h) of every day, or of `day` ("2026-12-14") alone.
    std::vector<YieldRow> Yields(YieldGroup group, const std::string &day, std::string *error);
    YieldRow YieldTotal(const std::string &day, std::string *error);

    // The schema version the file is at (PRAGMA user_version), and the one this program writes.
    int SchemaVersion();
    static int CurrentSchemaVersion();

    sqlite3 *handle() { return db_; }

private:
    StationDb(sqlite3 *db, std::string path) : db_(db), path_(std::move(path)) {}
    sqlite3 *db_;
    std::string path_;
};

// Where a station keeps its database unless told: $XDG_DATA_HOME/tuner-panel/station.sqlite, or
// ~/.local/share/tuner-panel/station.sqlite. Empty when neither variable is set.
std::string DefaultStationDbPath();

// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/station_schema.h"

namespace {

// Version 1: the runs as their documents, the columns the station's own reports read, the
// repairs and the outbox. Times are UTC text, "2026-12-14T07:24:19.123Z": they sort as times.
const char *const Version1 = R"SQL(
CREATE TABLE plan (
    sha256 TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    text TEXT NOT NULL
);
CREATE TABLE run (
    run_id TEXT PRIMARY KEY,
    station TEXT NOT NULL,
    serial TEXT NOT NULL,
    plan_name TEXT NOT NULL,
    plan_sha256 TEXT NOT NULL REFERENCES plan,
    operator TEXT NOT NULL,
    attempt INTEGER,
    purpose TEXT NOT NULL,
    start_utc TEXT NOT NULL,
    end_utc TEXT NOT NULL,
    verdict TEXT NOT NULL CHECK (verdict IN ('PASS', 'FAIL', 'INCOMPLETE')),
    stop_reason TEXT NOT NULL,
    document TEXT NOT NULL,
    document_sha256 TEXT NOT NULL
);
CREATE TABLE repair (
    repair_id TEXT PRIMARY KEY,
    station TEXT NOT NULL,
    serial TEXT NOT NULL,
    time_utc TEXT NOT NULL,
    technician TEXT NOT NULL,
    code TEXT NOT NULL,
    note TEXT NOT NULL
);
-- What the line database has not yet received: sent_utc is set only after the line's commit;
-- refused holds why the line would not take it (other content under the same identity).
CREATE TABLE outbox (
    seq INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL CHECK (kind IN ('run', 'repair')),
    id TEXT NOT NULL,
    sent_utc TEXT,
    refused TEXT
);
CREATE INDEX outbox_waiting ON outbox (seq) WHERE sent_utc IS NULL AND refused IS NULL;
)SQL";

// Version 2: what the reports read, as the line database has it (results/yield_query.h).
const char *const Version2 = R"SQL(
CREATE INDEX run_serial ON run (serial, plan_name, start_utc);
CREATE INDEX repair_serial ON repair (serial, time_utc);
CREATE VIEW judged_run AS
SELECT r.run_id, r.station, r.serial, r.plan_name, r.plan_sha256, r.purpose, r.verdict,
       r.start_utc, substr(r.start_utc, 1, 10) AS day,
       ROW_NUMBER() OVER (
           PARTITION BY r.serial, r.plan_name,
                        (SELECT COUNT(*) FROM repair p
                          WHERE p.serial = r.serial AND p.time_utc <= r.start_utc)
           ORDER BY r.start_utc, r.run_id) AS attempt
  FROM run r
 WHERE r.verdict IN ('PASS', 'FAIL');
)SQL";

// Each script assumes every one before it has run: entry v-1 takes a file from version v-1 to v,
// so a new version goes at the end and the order here is the upgrade order.
const char *const Steps[] = {Version1, Version2};

} // namespace

// The version this program writes is the number of scripts: two here, so a new file ends at
// user_version 2.
int StationSchemaVersion() { return int(std::size(Steps)); }

// For a file at version `from`, the scripts still to run, oldest first: from 0 gives both, from 1
// only Version2, and from 2 or more an empty list.
std::vector<std::string> StationSchemaSteps(int from)
{
    std::vector<std::string> steps;
    for (int v = from + 1; v <= StationSchemaVersion(); ++v)
        steps.push_back(std::string(Steps[v - 1]) + "PRAGMA user_version = " + std::to_string(v) +
                        ";\n");
    return steps;
}

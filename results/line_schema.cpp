// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/line_schema.h"

namespace {

// Version 1: the tables. Times are the station's clock in UTC (start_utc, end_utc, a repair's
// time) or the server's (received_utc, last_contact_utc), never the reader's time zone.
const char *const Version1 = R"SQL(
CREATE TABLE schema_version (version integer NOT NULL);
INSERT INTO schema_version VALUES (0);

CREATE TABLE station (
    name text PRIMARY KEY,
    first_seen_utc timestamptz NOT NULL DEFAULT now()
);

-- A plan by the SHA-256 of its file, with the file's text: the history of its limits.
CREATE TABLE plan (
    sha256 text PRIMARY KEY CHECK (sha256 ~ '^[0-9a-f]{64}$'),
    name text NOT NULL,
    text text NOT NULL,
    first_seen_utc timestamptz NOT NULL DEFAULT now()
);

CREATE TABLE run (
    run_id uuid PRIMARY KEY,
    station text NOT NULL REFERENCES station,
    serial text NOT NULL,
    plan_sha256 text NOT NULL REFERENCES plan,
    plan_name text NOT NULL,
    operator text NOT NULL,
    program text NOT NULL,
    connection text NOT NULL,
    attempt integer CHECK (attempt IS NULL OR attempt >= 1),
    purpose text NOT NULL,
    start_utc timestamptz NOT NULL,
    end_utc timestamptz NOT NULL,
    received_utc timestamptz NOT NULL DEFAULT now(),
    verdict text NOT NULL CHECK (verdict IN ('PASS', 'FAIL', 'INCOMPLETE')),
    stop_reason text NOT NULL,
    chip_silent boolean NOT NULL,
    document_sha256 text NOT NULL
);

CREATE TABLE step_result (
    run_id uuid NOT NULL REFERENCES run ON DELETE CASCADE,
    step_index integer NOT NULL,
    name text NOT NULL,
    kind text NOT NULL,
    verdict text NOT NULL CHECK (verdict IN ('PASS', 'FAIL', 'INCOMPLETE', 'NOT RUN')),
    value double precision,
    unit text,
    measured text NOT NULL,
    limit_text text NOT NULL,
    message text NOT NULL,
    adapter_error text NOT NULL,
    start_utc timestamptz,
    end_utc timestamptz,
    PRIMARY KEY (run_id, step_index)
);

-- One row a number a step measured, with the limits that judge it where the step has them.
CREATE TABLE measurement (
    run_id uuid NOT NULL,
    step_index integer NOT NULL,
    name text NOT NULL,
    value double precision NOT NULL,
    low double precision,
    high double precision,
    unit text NOT NULL,
    PRIMARY KEY (run_id, step_index, name),
    FOREIGN KEY (run_id, step_index) REFERENCES step_result ON DELETE CASCADE
);

-- A step's measured points as arrays, one row a step: a sweep is one row, not 408. Arrays
-- over 2 kB are compressed by PostgreSQL (TOAST). lock_time_ms is NULL where not locked, adc
-- and status_byte where the chip did not answer.
CREATE TABLE step_points (
    run_id uuid NOT NULL,
    step_index integer NOT NULL,
    point_count integer NOT NULL,
    frequency_khz integer[] NOT NULL,
    oscillator_khz integer[] NOT NULL,
    band smallint[] NOT NULL,
    answered boolean[] NOT NULL,
    locked boolean[] NOT NULL,
    lock_time_ms real[] NOT NULL,
    lock_resolution_ms real[] NOT NULL,
    adc smallint[] NOT NULL,
    status_byte smallint[] NOT NULL,
    reset_seen boolean[] NOT NULL,
    PRIMARY KEY (run_id, step_index),
    FOREIGN KEY (run_id, step_index) REFERENCES step_result ON DELETE CASCADE
);

CREATE TABLE repair (
    repair_id uuid PRIMARY KEY,
    station text NOT NULL REFERENCES station,
    serial text NOT NULL,
    time_utc timestamptz NOT NULL,
    technician text NOT NULL,
    code text NOT NULL,
    note text NOT NULL,
    received_utc timestamptz NOT NULL DEFAULT now()
);

-- Written by each station at every sync: the line sees who is silent and what waits.
CREATE TABLE heartbeat (
    station text PRIMARY KEY REFERENCES station,
    last_contact_utc timestamptz NOT NULL,
    station_clock_utc timestamptz NOT NULL,
    backlog integer NOT NULL,
    plan_sha256 text NOT NULL,
    program text NOT NULL
);
)SQL";

// Version 2: what the reports read. The attempt the line counts is over every station's runs
// (a unit retested at another station is a retest), reset by a repair recorded anywhere; the
// run's own attempt column is what its station knew when it tested.
const char *const Version2 = R"SQL(
CREATE INDEX run_serial ON run (serial, plan_name, start_utc);
CREATE INDEX run_start ON run (start_utc);
CREATE INDEX repair_serial ON repair (serial, time_utc);

CREATE VIEW judged_run AS
SELECT r.run_id, r.station, r.serial, r.plan_name, r.plan_sha256, r.purpose, r.verdict,
       r.start_utc, to_char(r.start_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD') AS day,
       ROW_NUMBER() OVER (
           PARTITION BY r.serial, r.plan_name,
                        (SELECT COUNT(*) FROM repair p
                          WHERE p.serial = r.serial AND p.time_utc <= r.start_utc)
           ORDER BY r.start_utc, r.run_id) AS attempt
  FROM run r
 WHERE r.verdict IN ('PASS', 'FAIL');
)SQL";

// Steps holds the scripts in order of version: Steps[0] takes an empty database to version 1 and
// Steps[1] takes version 1 to 2. A new version can only go at the end, because a database's
// recorded number is the position of the last script it ran here. Changing a script that databases
// have already run would leave them at the same number with a different schema.
const char *const Steps[] = {Version1, Version2};

} // namespace

// The newest version is the count of scripts: 2 with the two above, and appending a third makes it
// 3 with no other change.
int LineSchemaVersion() { return int(std::size(Steps)); }

// Each returned script is one version's SQL followed by an UPDATE of schema_version to that
// version's number, so the recorded number moves with each script that runs. For example, from 0
// gives two scripts, the second ending "UPDATE schema_version SET version = 2;". From 1 gives only
// that second script, and from 2 or more gives an empty vector.
std::vector<std::string> LineSchemaSteps(int from)
{
    std::vector<std::string> steps;
    // v counts versions from 1, so Steps[v - 1] is the script that brings the database to v.
    // Version1 itself inserts the row 0 into schema_version, and its appended UPDATE sets that row
    // to 1 within the same script.
    for (int v = from + 1; v <= LineSchemaVersion(); ++v)
        steps.push_back(std::string(Steps[v - 1]) +
                        "UPDATE schema_version SET version = " + std::to_string(v) + ";\n");
    return steps;
}

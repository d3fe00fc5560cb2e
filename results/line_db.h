// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "results/station_db.h"

#include <memory>
#include <string>
#include <vector>

typedef struct pg_conn PGconn;

// The line database: PostgreSQL, reached with libpq (docs/line-database.md). The connection
// string is libpq's (a URI or key=value); its password is taken from PGPASSFILE or ~/.pgpass,
// never from the command line (ConninfoPassword refuses one there).
class LineDb
{
public:
    // Connects, and creates the schema in an empty database or brings an older one up to date
    // (one transaction, under an advisory lock, so stations starting together do it once).
    // nullptr with *error (the connection named without its password) when it cannot.
    static std::unique_ptr<LineDb> Connect(const std::string &conninfo, std::string *error);
    ~LineDb();
    LineDb(const LineDb &) = delete;
    LineDb &operator=(const LineDb &) = delete;

    struct Sent
    {
        std::vector<long long> stored; // received now, or held already with the same content
        struct Refusal
        {
            long long seq;
            std::string why;
        };
        std::vector<Refusal> refused; // the line holds other content under the same identity
        std::string error;            // the transaction failed: nothing of the batch is stored
    };
    // The items in one transaction, each new run with its steps, measurements and points:
    // INSERT ... ON CONFLICT DO NOTHING, so a resend of what the line holds changes nothing.
    Sent Send(const std::vector<OutboxItem> &items);

    struct Heartbeat
    {
        std::string station, stationClockUtc, planSha256, program;
        long long backlog = 0;
    };
    bool WriteHeartbeat(const Heartbeat &beat, std::string *error);

    // As StationDb's: every day, or `day` alone.
    std::vector<YieldRow> Yields(YieldGroup group, const std::string &day, std::string *error);
    YieldRow YieldTotal(const std::string &day, std::string *error);
    int SchemaVersion(std::string *error);

    PGconn *handle() { return conn_; }

private:
    explicit LineDb(PGconn *conn) : conn_(conn) {}
    PGconn *conn_;
};

// The connection string for messages and logs: its password left out. Text libpq cannot parse
// is shown as "(unreadable connection string)", never as given.
std::string ConninfoForDisplay(const std::string &conninfo);
// Whether the connection string carries a password (password=..., or user:password@ in a URI).
bool ConninfoHasPassword(const std::string &conninfo);

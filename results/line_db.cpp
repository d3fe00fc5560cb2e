// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/line_db.h"

#include "results/line_schema.h"
#include "results/yield_query.h"
#include "text/words.h"

#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>

namespace {

using Json = nlohmann::json;

// Deleter for the result handle: each Result clears its PGresult when it leaves scope, including
// on the early returns and exceptions below.
struct ResultFree
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// A parameter: text, or SQL NULL.
struct Param
{
    std::string text;
    bool null = false;
};
Param Null() { return Param{{}, true}; }

// Sends one statement with its parameters in text format and asks for text results. The pointers
// in values point into params' strings, which live until the call returns.
Result Exec(PGconn *c, const char *sql, const std::vector<Param> &params = {})
{
    std::vector<const char *> values;
    for (const Param &p : params)
        values.push_back(p.null ? nullptr : p.text.c_str());
    return Result(
        PQexecParams(c, sql, int(values.size()), nullptr, values.data(), nullptr, nullptr, 0));
}

// True for a statement that succeeded, with or without rows; every other status, an empty result
// included, counts as failure.
bool Ok(const Result &r)
{
    const ExecStatusType s = PQresultStatus(r.get());
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

// libpq's last error for the connection, with its trailing newline and spaces cut so it fits
// inside one translated sentence.
std::string Why(PGconn *c)
{
    std::string text = PQerrorMessage(c);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// A value of the document as a parameter: strings as they are, numbers and booleans as
// PostgreSQL reads them, null as NULL.
Param P(const Json &v)
{
    if (v.is_null())
        return Null();
    if (v.is_string())
        return Param{v.get<std::string>()};
    if (v.is_boolean())
        return Param{v.get<bool>() ? "true" : "false"};
    if (v.is_number_integer())
        return Param{std::to_string(v.get<long long>())};
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v.get<double>());
    return Param{text};
}

// A JSON array as a PostgreSQL array literal: numbers and booleans bare, strings quoted.
Param Array(const Json &values)
{
    std::string out = "{";
    for (const Json &v : values) {
        if (out.size() > 1)
            out += ',';
        if (v.is_null()) {
            out += "NULL";
        } else if (v.is_string()) {
            out += '"';
            for (char ch : v.get<std::string>()) {
                if (ch == '"' || ch == '\\')
                    out += '\\';
                out += ch;
            }
            out += '"';
        } else {
            out += P(v).text;
        }
    }
    return Param{out + "}"};
}

// Both rows may already exist from an earlier run; ON CONFLICT DO NOTHING lets a resend pass
// without error.
bool InsertStationAndPlan(PGconn *c, const OutboxItem &item, const Json &doc)
{
    if (!Ok(Exec(c, "INSERT INTO station (name) VALUES ($1) ON CONFLICT DO NOTHING",
                 {P(doc.at("station"))})))
        return false;
    return Ok(Exec(c,
                   "INSERT INTO plan (sha256, name, text) VALUES ($1, $2, $3)"
                   " ON CONFLICT DO NOTHING",
                   {Param{item.planSha256}, Param{item.planName}, Param{item.planText}}));
}

// One step_result row per step, then its measurements and points keyed by the same run_id and step
// index.
bool InsertSteps(PGconn *c, const Json &doc)
{
    const Param runId = P(doc.at("run_id"));
    for (const Json &s : doc.at("steps")) {
        const Param index = P(s.at("index"));
        if (!Ok(Exec(c,
                     "INSERT INTO step_result (run_id, step_index, name, kind, verdict, value,"
                     " unit, measured, limit_text, message, adapter_error, start_utc, end_utc)"
                     " VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13)",
                     {runId, index, P(s.at("name")), P(s.at("kind")), P(s.at("verdict")),
                      P(s.at("value")), P(s.at("unit")), P(s.at("measured")), P(s.at("limit")),
                      P(s.at("message")), P(s.at("adapter_error")), P(s.at("start")),
                      P(s.at("end"))})))
            return false;
        // The measurements go as five parallel arrays that unnest turns back into rows, one
        // statement per step whatever their count: three measurements give arrays of three and
        // three rows.
        const Json &m = s.at("measurements");
        if (!m.empty()) {
            Json names = Json::array(), values = Json::array(), lows = Json::array(),
                 highs = Json::array(), units = Json::array();
            for (const Json &n : m) {
                names.push_back(n.at("name"));
                values.push_back(n.at("value"));
                lows.push_back(n.at("low"));
                highs.push_back(n.at("high"));
                units.push_back(n.at("unit"));
            }
            if (!Ok(Exec(c,
                         "INSERT INTO measurement (run_id, step_index, name, value, low, high,"
                         " unit) SELECT $1, $2, * FROM unnest($3::text[], $4::float8[],"
                         " $5::float8[], $6::float8[], $7::text[])",
                         {runId, index, Array(names), Array(values), Array(lows), Array(highs),
                          Array(units)})))
                return false;
        }
        // The points row exists only when the step has frequencies; point_count is their number,
        // and each other column is an array of the same length.
        const Json &p = s.at("points");
        if (!p.at("frequency_khz").empty() &&
            !Ok(Exec(c,
                     "INSERT INTO step_points (run_id, step_index, point_count, frequency_khz,"
                     " oscillator_khz, band, answered, locked, lock_time_ms, lock_resolution_ms,"
                     " adc, status_byte, reset_seen) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9,"
                     " $10, $11, $12, $13)",
                     {runId, index, Param{std::to_string(p.at("frequency_khz").size())},
                      Array(p.at("frequency_khz")), Array(p.at("oscillator_khz")),
                      Array(p.at("band")), Array(p.at("answered")), Array(p.at("locked")),
                      Array(p.at("lock_time_ms")), Array(p.at("lock_resolution_ms")),
                      Array(p.at("adc")), Array(p.at("status_byte")), Array(p.at("reset_seen"))})))
            return false;
    }
    return true;
}

// The run, unless the line holds it: then whether what it holds is the same.
// Returns false on a database error; *refusal is set when the content differs.
bool SendRun(PGconn *c, const OutboxItem &item, std::string *refusal)
{
    // Json::parse and each at() throw Json::exception on a bad document or a missing key; Send
    // catches it.
    const Json doc = Json::parse(item.document);
    if (!InsertStationAndPlan(c, item, doc))
        return false;
    // RETURNING yields one row only when this insert made the run; on a conflicting run_id it
    // yields none.
    const Result inserted =
        Exec(c,
             "INSERT INTO run (run_id, station, serial, plan_sha256, plan_name, operator,"
             " program, connection, attempt, purpose, start_utc, end_utc, verdict, stop_reason,"
             " chip_silent, document_sha256) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10,"
             " $11, $12, $13, $14, $15, $16) ON CONFLICT (run_id) DO NOTHING RETURNING run_id",
             {P(doc.at("run_id")), P(doc.at("station")), P(doc.at("serial")),
              P(doc.at("plan_sha256")), P(doc.at("plan")), P(doc.at("operator")),
              P(doc.at("program")), P(doc.at("connection")), P(doc.at("attempt")),
              P(doc.at("purpose")), P(doc.at("start")), P(doc.at("end")), P(doc.at("verdict")),
              P(doc.at("stop_reason")), P(doc.at("chip_silent")), Param{item.documentSha256}});
    if (!Ok(inserted))
        return false;
    // The steps go in only with a new run, so resending a stored run adds no second set of step
    // rows.
    if (PQntuples(inserted.get()) == 1)
        return InsertSteps(c, doc);
    // The run was already there: the document checksums decide whether the resend is the same run
    // (stored) or another with the same id (refused).
    const Result held =
        Exec(c, "SELECT document_sha256 FROM run WHERE run_id = $1", {P(doc.at("run_id"))});
    if (!Ok(held) || PQntuples(held.get()) != 1)
        return false;
    const std::string lineSha = PQgetvalue(held.get(), 0, 0);
    if (lineSha != item.documentSha256)
        *refusal = TrFormat(Tr("the line database holds run %s with other content (SHA-256 %s "
                               "there, %s here)"),
                            item.id.c_str(), lineSha.c_str(), item.documentSha256.c_str());
    return true;
}

// Same pattern as SendRun: insert, and on an existing repair_id compare the stored row with this
// one.
bool SendRepair(PGconn *c, const OutboxItem &item, std::string *refusal)
{
    const RepairRecord &r = item.repair;
    if (!Ok(Exec(c, "INSERT INTO station (name) VALUES ($1) ON CONFLICT DO NOTHING",
                 {Param{r.station}})))
        return false;
    const Result inserted =
        Exec(c,
             "INSERT INTO repair (repair_id, station, serial, time_utc, technician, code, note)"
             " VALUES ($1, $2, $3, $4, $5, $6, $7) ON CONFLICT (repair_id) DO NOTHING"
             " RETURNING repair_id",
             {Param{r.repairId}, Param{r.station}, Param{r.serial}, Param{r.timeUtc},
              Param{r.technician}, Param{r.code}, Param{r.note}});
    if (!Ok(inserted))
        return false;
    if (PQntuples(inserted.get()) == 1)
        return true;
    // Every field is compared; time_utc is cast so that two spellings of the same instant still
    // match.
    const Result same = Exec(c,
                             "SELECT 1 FROM repair WHERE repair_id = $1 AND station = $2 AND"
                             " serial = $3 AND time_utc = $4::timestamptz AND technician = $5"
                             " AND code = $6 AND note = $7",
                             {Param{r.repairId}, Param{r.station}, Param{r.serial},
                              Param{r.timeUtc}, Param{r.technician}, Param{r.code}, Param{r.note}});
    if (!Ok(same))
        return false;
    if (PQntuples(same.get()) != 1)
        *refusal =
            TrFormat(Tr("the line database holds repair %s with other content"), item.id.c_str());
    return true;
}

// The query has a $1 for the day only when day is non-empty, so the parameter list must follow the
// same choice. Column 0 is the group's label, columns 1 to 6 are counts read as integers.
std::vector<YieldRow> ReadYields(PGconn *c, const std::string &sql, const std::string &day,
                                 std::string *error)
{
    std::vector<YieldRow> rows;
    const Result r = day.empty() ? Exec(c, sql.c_str()) : Exec(c, sql.c_str(), {Param{day}});
    if (!Ok(r)) {
        *error = Why(c);
        return rows;
    }
    auto n = [&](int row, int col) { return std::atoll(PQgetvalue(r.get(), row, col)); };
    for (int i = 0; i < PQntuples(r.get()); ++i)
        rows.push_back(YieldRow{PQgetvalue(r.get(), i, 0), n(i, 1), n(i, 2), n(i, 3), n(i, 4),
                                n(i, 5), n(i, 6)});
    return rows;
}

} // namespace

// The LineDb is made before the status check so that each failing return below closes the
// connection through ~LineDb.
std::unique_ptr<LineDb> LineDb::Connect(const std::string &conninfo, std::string *error)
{
    // A connect_timeout of our own unless the string names one (it comes later and wins):
    // a line database that is down must not hold a station for minutes.
    const char *keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char *values[] = {"10", "tuner-panel", conninfo.c_str(), nullptr};
    // expand_dbname is 1, so the dbname value is read as a whole connection string, and its keys
    // override the ones before it.
    PGconn *c = PQconnectdbParams(keys, values, 1);
    std::unique_ptr<LineDb> line(new LineDb(c));
    if (c == nullptr || PQstatus(c) != CONNECTION_OK) {
        *error = TrFormat(Tr("the line database %s: %s"), ConninfoForDisplay(conninfo).c_str(),
                          c != nullptr ? Why(c).c_str() : "out of memory");
        return nullptr;
    }
    // Asks the server to send only warnings and worse to this connection.
    Exec(c, "SET client_min_messages = warning");
    // Sets *error, abandons the open transaction (freeing the advisory lock) and gives the nullptr
    // that Connect returns.
    auto fail = [&](const std::string &why) {
        *error = TrFormat(Tr("the line database %s: %s"), ConninfoForDisplay(conninfo).c_str(),
                          why.c_str());
        Exec(c, "ROLLBACK");
        return nullptr;
    };
    // Stations starting together bring the schema up once: the others wait here, then find it.
    if (!Ok(Exec(c, "BEGIN")) || !Ok(Exec(c, "SELECT pg_advisory_xact_lock(7263512904173)")))
        return fail(Why(c));
    // to_regclass gives NULL for a missing table, so a fresh database reads 'f' and stays at
    // version 0.
    const Result exists = Exec(c, "SELECT to_regclass('schema_version') IS NOT NULL");
    if (!Ok(exists))
        return fail(Why(c));
    int at = 0;
    if (PQgetvalue(exists.get(), 0, 0)[0] == 't') {
        const Result v = Exec(c, "SELECT version FROM schema_version");
        if (!Ok(v) || PQntuples(v.get()) != 1)
            return fail(Why(c));
        at = std::atoi(PQgetvalue(v.get(), 0, 0));
    }
    // A database at a newer schema than this program knows is left untouched.
    if (at > LineSchemaVersion())
        return fail(TrFormat(Tr("it is at schema version %d, newer than this program's %d: use "
                                "the newer program"),
                             at, LineSchemaVersion()));
    // PQexec, unlike PQexecParams, accepts several statements in one string; the steps run in the
    // open transaction, so one that fails undoes them all.
    for (const std::string &step : LineSchemaSteps(at))
        if (!Ok(Result(PQexec(c, step.c_str()))))
            return fail(Why(c));
    if (!Ok(Exec(c, "COMMIT")))
        return fail(Why(c));
    return line;
}

LineDb::~LineDb() { PQfinish(conn_); }

// All items go in one transaction with a savepoint per item. stored and refused are filled only
// when the COMMIT succeeds; on any database error both are emptied and error is set, so the caller
// keeps the whole batch for a later try.
LineDb::Sent LineDb::Send(const std::vector<OutboxItem> &items)
{
    Sent sent;
    if (!Ok(Exec(conn_, "BEGIN"))) {
        sent.error = Why(conn_);
        return sent;
    }
    for (const OutboxItem &item : items) {
        std::string refusal;
        bool ok = Ok(Exec(conn_, "SAVEPOINT item"));
        try {
            // Any kind other than "run" is sent as a repair.
            if (ok)
                ok = item.kind == "run" ? SendRun(conn_, item, &refusal)
                                        : SendRepair(conn_, item, &refusal);
        } catch (const Json::exception &e) {
            // A document this program cannot read: nothing of it stays in the line.
            ok = Ok(Exec(conn_, "ROLLBACK TO SAVEPOINT item"));
            // The item counts as refused rather than failed, so the rest of the batch still goes
            // through.
            refusal = TrFormat(Tr("run %s cannot be read in the station database: %s"),
                               item.id.c_str(), e.what());
        }
        // A database error ends the transaction: nothing of this batch is kept, not even items
        // before it.
        if (!ok) {
            sent.error = Why(conn_);
            Exec(conn_, "ROLLBACK");
            sent.stored.clear();
            sent.refused.clear();
            return sent;
        }
        // A refused item is still reported with its seq and reason, so the caller can tell it
        // apart from a stored one.
        if (refusal.empty())
            sent.stored.push_back(item.seq);
        else
            sent.refused.push_back({item.seq, refusal});
    }
    if (!Ok(Exec(conn_, "COMMIT"))) {
        sent.error = Why(conn_);
        sent.stored.clear();
        sent.refused.clear();
    }
    return sent;
}

// One heartbeat row per station, updated in place. last_contact_utc is the server's now() while
// station_clock_utc is the station's own clock, so the two can be compared.
bool LineDb::WriteHeartbeat(const Heartbeat &b, std::string *error)
{
    if (!Ok(Exec(conn_, "INSERT INTO station (name) VALUES ($1) ON CONFLICT DO NOTHING",
                 {Param{b.station}})) ||
        !Ok(Exec(conn_,
                 "INSERT INTO heartbeat (station, last_contact_utc, station_clock_utc, backlog,"
                 " plan_sha256, program) VALUES ($1, now(), $2, $3, $4, $5)"
                 " ON CONFLICT (station) DO UPDATE SET last_contact_utc = now(),"
                 " station_clock_utc = $2, backlog = $3, plan_sha256 = $4, program = $5",
                 {Param{b.station}, Param{b.stationClockUtc}, Param{std::to_string(b.backlog)},
                  Param{b.planSha256}, Param{b.program}}))) {
        *error = Why(conn_);
        return false;
    }
    return true;
}

// The SQL comes from YieldQuery; an empty day selects the form without a day parameter.
std::vector<YieldRow> LineDb::Yields(YieldGroup group, const std::string &day, std::string *error)
{
    return ReadYields(conn_, YieldQuery(group, !day.empty()), day, error);
}

// An empty YieldRow when the query failed or gave no row; only *error tells the two apart.
YieldRow LineDb::YieldTotal(const std::string &day, std::string *error)
{
    std::vector<YieldRow> rows = ReadYields(conn_, YieldTotalQuery(!day.empty()), day, error);
    return rows.empty() ? YieldRow{} : rows.front();
}

// -1 with *error when the table cannot be read or does not hold exactly one row.
int LineDb::SchemaVersion(std::string *error)
{
    const Result v = Exec(conn_, "SELECT version FROM schema_version");
    if (!Ok(v) || PQntuples(v.get()) != 1) {
        *error = Why(conn_);
        return -1;
    }
    return std::atoi(PQgetvalue(v.get(), 0, 0));
}

// The connection string for messages: every option that is set, except the password, as key=value
// pairs. For example "host=db user=t password=x" gives "host=db user=t".
std::string ConninfoForDisplay(const std::string &conninfo)
{
    char *why = nullptr;
    // PQconninfoParse lists every option libpq knows, with a null val for those the string does
    // not set; those are skipped below.
    PQconninfoOption *options = PQconninfoParse(conninfo.c_str(), &why);
    PQfreemem(why);
    if (options == nullptr)
        return Tr("(unreadable connection string)");
    std::string out;
    for (PQconninfoOption *o = options; o->keyword != nullptr; ++o) {
        if (o->val == nullptr || o->val[0] == '\0' || std::string(o->keyword) == "password")
            continue;
        if (!out.empty())
            out += ' ';
        out += std::string(o->keyword) + "=" + o->val;
    }
    PQconninfoFree(options);
    return out.empty() ? std::string("(libpq defaults)") : out;
}

// False also when the string cannot be parsed; an empty password counts as none.
bool ConninfoHasPassword(const std::string &conninfo)
{
    char *why = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.c_str(), &why);
    PQfreemem(why);
    if (options == nullptr)
        return false;
    bool has = false;
    for (PQconninfoOption *o = options; o->keyword != nullptr; ++o)
        if (std::string(o->keyword) == "password" && o->val != nullptr && o->val[0] != '\0')
            has = true;
    PQconninfoFree(options);
    return has;
}

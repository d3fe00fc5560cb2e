// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/station_db.h"

#include "report/report_text.h"
#include "results/run_document.h"
#include "results/station_schema.h"
#include "testrun/sha256_hex.h"
#include "text/words.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

// A prepared statement, finalized when it goes.
class Statement
{
public:
    // ok_ records whether preparing succeeded. After any failure, every Bind leaves it false and
    // Step returns SQLITE_ERROR without touching SQLite, so a caller can chain binds and check
    // only the result of Step or Run.
    Statement(sqlite3 *db, const char *sql)
    {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool ok() const { return ok_; }
    Statement &Bind(int i, const std::string &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the text, so the bound string need not outlive the
        // statement.
        ok_ = ok_ && sqlite3_bind_text(s_, i, text.data(), int(text.size()), SQLITE_TRANSIENT) ==
                         SQLITE_OK;
        return *this;
    }
    Statement &Bind(int i, long long v)
    {
        ok_ = ok_ && sqlite3_bind_int64(s_, i, v) == SQLITE_OK;
        return *this;
    }
    Statement &BindNull(int i)
    {
        ok_ = ok_ && sqlite3_bind_null(s_, i) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return ok_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    // The length comes from sqlite3_column_bytes, so text with NUL bytes is kept whole. A NULL
    // column reads as an empty string, which is how Outbox tells an unrefused row from a refused
    // one.
    std::string Text(int i) const
    {
        const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(s_, i));
        return t ? std::string(t, std::size_t(sqlite3_column_bytes(s_, i))) : std::string();
    }
    long long Int(int i) const { return sqlite3_column_int64(s_, i); }

private:
    sqlite3_stmt *s_ = nullptr;
    bool ok_ = false;
};

// SQLite's words, and the system's where a system call failed: "disk I/O error" alone does not
// say that the disk is full or the file too large.
std::string Why(sqlite3 *db)
{
    // sqlite3_system_errno is 0 when no system call failed, and then only SQLite's message is
    // given.
    std::string why = sqlite3_errmsg(db);
    if (const int e = sqlite3_system_errno(db); e != 0)
        why += std::string(" (") + std::strerror(e) + ")";
    return why;
}

bool Exec(sqlite3 *db, const std::string &sql, std::string *error)
{
    char *message = nullptr;
    // sqlite3_exec runs each statement in sql in turn and stops at the first failure. Its own
    // message is preferred, Why is the fallback when it gives none, and a null error discards the
    // reason.
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    if (error != nullptr)
        *error = message != nullptr ? message : Why(db);
    sqlite3_free(message);
    return false;
}

// Ends a transaction begun by its owner: rolled back unless committed.
class Transaction
{
public:
    explicit Transaction(sqlite3 *db) : db_(db) {}
    // The destructor rolls back whenever Begin succeeded and Commit did not. So every early return
    // in the methods below leaves the file as it was before the transaction.
    ~Transaction()
    {
        if (open_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // IMMEDIATE: the write lock at once, so two programs of a station never count the same
    // attempt twice.
    bool Begin(std::string *error) { return open_ = Exec(db_, "BEGIN IMMEDIATE", error); }
    // open_ stays true when COMMIT fails, so the destructor still issues ROLLBACK.
    bool Commit(std::string *error)
    {
        if (!Exec(db_, "COMMIT", error))
            return false;
        open_ = false;
        return true;
    }

private:
    sqlite3 *db_;
    bool open_ = false;
};

bool MakeFolders(const std::string &path)
{
    // The search starts at index 1 so that a leading '/' does not yield an empty folder name. Each
    // prefix up to a slash is created, but the part after the last slash (the file) is not. For
    // example, "/a/b/station.sqlite" makes "/a" and then "/a/b", and EEXIST counts as success.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

std::string Failed(const std::string &path, const std::string &why)
{
    return TrFormat(Tr("the station database %s: %s"), path.c_str(), why.c_str());
}

} // namespace

std::string DefaultStationDbPath()
{
    // XDG_DATA_HOME and HOME are used only when they are absolute paths. When neither is, the
    // result is empty, which Open reports as having no place for the database.
    const char *data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/')
        return std::string(data) + "/tuner-panel/station.sqlite";
    const char *home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.local/share/tuner-panel/station.sqlite";
    return {};
}

int StationDb::CurrentSchemaVersion() { return StationSchemaVersion(); }

std::unique_ptr<StationDb> StationDb::Open(const std::string &path, std::string *error)
{
    if (path.empty()) {
        *error = Tr("no place for the station database: HOME is not set");
        return nullptr;
    }
    // On failure, errno is still the one left by the mkdir that failed.
    if (!MakeFolders(path)) {
        *error = Failed(path, std::strerror(errno));
        return nullptr;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error = Failed(path, db != nullptr ? Why(db) : std::string("out of memory"));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<StationDb> station(new StationDb(db, path));
    std::string why;
    // With this setting, a lock held by another connection is waited on for up to 30000 ms before
    // a statement fails with SQLITE_BUSY, instead of failing at once.
    sqlite3_busy_timeout(db, 30000);
    // WAL lets the uploader read while a run commits; FULL makes a returned commit durable.
    if (!Exec(db,
              "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
              "PRAGMA foreign_keys = ON;",
              &why)) {
        *error = Failed(path, why);
        return nullptr;
    }
    // Reading the version and running the steps share one IMMEDIATE transaction. So two programs
    // opening a new file together run the steps once: the second waits for the lock and then reads
    // the updated version. A failing step rolls back every step before it.
    Transaction t(db);
    if (!t.Begin(&why)) {
        *error = Failed(path, why);
        return nullptr;
    }
    const int at = station->SchemaVersion();
    // A file already at a newer schema than this program knows is refused rather than used as it
    // is.
    if (at > StationSchemaVersion()) {
        *error = Failed(path, TrFormat(Tr("it is at schema version %d, newer than this program's "
                                          "%d: use the newer program"),
                                       at, StationSchemaVersion()));
        return nullptr;
    }
    for (const std::string &step : StationSchemaSteps(at))
        if (!Exec(db, step, &why)) {
            *error = Failed(path, why);
            return nullptr;
        }
    if (!t.Commit(&why)) {
        *error = Failed(path, why);
        return nullptr;
    }
    return station;
}

StationDb::~StationDb() { sqlite3_close(db_); }

int StationDb::SchemaVersion()
{
    Statement s(db_, "PRAGMA user_version");
    return s.Step() == SQLITE_ROW ? int(s.Int(0)) : -1;
}

bool StationDb::CommitRun(const UnitResult &result, const std::string &runId,
                          const std::string &station, const std::string &purpose,
                          const std::string &planText, std::optional<int> *attempt,
                          std::string *error)
{
    // NotRun is refused here. Incomplete runs are stored, but they get no attempt and are not
    // counted as judged runs below.
    if (result.verdict == Verdict::NotRun) {
        *error = Failed(path_, Tr("a run that has not ended cannot be stored"));
        return false;
    }
    std::string why;
    Transaction t(db_);
    if (!t.Begin(&why)) {
        *error = Failed(path_, why);
        return false;
    }
    const std::string start = UtcIso(result.start);
    std::optional<int> counted;
    // Times are ISO UTC strings compared as text, and COALESCE with '' makes every earlier run
    // count when the unit has no repair. For example, with a repair at 09:00, judged runs at 10:00
    // and 11:00 and this run starting at 12:00, the count is 2 and the attempt is 3. The count
    // runs under the write lock taken by Begin, so no other run can be committed between counting
    // and inserting.
    if (result.verdict != Verdict::Incomplete) {
        // The judged runs of this unit since its last repair; a repair at the very time of a
        // run comes before it.
        Statement s(db_, "SELECT COUNT(*) FROM run WHERE serial = ?1 AND plan_name = ?2"
                         " AND verdict IN ('PASS', 'FAIL') AND start_utc < ?3"
                         " AND start_utc >= COALESCE((SELECT MAX(time_utc) FROM repair"
                         "   WHERE serial = ?1 AND time_utc <= ?3), '')");
        s.Bind(1, result.serial).Bind(2, result.planName).Bind(3, start);
        if (s.Step() != SQLITE_ROW) {
            *error = Failed(path_, Why(db_));
            return false;
        }
        // Adding 1 counts this run itself, so a unit's first judged run since its last repair is
        // attempt 1.
        counted = int(s.Int(0)) + 1;
    }
    // The document is built with the attempt already inside it, so document_sha256 also covers the
    // attempt.
    const std::string document = RunDocument(result, RunContext{runId, station, purpose, counted});
    // ON CONFLICT DO NOTHING means a plan file used by many runs is stored once, keeping the name
    // and text from its first run.
    Statement plan(db_, "INSERT INTO plan (sha256, name, text) VALUES (?1, ?2, ?3)"
                        " ON CONFLICT (sha256) DO NOTHING");
    plan.Bind(1, result.planSha256).Bind(2, result.planName).Bind(3, planText);
    Statement run(db_, "INSERT INTO run (run_id, station, serial, plan_name, plan_sha256, "
                       "operator, attempt, purpose, start_utc, end_utc, verdict, stop_reason, "
                       "document, document_sha256)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    run.Bind(1, runId).Bind(2, station).Bind(3, result.serial).Bind(4, result.planName);
    run.Bind(5, result.planSha256).Bind(6, result.operatorName);
    if (counted)
        run.Bind(7, static_cast<long long>(*counted));
    else
        run.BindNull(7);
    run.Bind(8, purpose).Bind(9, start).Bind(10, UtcIso(result.end));
    run.Bind(11, VerdictId(result.verdict)).Bind(12, result.stopReason);
    run.Bind(13, document).Bind(14, Sha256Hex(document));
    // The outbox row is inserted in the same transaction as the run, so a committed run always has
    // an outbox entry and neither can exist without the other.
    Statement outbox(db_, "INSERT INTO outbox (kind, id) VALUES ('run', ?1)");
    outbox.Bind(1, runId);
    // The || chain stops at the first failure. why is filled only when Commit itself fails, so
    // otherwise Why(db_) supplies the failing statement's message, and the Transaction then rolls
    // everything back.
    if (!plan.Run() || !run.Run() || !outbox.Run() || !t.Commit(&why)) {
        *error = Failed(path_, why.empty() ? Why(db_) : why);
        return false;
    }
    *attempt = counted;
    // *attempt is written only here, after the commit, so on failure the caller's value is left
    // unchanged.
    return true;
}

bool StationDb::CommitRepair(const RepairRecord &r, std::string *error)
{
    std::string why;
    Transaction t(db_);
    if (!t.Begin(&why)) {
        *error = Failed(path_, why);
        return false;
    }
    Statement repair(db_, "INSERT INTO repair (repair_id, station, serial, time_utc, technician,"
                          " code, note) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    repair.Bind(1, r.repairId).Bind(2, r.station).Bind(3, r.serial).Bind(4, r.timeUtc);
    repair.Bind(5, r.technician).Bind(6, r.code).Bind(7, r.note);
    Statement outbox(db_, "INSERT INTO outbox (kind, id) VALUES ('repair', ?1)");
    outbox.Bind(1, r.repairId);
    if (!repair.Run() || !outbox.Run() || !t.Commit(&why)) {
        *error = Failed(path_, why.empty() ? Why(db_) : why);
        return false;
    }
    return true;
}

// The LEFT JOINs fill only the side that matches the item's kind. A run item leaves the repair
// columns empty, and a repair item leaves the document and plan columns empty. The query returns
// at most `limit` items that are neither sent nor refused, oldest seq first.
std::vector<OutboxItem> StationDb::Pending(int limit, std::string *error)
{
    std::vector<OutboxItem> items;
    Statement s(db_, "SELECT o.seq, o.kind, o.id, r.document, r.document_sha256, p.sha256, p.name,"
                     " p.text, h.station, h.serial, h.time_utc, h.technician, h.code, h.note"
                     " FROM outbox o"
                     " LEFT JOIN run r ON o.kind = 'run' AND r.run_id = o.id"
                     " LEFT JOIN plan p ON p.sha256 = r.plan_sha256"
                     " LEFT JOIN repair h ON o.kind = 'repair' AND h.repair_id = o.id"
                     " WHERE o.sent_utc IS NULL AND o.refused IS NULL ORDER BY o.seq LIMIT ?1");
    s.Bind(1, static_cast<long long>(limit));
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        OutboxItem item;
        item.seq = s.Int(0);
        item.kind = s.Text(1);
        item.id = s.Text(2);
        item.document = s.Text(3);
        item.documentSha256 = s.Text(4);
        item.planSha256 = s.Text(5);
        item.planName = s.Text(6);
        item.planText = s.Text(7);
        // A RepairRecord is built for every item; for a run item, every field but the id comes
        // from NULL columns and reads as empty.
        item.repair = RepairRecord{item.id,    s.Text(8),  s.Text(9), s.Text(10),
                                   s.Text(11), s.Text(12), s.Text(13)};
        items.push_back(std::move(item));
    }
    // On an error, the rows read so far are dropped, so the caller never gets part of a batch
    // together with an error.
    if (rc != SQLITE_DONE) {
        *error = Failed(path_, Why(db_));
        items.clear();
    }
    return items;
}

// All seqs get the same timestamp in one transaction, and any failed update rolls back the whole
// batch. A seq with no outbox row updates nothing and is not an error.
bool StationDb::MarkSent(const std::vector<long long> &seqs, std::string *error)
{
    std::string why;
    Transaction t(db_);
    if (!t.Begin(&why)) {
        *error = Failed(path_, why);
        return false;
    }
    const std::string now = UtcIso(std::chrono::system_clock::now());
    for (long long seq : seqs) {
        Statement s(db_, "UPDATE outbox SET sent_utc = ?1 WHERE seq = ?2");
        if (!s.Bind(1, now).Bind(2, seq).Run()) {
            *error = Failed(path_, Why(db_));
            return false;
        }
    }
    if (!t.Commit(&why)) {
        *error = Failed(path_, why);
        return false;
    }
    return true;
}

// This runs outside any transaction, so each refusal is committed on its own. A refused value that
// is not NULL keeps the row out of Pending from then on.
bool StationDb::MarkRefused(long long seq, const std::string &why, std::string *error)
{
    Statement s(db_, "UPDATE outbox SET refused = ?1 WHERE seq = ?2");
    if (!s.Bind(1, why).Bind(2, seq).Run()) {
        *error = Failed(path_, Why(db_));
        return false;
    }
    return true;
}

// Only unsent rows are read. A row whose refused column is NULL or empty counts as waiting, and
// any other row counts as refused, listed as "kind id: why".
StationDb::OutboxCounts StationDb::Outbox(std::string *error)
{
    OutboxCounts counts;
    Statement s(db_, "SELECT kind, id, refused FROM outbox WHERE sent_utc IS NULL ORDER BY seq");
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        if (s.Text(2).empty()) {
            ++counts.waiting;
        } else {
            ++counts.refused;
            counts.refusals.push_back(s.Text(0) + " " + s.Text(1) + ": " + s.Text(2));
        }
    }
    if (rc != SQLITE_DONE)
        *error = Failed(path_, Why(db_));
    return counts;
}

// This returns the plan of the run with the latest start_utc, or an empty string when there is no
// run or the query fails.
std::string StationDb::LatestPlan()
{
    Statement s(db_, "SELECT plan_sha256 FROM run ORDER BY start_utc DESC LIMIT 1");
    return s.Step() == SQLITE_ROW ? s.Text(0) : std::string();
}

namespace {

// The day is bound as parameter 1 only when it is given. Each row is read in column order: the
// first column as text, then six integers.
std::vector<YieldRow> ReadYields(sqlite3 *db, const std::string &sql, const std::string &day,
                                 std::string *error)
{
    std::vector<YieldRow> rows;
    Statement s(db, sql.c_str());
    if (!day.empty())
        s.Bind(1, day);
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW)
        rows.push_back(
            YieldRow{s.Text(0), s.Int(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5), s.Int(6)});
    if (rc != SQLITE_DONE)
        *error = Why(db);
    return rows;
}

} // namespace

std::vector<YieldRow> StationDb::Yields(YieldGroup group, const std::string &day,
                                        std::string *error)
{
    std::string why;
    std::vector<YieldRow> rows = ReadYields(db_, YieldQuery(group, !day.empty()), day, &why);
    if (!why.empty())
        *error = Failed(path_, why);
    return rows;
}

YieldRow StationDb::YieldTotal(const std::string &day, std::string *error)
{
    std::string why;
    std::vector<YieldRow> rows = ReadYields(db_, YieldTotalQuery(!day.empty()), day, &why);
    if (!why.empty())
        *error = Failed(path_, why);
    // Only the first row is used, and no rows gives a default-built YieldRow.
    return rows.empty() ? YieldRow{} : rows.front();
}

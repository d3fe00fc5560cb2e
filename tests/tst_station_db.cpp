// SPDX-License-Identifier: GPL-3.0-or-later
// The station's database (results/station_db.h): a run and its outbox row in one commit, the
// attempts a repair resets, the yields its SQL gives, and a file of the older schema brought up
// to date.
#include "results/run_id.h"
#include "results/station_db.h"
#include "results/station_schema.h"
#include "tests/unit_result_samples.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <set>

namespace {

using namespace std::chrono_literals;

struct Unit
{
    const char *serial;
    const char *verdict; // PASS, FAIL, INCOMPLETE
    int minute;          // start, minutes after samples::Start()
    const char *station = "ST01";
    const char *purpose = "production";
    const char *plan = "TDA6508 incoming inspection";
};

UnitResult Result(const Unit &u)
{
    UnitResult r = samples::PassedUnit(u.serial, samples::Start() + std::chrono::minutes(u.minute));
    r.planName = u.plan;
    const std::string v = u.verdict;
    r.verdict = v == "PASS" ? Verdict::Pass : v == "FAIL" ? Verdict::Fail : Verdict::Incomplete;
    return r;
}

// The attempt the database counted; 0 for none.
int Commit(StationDb &db, const Unit &u)
{
    std::optional<int> attempt;
    std::string why;
    const UnitResult r = Result(u);
    if (!db.CommitRun(r, NewRunId(r.start), u.station, u.purpose, "plan text", &attempt, &why))
        qFatal("commit: %s", why.c_str());
    return attempt.value_or(0);
}

void Repair(StationDb &db, const char *serial, int minute)
{
    const auto t = samples::Start() + std::chrono::minutes(minute);
    std::string why;
    char time[32];
    const std::time_t s = std::chrono::system_clock::to_time_t(t);
    std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&s));
    QVERIFY2(db.CommitRepair({NewRunId(t), "ST01", serial, time, "Petrov", "R12", ""}, &why),
             why.c_str());
}

long long Count(StationDb &db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &s, nullptr);
    const long long n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int64(s, 0) : -1;
    sqlite3_finalize(s);
    return n;
}

QString Text(StationDb &db, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db.handle(), sql, -1, &s, nullptr);
    QString text;
    if (sqlite3_step(s) == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return text;
}

} // namespace

class StationDbTest : public QObject
{
    Q_OBJECT

private slots:
    void runIds();
    void committedWithItsOutboxRow();
    void failedCommitLeavesNothing();
    void attempts();
    void yields();
    void olderFileBroughtUpToDate();
    void newerFileRefused();
};

// Version 7, variant 10, the time first: sorted as made, never the same twice.
void StationDbTest::runIds()
{
    const auto t = samples::Start();
    const std::string a = NewRunId(t), b = NewRunId(t + 1ms), c = NewRunId(t + 1ms);
    QVERIFY(
        QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
            .match(QString::fromStdString(a))
            .hasMatch());
    // 2026-12-14T14:12:17.250Z is 1797257537250 ms: 0x01A274E5A6E2.
    QCOMPARE(QString::fromStdString(a.substr(0, 13)), QString("01a274e5-a6e2"));
    QVERIFY(a < b);
    QVERIFY(b != c);
    QVERIFY(IsRunId(a));
    QVERIFY(!IsRunId("01a2737d-5502-7000-8000-00000000000"));
    QVERIFY(!IsRunId("01A2737D-5502-7000-8000-000000000000"));
}

void StationDbTest::committedWithItsOutboxRow()
{
    QTemporaryDir dir;
    std::string why;
    // Folders to the file are made: a station's first run creates its database.
    const std::string path = dir.filePath("a/b/station.sqlite").toStdString();
    auto db = StationDb::Open(path, &why);
    QVERIFY2(db, why.c_str());
    QCOMPARE(Commit(*db, {"SN1", "FAIL", 0}), 1);
    const std::vector<OutboxItem> items = db->Pending(10, &why);
    QCOMPARE(items.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(items[0].kind), QString("run"));
    QCOMPARE(QString::fromStdString(items[0].planText), QString("plan text"));
    QCOMPARE(QString::fromStdString(items[0].planSha256),
             QString("9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    const QString doc = QString::fromStdString(items[0].document);
    QVERIFY(doc.contains("\"serial\":\"SN1\""));
    QVERIFY(doc.contains("\"verdict\":\"FAIL\""));
    QVERIFY(doc.contains("\"attempt\":1"));
    QVERIFY(doc.contains("\"lock_time_ms\":[0.8,"));
    QCOMPARE(items[0].documentSha256.size(), std::size_t(64));
    // WAL with full sync: a commit that returned is on the disk.
    QCOMPARE(Text(*db, "PRAGMA journal_mode"), QString("wal"));
    QCOMPARE(Count(*db, "PRAGMA synchronous"), 2LL);

    QVERIFY(db->MarkSent({items[0].seq}, &why));
    QVERIFY(db->Pending(10, &why).empty());
    QCOMPARE(db->Outbox(&why).waiting, 0LL);
    // A second program of the station sees the same file.
    auto other = StationDb::Open(path, &why);
    QVERIFY2(other, why.c_str());
    QCOMPARE(Count(*other, "SELECT COUNT(*) FROM run"), 1LL);
}

// The run and its outbox row go together or not at all: a run the line would never receive is
// not kept as if it were.
void StationDbTest::failedCommitLeavesNothing()
{
    QTemporaryDir dir;
    std::string why;
    auto db = StationDb::Open(dir.filePath("s.sqlite").toStdString(), &why);
    QVERIFY(db);
    QCOMPARE(sqlite3_exec(db->handle(),
                          "CREATE TRIGGER full BEFORE INSERT ON outbox"
                          " BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    std::optional<int> attempt = 7;
    const UnitResult r = Result({"SN1", "PASS", 0});
    QVERIFY(!db->CommitRun(r, NewRunId(), "ST01", "production", "", &attempt, &why));
    QVERIFY2(QString::fromStdString(why).contains("database or disk is full"), why.c_str());
    QCOMPARE(attempt, std::optional<int>(7)); // untouched
    QCOMPARE(Count(*db, "SELECT COUNT(*) FROM run"), 0LL);
    QCOMPARE(Count(*db, "SELECT COUNT(*) FROM plan"), 0LL);
    // A run that has not ended is never stored.
    UnitResult running = r;
    running.verdict = Verdict::NotRun;
    sqlite3_exec(db->handle(), "DROP TRIGGER full", nullptr, nullptr, nullptr);
    QVERIFY(!db->CommitRun(running, NewRunId(), "ST01", "production", "", &attempt, &why));
    QCOMPARE(Count(*db, "SELECT COUNT(*) FROM run"), 0LL);
}

// Judged runs of a serial with one plan since its last repair; an incomplete run is none.
void StationDbTest::attempts()
{
    QTemporaryDir dir;
    std::string why;
    auto db = StationDb::Open(dir.filePath("s.sqlite").toStdString(), &why);
    QVERIFY(db);
    QCOMPARE(Commit(*db, {"A", "FAIL", 0}), 1);
    QCOMPARE(Commit(*db, {"A", "INCOMPLETE", 1}), 0);
    QCOMPARE(Commit(*db, {"A", "FAIL", 2}), 2);
    QCOMPARE(Commit(*db, {"B", "PASS", 3}), 1);
    QCOMPARE(Commit(*db, {"A", "PASS", 4, "ST01", "production", "another plan"}), 1);
    Repair(*db, "A", 5);
    QCOMPARE(Commit(*db, {"A", "PASS", 5}), 1); // a repair at the very minute comes first
    QCOMPARE(Commit(*db, {"A", "PASS", 6}), 2);
    QCOMPARE(Commit(*db, {"A", "PASS", 7, "ST02", "golden"}), 3); // a check counts as a run
    // The view the reports read counts the same.
    QCOMPARE(Text(*db, "SELECT group_concat(attempt, ',') FROM (SELECT attempt FROM judged_run"
                       " WHERE serial = 'A' AND plan_name <> 'another plan' ORDER BY start_utc)"),
             QString("1,2,1,2,3"));
}

// First-pass yield: attempt-1 runs that passed; final: units whose last run passed; golden
// and other checks left out; incomplete runs counted nowhere.
void StationDbTest::yields()
{
    QTemporaryDir dir;
    std::string why;
    auto db = StationDb::Open(dir.filePath("s.sqlite").toStdString(), &why);
    QVERIFY(db);
    const int day = 24 * 60;
    for (const Unit &u : std::initializer_list<Unit>{
             {"A", "PASS", 0},
             {"B", "FAIL", 1},
             {"B", "PASS", 2},         // retest: final pass
             {"C", "FAIL", 3, "ST02"}, //
             {"C", "FAIL", 4, "ST02"}, // retest: still failing
             {"D", "INCOMPLETE", 5},   // counted nowhere
             {"G", "FAIL", 6, "ST01", "golden"},
             {"E", "PASS", day + 1, "ST02"},
             {"B", "FAIL", day + 2, "ST02"}, // the next day: attempt 3 of B
         })
        Commit(*db, u);
    const YieldRow total = db->YieldTotal({}, &why);
    QVERIFY2(why.empty(), why.c_str());
    QCOMPARE(total.runs, 7LL);
    QCOMPARE(total.retests, 3LL);
    QCOMPARE(total.firstRuns, 4LL);
    QCOMPARE(total.firstPassed, 2LL); // A, E
    QCOMPARE(total.units, 4LL);       // A B C E
    QCOMPARE(total.finalPassed, 2LL); // A, E (B failed last, the next day)

    auto text = [](const std::vector<YieldRow> &rows) {
        QStringList out;
        for (const YieldRow &r : rows)
            out << QString("%1 %2 %3 %4/%5 %6/%7")
                       .arg(QString::fromStdString(r.group))
                       .arg(r.runs)
                       .arg(r.retests)
                       .arg(r.firstPassed)
                       .arg(r.firstRuns)
                       .arg(r.finalPassed)
                       .arg(r.units);
        return out.join(" | ");
    };
    QCOMPARE(text(db->Yields(YieldGroup::Day, {}, &why)),
             QString("2026-12-14 5 2 1/3 2/3 | 2026-12-15 2 1 1/1 1/2"));
    QCOMPARE(text(db->Yields(YieldGroup::Station, {}, &why)),
             QString("ST01 3 1 1/2 2/2 | ST02 4 2 1/2 1/3"));
    QCOMPARE(text(db->Yields(YieldGroup::Day, "2026-12-15", &why)),
             QString("2026-12-15 2 1 1/1 1/2"));
    QVERIFY2(why.empty(), why.c_str());
}

// A file of schema version 1 with a run in it: opened, it is at the current version and its
// run is in the reports.
void StationDbTest::olderFileBroughtUpToDate()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("old.sqlite").toStdString();
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw, StationSchemaSteps(0).front().c_str(), nullptr, nullptr, nullptr),
             SQLITE_OK);
    QCOMPARE(sqlite3_exec(raw,
                          "INSERT INTO plan VALUES ('p', 'plan', 'text');"
                          "INSERT INTO run VALUES ('01a2737d-5502-7000-8000-000000000000', "
                          "'ST01', 'SN9', 'plan', 'p', '', 1, 'production', "
                          "'2026-12-14T14:12:17.250Z', '2026-12-14T14:13:02.750Z', 'PASS', '', "
                          "'{}', 'x');"
                          "INSERT INTO outbox (kind, id) VALUES ('run', "
                          "'01a2737d-5502-7000-8000-000000000000');",
                          nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_close(raw);

    std::string why;
    auto db = StationDb::Open(path, &why);
    QVERIFY2(db, why.c_str());
    QCOMPARE(db->SchemaVersion(), 2);
    QCOMPARE(StationDb::CurrentSchemaVersion(), 2);
    const YieldRow total = db->YieldTotal({}, &why);
    QCOMPARE(total.firstPassed, 1LL);
    QCOMPARE(total.units, 1LL);
    QCOMPARE(db->Outbox(&why).waiting, 1LL);
}

void StationDbTest::newerFileRefused()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("new.sqlite").toStdString();
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    sqlite3_exec(raw, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    std::string why;
    QVERIFY(!StationDb::Open(path, &why));
    QVERIFY2(QString::fromStdString(why).contains("schema version 9"), why.c_str());
    QVERIFY2(QString::fromStdString(why).contains(QString::fromStdString(path)), why.c_str());
}

QTEST_APPLESS_MAIN(StationDbTest)
#include "tst_station_db.moc"

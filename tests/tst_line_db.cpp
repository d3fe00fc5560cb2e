// SPDX-License-Identifier: GPL-3.0-or-later
// The line database (results/line_db.h, line_sync.h) on a PostgreSQL cluster of the test's
// own: what a station sends arrives once, in the documented tables; a resend of the same run
// changes nothing and one with other content is refused and said; the heartbeat; a database of
// the older schema brought up to date; connection strings never shown with their password.
#include "results/line_db.h"
#include "results/line_schema.h"
#include "results/line_sync.h"
#include "results/run_id.h"
#include "results/station_db.h"
#include "tests/pg_cluster.h"
#include "tests/unit_result_samples.h"

#include <QTest>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

using namespace std::chrono_literals;

// The test's own look into the line: the first column of the first row, as text.
QString Query(PGconn *c, const char *sql)
{
    PGresult *r = PQexec(c, sql);
    QString out;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
        out = QString::fromUtf8(PQgetvalue(r, 0, 0));
    else if (PQresultStatus(r) != PGRES_TUPLES_OK)
        out = "error: " + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return out;
}

void Exec(sqlite3 *db, const char *sql)
{
    char *why = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &why) != SQLITE_OK)
        qFatal("sqlite: %s", why);
}

} // namespace

class LineDbTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void runsArriveOnce();
    void alteredResendRefused();
    void heartbeat();
    void olderSchemaBroughtUpToDate();
    void yieldsAsTheStationCounts();
    void unreachableLineNamedWithoutPassword();
    void conninfoShownWithoutPassword_data();
    void conninfoShownWithoutPassword();

private:
    void CommitThree();
    SyncReport Sync();

    std::unique_ptr<PgCluster> pg_;
    int db_ = 0; // a database of each test's own
    QString conninfo_;
    QTemporaryDir dir_;
    std::unique_ptr<StationDb> station_;
    std::unique_ptr<LineDb> line_;
    PGconn *look_ = nullptr;
};

void LineDbTest::initTestCase()
{
    pg_ = std::make_unique<PgCluster>();
    QVERIFY2(pg_->ok(), qPrintable(pg_->error()));
    qputenv("PGPASSFILE", pg_->passFile().toUtf8());
}

void LineDbTest::init()
{
    const QString name = QString("line%1").arg(++db_);
    PGconn *admin = PQconnectdb(pg_->socketConninfo().toUtf8().constData());
    QCOMPARE(PQstatus(admin), CONNECTION_OK);
    PQclear(PQexec(admin, ("CREATE DATABASE " + name).toUtf8().constData()));
    PQfinish(admin);
    conninfo_ = pg_->conninfo(name);
    std::string why;
    station_ = StationDb::Open(dir_.filePath(name + ".sqlite").toStdString(), &why);
    QVERIFY2(station_, why.c_str());
    line_ = LineDb::Connect(conninfo_.toStdString(), &why);
    QVERIFY2(line_, why.c_str());
    look_ = PQconnectdb(pg_->socketConninfo(name).toUtf8().constData());
    QCOMPARE(PQstatus(look_), CONNECTION_OK);
    PQclear(PQexec(look_, "SET client_min_messages = warning"));
}

void LineDbTest::cleanup()
{
    PQfinish(look_);
    look_ = nullptr;
    line_.reset();
    station_.reset();
}

// A failed unit with two sweeps, a passed one, an incomplete one, and a repair.
void LineDbTest::CommitThree()
{
    std::optional<int> attempt;
    std::string why;
    const UnitResult failed = samples::FailedUnit();
    QVERIFY(station_->CommitRun(failed, NewRunId(failed.start), "ST07", "production", "[plan]",
                                &attempt, &why));
    const UnitResult passed = samples::PassedUnit("SN-2026-0043", samples::Start() + 1min);
    QVERIFY(station_->CommitRun(passed, NewRunId(passed.start), "ST07", "production", "[plan]",
                                &attempt, &why));
    UnitResult incomplete = samples::IncompleteUnit();
    incomplete.start += 2min;
    QVERIFY(station_->CommitRun(incomplete, NewRunId(incomplete.start), "ST07", "production",
                                "[plan]", &attempt, &why));
    QVERIFY(station_->CommitRepair({NewRunId(), "ST07", "SN-2026-0042", "2026-12-14T15:00:00.000Z",
                                    "Petrov", "R12", "C41 replaced"},
                                   &why));
}

SyncReport LineDbTest::Sync()
{
    SyncOptions options;
    options.station = "ST07";
    options.program = "tuner-cli 2.0.0.0";
    options.batch = 2; // several batches
    return SyncOutbox(*station_, *line_, options);
}

void LineDbTest::runsArriveOnce()
{
    CommitThree();
    SyncReport r = Sync();
    QVERIFY2(r.error.empty(), r.error.c_str());
    QCOMPARE(r.sent, 4LL);
    QCOMPARE(r.backlog, 0LL);
    QCOMPARE(Query(look_, "SELECT string_agg(serial || ' ' || verdict || ' ' ||"
                          " coalesce(attempt::text, '-'), ', ' ORDER BY start_utc) FROM run"),
             QString("SN-2026-0042 FAIL 1, SN-2026-0043 PASS 1, SN-2026-0042 INCOMPLETE -"));
    QCOMPARE(Query(look_, "SELECT count(*) FROM step_result"), QString("14"));
    // Each judged number with its limits: the failed sweep's unlocked points against 0.
    QCOMPARE(Query(look_, "SELECT value || ' ' || coalesce(low::text, '-') || ' ' || high || ' '"
                          " || unit FROM measurement m JOIN run USING (run_id)"
                          " WHERE verdict = 'FAIL' AND name = 'unlocked_points'"),
             QString("2 - 0 points"));
    QCOMPARE(Query(look_, "SELECT value || ' ' || low || ' ' || high FROM measurement m"
                          " JOIN run USING (run_id) WHERE verdict = 'FAIL' AND name = 'adc'"),
             QString("4 2 5"));
    // A sweep is one row of arrays, its unlocked points where the station saw them.
    QCOMPARE(Query(look_, "SELECT point_count || ' ' || array_length(frequency_khz, 1) || ' ' ||"
                          " (SELECT string_agg(f::text, ',') FROM unnest(frequency_khz, locked)"
                          "  AS p(f, l) WHERE NOT l)"
                          " FROM step_points JOIN run USING (run_id)"
                          " WHERE verdict = 'FAIL' AND step_index = 3"),
             QString("40 40 175000,180000"));
    QCOMPARE(Query(look_, "SELECT technician || ' ' || code || ' ' || note FROM repair"),
             QString("Petrov R12 C41 replaced"));
    QCOMPARE(Query(look_, "SELECT text FROM plan"), QString("[plan]"));

    // The uploader died after the line's commit, before its mark: everything goes again, and
    // the line takes it as held.
    Exec(station_->handle(), "UPDATE outbox SET sent_utc = NULL");
    r = Sync();
    QVERIFY2(r.error.empty(), r.error.c_str());
    QCOMPARE(r.sent, 4LL);
    QCOMPARE(r.refused, 0LL);
    QCOMPARE(Query(look_, "SELECT count(*) || ' ' || count(DISTINCT run_id) FROM run"),
             QString("3 3"));
    QCOMPARE(Query(look_, "SELECT count(*) FROM step_result"), QString("14"));
    QCOMPARE(Query(look_, "SELECT count(*) FROM repair"), QString("1"));
    // Nothing waits: the next pass sends nothing.
    QCOMPARE(Sync().sent, 0LL);
}

// Other content under an identity the line holds: refused, said, kept out of later passes; the
// line keeps what it had.
void LineDbTest::alteredResendRefused()
{
    CommitThree();
    QCOMPARE(Sync().sent, 4LL);
    const QString before = Query(look_, "SELECT document_sha256 FROM run WHERE verdict = 'FAIL'");
    Exec(station_->handle(), "UPDATE run SET document = replace(document, '\"FAIL\"', '\"PASS\"'),"
                             " document_sha256 = 'edited' WHERE verdict = 'FAIL'");
    Exec(station_->handle(), "UPDATE outbox SET sent_utc = NULL");
    const SyncReport r = Sync();
    QVERIFY2(r.error.empty(), r.error.c_str());
    QCOMPARE(r.refused, 1LL);
    QCOMPARE(r.sent, 3LL);
    QCOMPARE(r.refusals.size(), std::size_t(1));
    const QString why = QString::fromStdString(r.refusals.front());
    QVERIFY2(why.contains("other content") && why.contains("edited") && why.contains(before),
             qPrintable(why));
    QCOMPARE(Query(look_, "SELECT document_sha256 FROM run WHERE verdict = 'FAIL'"), before);
    std::string error;
    const StationDb::OutboxCounts counts = station_->Outbox(&error);
    QCOMPARE(counts.refused, 1LL);
    QCOMPARE(counts.waiting, 0LL);
    QCOMPARE(Sync().refused, 0LL); // not sent again
}

void LineDbTest::heartbeat()
{
    CommitThree();
    SyncOptions options;
    options.station = "ST07";
    options.program = "tuner-test 2.0.0.0";
    options.batch = 1;
    int batches = 0;
    options.afterCommit = [&] { ++batches; };
    const SyncReport r = SyncOutbox(*station_, *line_, options);
    QVERIFY2(r.error.empty(), r.error.c_str());
    QCOMPARE(batches, 4);
    QCOMPARE(Query(look_, "SELECT station || ' ' || backlog || ' ' || program || ' ' ||"
                          " plan_sha256 FROM heartbeat"),
             QString("ST07 0 tuner-test 2.0.0.0 "
                     "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08"));
    QCOMPARE(Query(look_, "SELECT now() - last_contact_utc < interval '1 hour' FROM heartbeat"),
             QString("t"));
}

// A line database made by the first version of the schema, with a run in it.
void LineDbTest::olderSchemaBroughtUpToDate()
{
    PQclear(PQexec(look_, "DROP SCHEMA public CASCADE; CREATE SCHEMA public"));
    PGresult *r = PQexec(look_, LineSchemaSteps(0).front().c_str());
    QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    r = PQexec(look_,
               "INSERT INTO station (name) VALUES ('ST01');"
               "INSERT INTO plan (sha256, name, text) VALUES (repeat('a', 64), 'p', '');"
               "INSERT INTO run (run_id, station, serial, plan_sha256, plan_name, operator,"
               " program, connection, attempt, purpose, start_utc, end_utc, verdict,"
               " stop_reason, chip_silent, document_sha256) VALUES"
               " ('01a274e5-a6e2-7000-8000-000000000000', 'ST01', 'SN1', repeat('a', 64), 'p',"
               " '', '', '', 1, 'production', '2026-12-14T14:12:17.250Z',"
               " '2026-12-14T14:13:02Z', 'PASS', '', false, 'x')");
    QCOMPARE(PQresultStatus(r), PGRES_COMMAND_OK);
    PQclear(r);
    QCOMPARE(Query(look_, "SELECT version FROM schema_version"), QString("1"));

    line_.reset();
    std::string why;
    line_ = LineDb::Connect(conninfo_.toStdString(), &why);
    QVERIFY2(line_, why.c_str());
    QCOMPARE(line_->SchemaVersion(&why), 2);
    QCOMPARE(LineSchemaVersion(), 2);
    QCOMPARE(Query(look_, "SELECT serial || ' ' || day || ' ' || attempt FROM judged_run"),
             QString("SN1 2026-12-14 1"));
    // A second connection finds it up to date and changes nothing.
    auto again = LineDb::Connect(conninfo_.toStdString(), &why);
    QVERIFY2(again, why.c_str());
    QCOMPARE(Query(look_, "SELECT count(*) FROM run"), QString("1"));

    PQclear(PQexec(look_, "UPDATE schema_version SET version = 9"));
    QVERIFY(!LineDb::Connect(conninfo_.toStdString(), &why));
    QVERIFY2(QString::fromStdString(why).contains("schema version 9"), why.c_str());
}

// The same query over the same runs gives the same yields in SQLite and in PostgreSQL; a unit
// retested at another station is a retest in the line.
void LineDbTest::yieldsAsTheStationCounts()
{
    std::optional<int> attempt;
    std::string why;
    int minute = 0;
    for (const auto &[serial, verdict] :
         std::initializer_list<std::pair<const char *, Verdict>>{{"A", Verdict::Fail},
                                                                 {"A", Verdict::Pass},
                                                                 {"B", Verdict::Pass},
                                                                 {"C", Verdict::Fail},
                                                                 {"D", Verdict::Incomplete}}) {
        UnitResult u =
            samples::PassedUnit(serial, samples::Start() + std::chrono::minutes(++minute));
        u.verdict = verdict;
        QVERIFY(
            station_->CommitRun(u, NewRunId(u.start), "ST07", "production", "", &attempt, &why));
    }
    QCOMPARE(Sync().sent, 5LL);
    const YieldRow s = station_->YieldTotal({}, &why), l = line_->YieldTotal({}, &why);
    QVERIFY2(why.empty(), why.c_str());
    QCOMPARE(QString("%1 %2 %3/%4 %5/%6")
                 .arg(l.runs)
                 .arg(l.retests)
                 .arg(l.firstPassed)
                 .arg(l.firstRuns)
                 .arg(l.finalPassed)
                 .arg(l.units),
             QString("4 1 1/3 2/3"));
    QCOMPARE(s.runs, l.runs);
    QCOMPARE(s.firstPassed, l.firstPassed);
    QCOMPARE(s.finalPassed, l.finalPassed);
    QCOMPARE(line_->Yields(YieldGroup::Day, "2026-12-14", &why).size(), std::size_t(1));
}

void LineDbTest::unreachableLineNamedWithoutPassword()
{
    std::string why;
    QVERIFY(!LineDb::Connect("postgresql://postgres:hunter2@127.0.0.1:1/line", &why));
    const QString text = QString::fromStdString(why);
    QVERIFY2(text.contains("host=127.0.0.1") && text.contains("port=1"), qPrintable(text));
    QVERIFY2(!text.contains("hunter2"), qPrintable(text));
}

void LineDbTest::conninfoShownWithoutPassword_data()
{
    QTest::addColumn<QString>("conninfo");
    QTest::addColumn<bool>("hasPassword");
    QTest::addColumn<QString>("shown");
    QTest::newRow("uri") << "postgresql://line@db.plant:5433/results" << false
                         << "user=line dbname=results host=db.plant port=5433";
    QTest::newRow("uri with password") << "postgresql://line:hunter2@db.plant/results" << true
                                       << "user=line dbname=results host=db.plant";
    QTest::newRow("keywords with password")
        << "host=db.plant password=hunter2 dbname=r" << true << "dbname=r host=db.plant";
    QTest::newRow("unreadable") << "host='db.plant password=hunter2" << false
                                << "(unreadable connection string)";
}

void LineDbTest::conninfoShownWithoutPassword()
{
    QFETCH(QString, conninfo);
    QFETCH(bool, hasPassword);
    QFETCH(QString, shown);
    QCOMPARE(ConninfoHasPassword(conninfo.toStdString()), hasPassword);
    QCOMPARE(QString::fromStdString(ConninfoForDisplay(conninfo.toStdString())), shown);
}

QTEST_GUILESS_MAIN(LineDbTest)
#include "tst_line_db.moc"

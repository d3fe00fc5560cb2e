// SPDX-License-Identifier: GPL-3.0-or-later
// A line of three stations on the simulated selector with faults (unlocked ranges, a lost
// port), 300 units in all, each committed to its station's file as tuner-cli test commits it,
// sent by tuner-cli db sync to a PostgreSQL cluster of the test's own: through a stopped server
// and an uploader killed between the line's commit and its outbox mark. The line must end up
// holding exactly what the stations hold, once each, with the yields the stations' runs give.
#include "backend/backend.h"
#include "results/line_db.h"
#include "results/run_id.h"
#include "results/station_db.h"
#include "testrun/plan_file.h"
#include "testrun/runner.h"
#include "tests/cli_run.h"
#include "tests/pg_cluster.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <csignal>
#include <map>

namespace {

const char *const Plan = R"(
[plan]
name = "Line check"
serial_pattern = "TS[0-9]{6}"

[chip]
address = 0xC2

[receiver]
charge_pump_ua = 100

[[step]]
name = "Answers"
type = "answers"

[[step]]
name = "Lock 100 MHz"
type = "tune"
frequency_khz = 100000
lock_ms = 1000
adc = [0, 7]

[[step]]
name = "Sweep 100-140 MHz"
type = "sweep"
from_khz = 100000
to_khz = 140000
step_khz = 1000
lock_ms = 300
max_unlocked = 0
)";

constexpr int Units = 300;
constexpr int Stations = 3;

QString StationName(int s) { return QString("ST0%1").arg(s + 1); }

// Unit k's serial: every tenth, from 5 on, is the unit two before it (which failed) tested
// again at the next station; every twentieth of those after a repair.
QString Serial(int k) { return QString("TS%1").arg(k % 10 == 5 ? k - 2 : k, 6, 10, QChar('0')); }
bool RepairedBefore(int k) { return k % 20 == 15; }
// A failing unit: a point of the sweep never locks. A lost port: the run stops.
QString Faults(int k)
{
    if (k % 10 == 3)
        return "unlock=158000-158000";
    if (k % 25 == 11)
        return "lose-after=6";
    return {};
}

struct Run
{
    QString serial, plan, start, verdict, purpose;
};

// The test's own reading of a run: its document's serial, station, verdict, times, steps and
// numbers, as one line; and of the line's tables, the same line.
QString FromDocument(const QByteArray &document)
{
    const QJsonObject d = QJsonDocument::fromJson(document).object();
    QStringList parts{d["serial"].toString(), d["station"].toString(), d["verdict"].toString(),
                      d["start"].toString(),
                      d["attempt"].isNull() ? "-" : QString::number(d["attempt"].toInt())};
    for (const QJsonValue &v : d["steps"].toArray()) {
        const QJsonObject s = v.toObject();
        QStringList numbers;
        for (const QJsonValue &m : s["measurements"].toArray())
            numbers << m.toObject()["name"].toString() + "=" +
                           QString::number(m.toObject()["value"].toDouble(), 'g', 10);
        numbers.sort();
        parts << s["name"].toString() + ":" + s["verdict"].toString() + ":" + numbers.join(",") +
                     ":" +
                     QString::number(s["points"].toObject()["frequency_khz"].toArray().size());
    }
    return parts.join("|");
}

const char *const LineRunsSql = R"(
SELECT r.run_id, concat_ws('|', r.serial, r.station, r.verdict,
         to_char(r.start_utc AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.MS"Z"'),
         coalesce(r.attempt::text, '-'),
         (SELECT string_agg(s.name || ':' || s.verdict || ':' ||
                   coalesce((SELECT string_agg(m.name || '=' || m.value::text, ',' ORDER BY m.name)
                               FROM measurement m
                              WHERE m.run_id = s.run_id AND m.step_index = s.step_index), '') ||
                   ':' || coalesce((SELECT p.point_count FROM step_points p
                                     WHERE p.run_id = s.run_id AND p.step_index = s.step_index), 0),
                   '|' ORDER BY s.step_index)
            FROM step_result s WHERE s.run_id = r.run_id))
  FROM run r
)";

} // namespace

class LineE2ETest : public QObject
{
    Q_OBJECT

private slots:
    void threeStationsThroughOutagesAndKills();

private:
    void Test(int k);
    ProgramRun DbSync(int s, const QStringList &env = {});
    std::map<QString, QString> StationRuns(std::vector<Run> *runs,
                                           std::vector<std::pair<QString, QString>> *repairs);
    std::map<QString, QString> LineRuns();
    QString Line(const char *sql);

    QTemporaryDir dir_;
    std::unique_ptr<PgCluster> pg_;
    TestPlan plan_;
    std::vector<std::unique_ptr<StationDb>> stations_;
    PGconn *look_ = nullptr;
};

void LineE2ETest::Test(int k)
{
    const int s = k % Stations;
    std::string why;
    if (RepairedBefore(k)) {
        const auto now = std::chrono::system_clock::now();
        const std::time_t t = std::chrono::system_clock::to_time_t(now);
        char time[40];
        std::strftime(time, sizeof time, "%Y-%m-%dT%H:%M:%S.000Z", std::gmtime(&t));
        QVERIFY2(stations_[s]->CommitRepair({NewRunId(now), StationName(s).toStdString(),
                                             Serial(k).toStdString(), time, "Petrov", "R7", ""},
                                            &why),
                 why.c_str());
        QTest::qSleep(2); // the run after it starts later than the repair
    }
    BackendRequest request;
    request.kind = BackendRequest::Kind::Simulated;
    request.delay = NoBusDelay;
    // A fresh selector for each unit, as each unit on a line is powered up fresh.
    if (!Faults(k).isEmpty())
        QCOMPARE(QString::fromStdString(
                     AddSelectorFault(request.simulatedFaults, Faults(k).toStdString())),
                 QString());
    std::unique_ptr<Backend> backend = OpenBackend(request);
    backend->master().TakeFault();
    RunObserver quiet;
    const UnitIdentity unit{Serial(k).toStdString(), "Ivanova", "tuner-cli 2.0.0.0",
                            "selector model", NewRunId()};
    const UnitResult result = RunPlan(backend->master(), plan_, unit, quiet);
    std::optional<int> attempt;
    QVERIFY2(stations_[s]->CommitRun(result, unit.runId, StationName(s).toStdString(), "production",
                                     plan_.text, &attempt, &why),
             why.c_str());
}

ProgramRun LineE2ETest::DbSync(int s, const QStringList &env)
{
    return RunProgram(TUNER_CLI_BINARY,
                      {"db", "sync", "--line", pg_->conninfo("line"), "--station", StationName(s),
                       "--station-db", QString::fromStdString(stations_[s]->path())},
                      QStringList{"PGPASSFILE=" + pg_->passFile()} + env);
}

std::map<QString, QString>
LineE2ETest::StationRuns(std::vector<Run> *runs, std::vector<std::pair<QString, QString>> *repairs)
{
    std::map<QString, QString> out;
    for (auto &station : stations_) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(station->handle(),
                           "SELECT run_id, document, serial, plan_name, start_utc, verdict, purpose"
                           " FROM run",
                           -1, &st, nullptr);
        auto text = [&](int i) {
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        };
        while (sqlite3_step(st) == SQLITE_ROW) {
            out[text(0)] = FromDocument(text(1).toUtf8());
            if (runs)
                runs->push_back({text(2), text(3), text(4), text(5), text(6)});
        }
        sqlite3_finalize(st);
        if (repairs) {
            sqlite3_prepare_v2(station->handle(), "SELECT serial, time_utc FROM repair", -1, &st,
                               nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                repairs->push_back({text(0), text(1)});
            sqlite3_finalize(st);
        }
    }
    return out;
}

std::map<QString, QString> LineE2ETest::LineRuns()
{
    std::map<QString, QString> out;
    PGresult *r = PQexec(look_, LineRunsSql);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        qWarning("%s", PQresultErrorMessage(r));
    for (int i = 0; i < PQntuples(r); ++i)
        out[QString::fromUtf8(PQgetvalue(r, i, 0))] = QString::fromUtf8(PQgetvalue(r, i, 1));
    PQclear(r);
    return out;
}

QString LineE2ETest::Line(const char *sql)
{
    PGresult *r = PQexec(look_, sql);
    const QString out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0
                            ? QString::fromUtf8(PQgetvalue(r, 0, 0))
                            : "error: " + QString::fromUtf8(PQresultErrorMessage(r));
    PQclear(r);
    return out;
}

void LineE2ETest::threeStationsThroughOutagesAndKills()
{
    pg_ = std::make_unique<PgCluster>();
    QVERIFY2(pg_->ok(), qPrintable(pg_->error()));
    qputenv("PGPASSFILE", pg_->passFile().toUtf8()); // for the test's own look at the yields
    {
        PGconn *admin = PQconnectdb(pg_->socketConninfo().toUtf8().constData());
        PQclear(PQexec(admin, "CREATE DATABASE line"));
        PQfinish(admin);
    }
    QFile planFile(dir_.filePath("line-check.toml"));
    QVERIFY(planFile.open(QIODevice::WriteOnly));
    planFile.write(Plan);
    planFile.close();
    const PlanReading reading = ReadPlanFile(planFile.fileName().toStdString());
    QVERIFY2(reading.plan, reading.error.message.c_str());
    plan_ = *reading.plan;
    for (int s = 0; s < Stations; ++s) {
        std::string why;
        stations_.push_back(
            StationDb::Open(dir_.filePath(StationName(s) + ".sqlite").toStdString(), &why));
        QVERIFY2(stations_.back(), why.c_str());
    }

    // The first half, sent while the line is up.
    for (int k = 0; k < 150; ++k)
        Test(k);
    for (int s = 0; s < Stations; ++s) {
        const ProgramRun r = DbSync(s);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
    }

    // The line goes away: the stations go on testing, and their uploads wait.
    QVERIFY(pg_->Stop());
    for (int k = 150; k < 210; ++k)
        Test(k);
    {
        const ProgramRun r = DbSync(0);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("records wait in") && r.err.contains("host=127.0.0.1"),
                 qPrintable(r.err));
    }
    QVERIFY(pg_->Start());
    look_ = PQconnectdb(pg_->socketConninfo("line").toUtf8().constData());
    QCOMPARE(PQstatus(look_), CONNECTION_OK);

    // The uploader killed after the line's commit, before its outbox mark.
    const int before = Line("SELECT count(*) FROM run").toInt();
    {
        const QString hold = dir_.filePath("held");
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("PGPASSFILE", pg_->passFile());
        e.insert("TUNER_DB_SYNC_HOLD_AFTER_COMMIT", hold);
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(TUNER_CLI_BINARY,
                {"db", "sync", "--line", pg_->conninfo("line"), "--station", StationName(0),
                 "--station-db", QString::fromStdString(stations_[0]->path())});
        QVERIFY(p.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(hold), 120000);
        kill(pid_t(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
    }
    const int afterKill = Line("SELECT count(*) FROM run").toInt();
    QVERIFY2(afterKill > before, qPrintable(QString("%1 %2").arg(before).arg(afterKill)));
    std::string why;
    QVERIFY(stations_[0]->Outbox(&why).waiting > 0); // the sent batch still marked unsent

    // The rest of the shift, then everyone sends.
    for (int k = 210; k < Units; ++k)
        Test(k);
    for (int s = 0; s < Stations; ++s) {
        const ProgramRun r = DbSync(s);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(stations_[s]->Outbox(&why).waiting, 0LL);
    }

    // Exactly the union of the three files, each run once, with its content.
    std::vector<Run> runs;
    std::vector<std::pair<QString, QString>> repairs;
    const std::map<QString, QString> expected = StationRuns(&runs, &repairs);
    QCOMPARE(int(expected.size()), Units);
    QCOMPARE(Line("SELECT count(*) || ' ' || count(DISTINCT run_id) FROM run"),
             QString("%1 %1").arg(Units));
    const std::map<QString, QString> held = LineRuns();
    for (const auto &[id, content] : expected)
        QCOMPARE(held.count(id) ? held.at(id) : QString("missing"), content);
    QCOMPARE(Line("SELECT count(*) FROM repair"), QString::number(repairs.size()));
    QCOMPARE(
        Line("SELECT string_agg(station || ':' || backlog, ' ' ORDER BY station) FROM heartbeat"),
        QString("ST01:0 ST02:0 ST03:0"));

    // The faults did what they were planted for.
    int failed = 0, incomplete = 0;
    for (const Run &r : runs) {
        failed += r.verdict == "FAIL";
        incomplete += r.verdict == "INCOMPLETE";
    }
    QCOMPARE(incomplete, 12);
    QVERIFY(failed >= 25);
    QCOMPARE(Line("SELECT count(*) FROM run WHERE verdict = 'INCOMPLETE'"), QString("12"));

    // The yields, counted here from the stations' runs: attempts by serial and plan in time
    // order, a repair starting them again.
    std::sort(runs.begin(), runs.end(),
              [](const Run &a, const Run &b) { return a.start < b.start; });
    std::map<QString, int> attempts; // serial + epoch
    std::map<QString, QString> last; // serial: its last judged verdict
    int firstRuns = 0, firstPassed = 0, judged = 0, retests = 0;
    for (const Run &r : runs) {
        if (r.verdict == "INCOMPLETE")
            continue;
        ++judged;
        const int epoch = int(std::count_if(repairs.begin(), repairs.end(), [&](const auto &p) {
            return p.first == r.serial && p.second <= r.start;
        }));
        const int attempt = ++attempts[r.serial + "/" + r.plan + "/" + QString::number(epoch)];
        if (attempt == 1) {
            ++firstRuns;
            firstPassed += r.verdict == "PASS";
        } else {
            ++retests;
        }
        last[r.serial] = r.verdict;
    }
    const int finalPassed = int(
        std::count_if(last.begin(), last.end(), [](const auto &p) { return p.second == "PASS"; }));
    QVERIFY(retests > 0);
    std::unique_ptr<LineDb> line = LineDb::Connect(pg_->conninfo("line").toStdString(), &why);
    QVERIFY2(line, why.c_str());
    const YieldRow y = line->YieldTotal({}, &why);
    QVERIFY2(why.empty(), why.c_str());
    QCOMPARE(QString("%1 %2 %3/%4 %5/%6")
                 .arg(y.runs)
                 .arg(y.retests)
                 .arg(y.firstPassed)
                 .arg(y.firstRuns)
                 .arg(y.finalPassed)
                 .arg(y.units),
             QString("%1 %2 %3/%4 %5/%6")
                 .arg(judged)
                 .arg(retests)
                 .arg(firstPassed)
                 .arg(firstRuns)
                 .arg(finalPassed)
                 .arg(last.size()));

    // A resend whose content differs from what the line holds: said, and the line unchanged.
    const QString altered = expected.begin()->first;
    sqlite3 *st2 = nullptr;
    for (auto &station : stations_) {
        const std::string sql = "UPDATE run SET document = replace(document, '\"Ivanova\"', "
                                "'\"Sidorov\"'), document_sha256 = 'altered' WHERE run_id = '" +
                                altered.toStdString() + "'";
        sqlite3_exec(station->handle(), sql.c_str(), nullptr, nullptr, nullptr);
        if (sqlite3_changes(station->handle()) == 1) {
            st2 = station->handle();
            const std::string reset =
                "UPDATE outbox SET sent_utc = NULL WHERE id = '" + altered.toStdString() + "'";
            sqlite3_exec(st2, reset.c_str(), nullptr, nullptr, nullptr);
            const int s = int(&station - &stations_[0]);
            const ProgramRun r = DbSync(s);
            QVERIFY(r.finished);
            QCOMPARE(r.exitCode, 1);
            QVERIFY2(r.err.contains("refused") && r.err.contains(altered), qPrintable(r.err));
        }
    }
    QVERIFY(st2 != nullptr);
    QCOMPARE(LineRuns().at(altered), expected.at(altered));
    QCOMPARE(Line("SELECT count(*) FROM run"), QString::number(Units));
    PQfinish(look_);
}

QTEST_GUILESS_MAIN(LineE2ETest)
#include "tst_line_e2e.moc"

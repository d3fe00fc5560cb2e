// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <csignal>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

// tuner-cli test, built, on the simulated selector with its faults (docs/simulated-selector.md)
// and the example plans of docs/examples/ (docs/test-plans.md), as a production line runs it.
//
// The plans, worked out by hand:
//   incoming-inspection.toml  7 steps: Answers, then six tunes (lock within 100 ms, ADC 1..4);
//     Channel 1 is 49750 kHz, oscillator 87750 kHz. A fresh chip reads 0x82 (ADC 2).
//   full-band.toml  6 steps: Answers after power-on (the flag), the LOW (46-144 MHz), MID
//     (146-440 MHz) and HIGH (442-860 MHz) sweeps every 2 MHz, none unlocked allowed, then two
//     writes. MID's oscillators run 184000..478000 kHz.
namespace {

const QString Examples = QStringLiteral(TUNER_SOURCE_DIR "/docs/examples/");

ProgramRun Cli(const QStringList &args, const QStringList &env = English)
{
    return RunProgram(TUNER_CLI_BINARY, args, env, 240000);
}

QStringList StepVerdicts(const QList<QJsonObject> &records)
{
    QStringList v;
    for (const QJsonObject &r : records)
        if (r["record"] == "step")
            v << r["verdict"].toString();
    return v;
}

// What a JUnit reader takes from a unit's .xml: its suites, its cases by name and the text of
// each case's failure.
struct JUnitFile
{
    bool wellFormed = false;
    int suites = 0;
    QString suiteTests, suiteFailures; // the <testsuite>'s counts
    QStringList cases;
    QMap<QString, QString> failures; // testcase name: the <failure>'s text
};

JUnitFile ReadJUnit(const QString &path)
{
    JUnitFile j;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return j;
    QXmlStreamReader xml(&file);
    QString current;
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("testsuite")) {
            ++j.suites;
            j.suiteTests = xml.attributes().value("tests").toString();
            j.suiteFailures = xml.attributes().value("failures").toString();
        } else if (xml.name() == QLatin1String("testcase")) {
            current = xml.attributes().value("name").toString();
            j.cases << current;
        } else if (xml.name() == QLatin1String("failure")) {
            j.failures[current] = xml.readElementText();
        }
    }
    j.wellFormed = !xml.hasError();
    return j;
}

// The unit's files in the folder, by name: SERIAL_YYYYMMDDTHHMMSSZ.{jsonl,pdf,xml}.
QStringList UnitFiles(const QString &folder, const QString &serial)
{
    return QDir(folder).entryList({serial + "_*"}, QDir::Files | QDir::Hidden, QDir::Name);
}

// The units of every day log in the folder (a run may start either side of midnight UTC):
// serial and verdict of each line under the headers.
QStringList DayLogUnits(const QString &folder)
{
    QStringList units;
    for (const QString &name : QDir(folder).entryList({"day-*.csv"}, QDir::Files)) {
        QFile f(QDir(folder).filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            return {"unreadable " + name};
        const QList<QStringList> records = ParseCsv(f.readAll());
        for (qsizetype i = 1; i < records.size(); ++i)
            units << records[i].value(1) + " " + records[i].value(5);
    }
    return units;
}

} // namespace

class TestCliTest : public QObject
{
    Q_OBJECT

private slots:
    // A plan and a fault against every step's verdict, the unit's and the exit code.
    void plans_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("verdicts");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("exitCode");
        const QString in = "incoming-inspection.toml";
        const QString full = "full-band.toml";
        QTest::newRow("incoming, clean") << in << ""
                                         << "PASS PASS PASS PASS PASS PASS PASS"
                                         << "PASS" << 0;
        QTest::newRow("incoming, adc=5") << in << "adc=5"
                                         << "PASS FAIL FAIL FAIL FAIL FAIL FAIL"
                                         << "FAIL" << 3;
        QTest::newRow("incoming, channel 1 unlocked") << in << "unlock=87750-87750"
                                                      << "PASS FAIL PASS PASS PASS PASS PASS"
                                                      << "FAIL" << 3;
        QTest::newRow("incoming, absent") << in << "absent"
                                          << "FAIL FAIL FAIL FAIL FAIL FAIL FAIL"
                                          << "FAIL" << 2;
        QTest::newRow("incoming, mute-after=1") << in << "mute-after=1"
                                                << "PASS FAIL FAIL FAIL FAIL FAIL FAIL"
                                                << "FAIL" << 3;
        // The answer, the tune's write, then its first status read finds the port gone.
        QTest::newRow("incoming, lose-after=2")
            << in << "lose-after=2"
            << "PASS INCOMPLETE NOT RUN NOT RUN NOT RUN NOT RUN NOT RUN"
            << "INCOMPLETE" << 1;
        QTest::newRow("full band, clean") << full << ""
                                          << "PASS PASS PASS PASS PASS PASS"
                                          << "PASS" << 0;
        // Six MID points (receiver 262-272 MHz) never lock; MID allows none.
        QTest::newRow("full band, unlocked in MID") << full << "unlock=300000-310000"
                                                    << "PASS PASS FAIL PASS PASS PASS"
                                                    << "FAIL" << 3;
        QTest::newRow("full band, lost in LOW") << full << "lose-after=10"
                                                << "PASS INCOMPLETE NOT RUN NOT RUN NOT RUN NOT RUN"
                                                << "INCOMPLETE" << 1;
    }
    void plans()
    {
        QFETCH(QString, plan);
        QFETCH(QString, fault);
        QFETCH(QString, verdicts);
        QFETCH(QString, unit);
        QFETCH(int, exitCode);
        QStringList args{"--simulate", "test",    Examples + plan, "--serial", "TS000001",
                         "--operator", "Ivanova", "--format",      "jsonl",    "-q"};
        if (!fault.isEmpty())
            args << "--sim-fault" << fault;
        const ProgramRun r = Cli(args);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, exitCode);
        const QList<QJsonObject> records = ParseJsonLines(r.out);
        QVERIFY(!records.isEmpty());
        QCOMPARE(StepVerdicts(records).join(' '), verdicts);
        const QJsonObject last = records.last();
        QCOMPARE(last["record"].toString(), QString("unit"));
        QCOMPARE(last["verdict"].toString(), unit);
        QCOMPARE(last["exit_code"].toInt(), exitCode);
        QCOMPARE(last["serial"].toString(), QString("TS000001"));
        QCOMPARE(last["operator"].toString(), QString("Ivanova"));
        QCOMPARE(last["chip_silent"].toBool(), exitCode == 2);
        QCOMPARE(last["stop_reason"].toString().isEmpty(), unit != "INCOMPLETE");
        // The unit's failed steps are those whose records say FAIL, by name.
        QStringList failed;
        for (const QJsonObject &s : records)
            if (s["verdict"] == "FAIL" && s["record"] == "step")
                failed << s["name"].toString();
        QStringList listed;
        for (const QJsonValue &v : last["failed_steps"].toArray())
            listed << v.toString();
        QCOMPARE(listed, failed);
        QCOMPARE(r.err.contains("incomplete: the connection to the selector was lost"),
                 unit == "INCOMPLETE");
    }

    // The texts of a failure, as the records carry them, in each language and with the
    // counted noun in each of Russian's forms: unlock=300000-310000 is the six MID points of
    // receiver 262-272 MHz, 300000-302000 two of them (262 and 264 MHz).
    void failureTexts_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("unlocked");
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("measured"); // a pattern
        QTest::newRow("English, 6")
            << English << "unlock=300000-310000" << 6 << "lock ≤ 100 ms, at most 0 points unlocked"
            << "6 points not locked within 100 ms (at most 0 allowed), first at 262.000 MHz"
            << "^142 of 148 locked, slowest [0-9]+\\.[0-9]{2} ms$";
        QTest::newRow("Russian, 6")
            << Russian << "unlock=300000-310000" << 6
            << "захват ≤ 100 мс, без захвата не более 0 точек"
            << "6 точек без захвата за 100 мс (допустимо не более 0), первая — 262.000 МГц"
            << "^захват 142 из 148, самый долгий [0-9]+\\.[0-9]{2} мс$";
        QTest::newRow("Russian, 2")
            << Russian << "unlock=300000-302000" << 2
            << "захват ≤ 100 мс, без захвата не более 0 точек"
            << "2 точки без захвата за 100 мс (допустимо не более 0), первая — 262.000 МГц"
            << "^захват 146 из 148, самый долгий [0-9]+\\.[0-9]{2} мс$";
    }
    void failureTexts()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, fault);
        QFETCH(int, unlocked);
        QFETCH(QString, limit);
        QFETCH(QString, message);
        QFETCH(QString, measured);
        const ProgramRun r =
            Cli({"--simulate", "--sim-fault", fault, "test", Examples + "full-band.toml",
                 "--serial", "24-0153", "--format", "jsonl", "-q"},
                env);
        const QList<QJsonObject> records = ParseJsonLines(r.out);
        QCOMPARE(records.size(), 7);
        const QJsonObject mid = records[2];
        QCOMPARE(mid["name"].toString(), QString("MID band sweep"));
        QCOMPARE(mid["points"].toInt(), 148);
        QCOMPARE(mid["value"].toDouble(), double(unlocked));
        QCOMPARE(mid["limit"].toString(), limit);
        QCOMPARE(mid["message"].toString(), message);
        QVERIFY2(QRegularExpression(measured).match(mid["measured"].toString()).hasMatch(),
                 qPrintable(mid["measured"].toString()));
    }

    // For a person: the step lines and the verdict framed, the failed steps named, in each
    // language. Standard output is not a terminal here: no colour.
    void screen_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("big");
        QTest::addColumn<QString>("failedLine");
        QTest::addColumn<QString>("stepLine");
        QTest::newRow("English") << English << "|           F A I L            |"
                                 << "  Failed steps:"
                                 << "ADC 5, allowed 1..4";
        QTest::newRow("Russian") << Russian << "|       Н Е   Г О Д Е Н        |"
                                 << "  Не пройдены шаги:"
                                 << "АЦП 5, допустимо 1..4";
    }
    void screen()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, big);
        QFETCH(QString, failedLine);
        QFETCH(QString, stepLine);
        const ProgramRun r = Cli({"--simulate", "--sim-fault", "adc=5", "test",
                                  Examples + "incoming-inspection.toml", "--serial", "TS000001"},
                                 env);
        QCOMPARE(r.exitCode, 3);
        const QStringList lines = QString::fromUtf8(r.out).split('\n');
        QVERIFY2(lines.contains("  " + big), r.out.constData());
        const qsizetype failed = lines.indexOf(failedLine);
        QVERIFY2(failed > 0, r.out.constData());
        QCOMPARE(lines[failed + 1], QString("    Channel 1, 49.75 MHz (LOW)"));
        QVERIFY(!r.out.contains('\033'));
        QVERIFY2(r.out.contains(stepLine.toUtf8()), r.out.constData());
    }

    // A unit that failed and then lost its connection is a FAIL, and the screen says where and
    // why the run stopped, as for an incomplete one: every tune reads ADC 6 (1..4 allowed), and
    // the port goes after six transactions, after the first tune step (which later step it
    // meets depends on how many status reads a lock took, so the step is not named here).
    void failStoppedSaysWhy()
    {
        const ProgramRun r = Cli({"--simulate", "--sim-fault", "adc=6,lose-after=6", "test",
                                  Examples + "incoming-inspection.toml", "--serial", "TS000001",
                                  "--format", "table"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 3);
        QVERIFY2(r.out.contains("F A I L"), r.out.constData());
        QVERIFY2(QString::fromUtf8(r.out).contains(
                     QRegularExpression("\\n  Incomplete at the step \"Channel [0-9]+, [^\"]+\": "
                                        "the connection to the selector was lost")),
                 r.out.constData());
    }

    // A file-size limit (ulimit -f) met while the reports are written: the write fails (EFBIG)
    // and is said, as a full disk is, and the exit status says the result was not saved; the
    // program is not killed by SIGXFSZ with nothing said.
    void fileSizeLimitIsSaid()
    {
        QTemporaryDir dir;
        const ProgramRun r = RunProgram(
            "sh",
            {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", TUNER_CLI_BINARY, "--simulate", "test",
             Examples + "incoming-inspection.toml", "--serial", "TS000001", "--report", dir.path()},
            English, 240000);
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QCOMPARE(r.exitCode, 1);
        // The station's database is written first, and cannot be before the unit is tested.
        QVERIFY2(r.err.contains("disk I/O error") &&
                     r.err.contains("nothing was tested: its result could not be kept"),
                 qPrintable(r.err));
    }

    // A station's report folder after three units of the incoming inspection: one passed, one
    // failed on the ADC (every tune step reads 6, 1..4 allowed; the answer passes), one whose
    // port went after three transactions (the answer's status read, the first tune's write
    // and status read: Channel 1 incomplete). Each leaves its three files, only the judged
    // ones a day-log line, and the yield counts those two.
    void reportFolder()
    {
        QTemporaryDir dir;
        const QString folder = dir.path();
        const QString plan = Examples + "incoming-inspection.toml";
        const QString stationDb = dir.filePath("station.sqlite");
        const QStringList tunes{"Channel 1, 49.75 MHz (LOW)",    "Channel 3, 77.25 MHz (LOW)",
                                "Channel 6, 175.25 MHz (MID)",   "Channel 12, 223.25 MHz (MID)",
                                "Channel 21, 471.25 MHz (HIGH)", "Channel 60, 783.25 MHz (HIGH)"};
        const QRegularExpression unitFile("^(TS00010[123]_[0-9]{8}T[0-9]{6}Z)\\.(jsonl|pdf|xml)$");
        const auto test = [&](const QString &serial, const QString &fault) {
            QStringList args{"--simulate", "test",       plan,           "--serial",
                             serial,       "--operator", "Ivanova",      "--report",
                             folder,       "-q",         "--station-db", stationDb};
            if (!fault.isEmpty())
                args << "--sim-fault" << fault;
            return Cli(args);
        };
        const auto checkFiles = [&](const QString &serial) {
            const QStringList files = UnitFiles(folder, serial);
            QCOMPARE(files.size(), 3);
            QStringList stems, kinds;
            for (const QString &name : files) {
                const QRegularExpressionMatch m = unitFile.match(name);
                QVERIFY2(m.hasMatch(), qPrintable(name));
                stems << m.captured(1);
                kinds << m.captured(2);
            }
            QCOMPARE(kinds, (QStringList{"jsonl", "pdf", "xml"}));
            QCOMPARE(stems.count(stems[0]), 3);
            QFile pdf(QDir(folder).filePath(files[1]));
            QVERIFY(pdf.open(QIODevice::ReadOnly));
            QVERIFY(pdf.read(5) == "%PDF-");
        };

        // Passed: a suite of the plan's seven steps, none failed.
        ProgramRun r = test("TS000101", "");
        QCOMPARE(r.exitCode, 0);
        checkFiles("TS000101");
        QVERIFY(!QDir(folder).entryList({"day-*.csv"}, QDir::Files).isEmpty());
        JUnitFile junit = ReadJUnit(QDir(folder).filePath(UnitFiles(folder, "TS000101")[2]));
        QVERIFY(junit.wellFormed);
        QCOMPARE(junit.suites, 1);
        QCOMPARE(junit.suiteTests, QString("7"));
        QCOMPARE(junit.suiteFailures, QString("0"));
        QCOMPARE(junit.cases, QStringList{"Answers"} + tunes);
        QVERIFY(junit.failures.isEmpty());
        QCOMPARE(DayLogUnits(folder), QStringList{"TS000101 PASS"});

        // Failed: the failures on the six tunes, each with its reading and the range allowed.
        r = test("TS000102", "adc=6");
        QCOMPARE(r.exitCode, 3);
        checkFiles("TS000102");
        junit = ReadJUnit(QDir(folder).filePath(UnitFiles(folder, "TS000102")[2]));
        QVERIFY(junit.wellFormed);
        QCOMPARE(junit.suites, 1);
        QCOMPARE(junit.suiteTests, QString("7"));
        QCOMPARE(junit.suiteFailures, QString("6"));
        QCOMPARE(junit.cases, QStringList{"Answers"} + tunes);
        QStringList failed = tunes;
        failed.sort(); // as the map keeps its keys
        QCOMPARE(QStringList(junit.failures.keys()), failed);
        const QRegularExpression adcFailure("^ADC 6, allowed 1\\.\\.4\nmeasured locked in "
                                            "[0-9]+\\.[0-9]{2} ms, ADC 6, limit lock ≤ 100 ms, "
                                            "ADC 1\\.\\.4$");
        for (const QString &name : tunes)
            QVERIFY2(adcFailure.match(junit.failures.value(name)).hasMatch(),
                     qPrintable(name + ": " + junit.failures.value(name)));
        QCOMPARE(DayLogUnits(folder), (QStringList{"TS000101 PASS", "TS000102 FAIL"}));

        // Incomplete: its three files, no day-log line.
        r = test("TS000103", "lose-after=3");
        QCOMPARE(r.exitCode, 1);
        checkFiles("TS000103");
        QCOMPARE(DayLogUnits(folder), (QStringList{"TS000101 PASS", "TS000102 FAIL"}));
        // Written whole: no temporary file left behind.
        const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(all.filter(QRegularExpression("^\\.")), QStringList{});

        r = Cli({"report", folder, "--format", "jsonl", "--station-db", stationDb});
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> yield = ParseJsonLines(r.out);
        QCOMPARE(yield.size(), 11); // the yield, each tune failed once, then the database's
        QCOMPARE(yield[0]["record"].toString(), QString("yield"));
        QCOMPARE(yield[0]["tested"].toInt(), 2);
        QCOMPARE(yield[0]["passed"].toInt(), 1);
        QCOMPARE(yield[0]["failed"].toInt(), 1);
        QCOMPARE(yield[0]["yield_percent"].toDouble(), 50.0);
        // The station's database: the same two judged units on their first attempt, the
        // incomplete one counted nowhere.
        QCOMPARE(yield[7]["record"].toString(), QString("yield_by"));
        QCOMPARE(yield[7]["by"].toString(), QString("total"));
        QCOMPARE(yield[7]["runs"].toInt(), 2);
        QCOMPARE(yield[7]["first_runs"].toInt(), 2);
        QCOMPARE(yield[7]["first_passed"].toInt(), 1);
        QCOMPARE(yield[7]["first_pass_yield_percent"].toDouble(), 50.0);
        QCOMPARE(yield[7]["final_passed"].toInt(), 1);
        QCOMPARE(yield[8]["by"].toString(), QString("day"));
        QCOMPARE(yield[9]["by"].toString(), QString("station"));
        QCOMPARE(yield[10]["by"].toString(), QString("plan"));
    }

    // A unit whose record could not be written is no tested unit: exit 1 whatever its
    // verdict, said under the verdict and on standard error with what to do. The folder takes
    // the unit's files, but its day log cannot be written: day-YYYY-MM-DD.csv is a folder, for
    // today and tomorrow (UTC), in case the run crosses midnight.
    void reportNotSaved_data()
    {
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("screen"); // under the verdict
        QTest::addColumn<QString>("told");   // on standard error
        QTest::newRow("lines") << English << "table"
                               << "  RESULT NOT SAVED: test the unit again."
                               << "tuner-cli: test: the result of TS000001 was not saved in";
        QTest::newRow("lines, Russian") << Russian << "table"
                                        << "  РЕЗУЛЬТАТ НЕ СОХРАНЕН: проверьте изделие еще раз."
                                        << "tuner-cli: test: результат TS000001 не сохранен в";
        QTest::newRow("JSON Lines") << English << "jsonl"
                                    << ""
                                    << "tuner-cli: test: the result of TS000001 was not saved in";
    }
    void reportNotSaved()
    {
        QFETCH(QStringList, env);
        QFETCH(QString, format);
        QFETCH(QString, screen);
        QFETCH(QString, told);
        QTemporaryDir dir;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QDateTime &day : {now, now.addDays(1)})
            QVERIFY(QDir(dir.path()).mkdir("day-" + day.toString("yyyy-MM-dd") + ".csv"));
        const ProgramRun r =
            Cli({"--simulate", "test", Examples + "incoming-inspection.toml", "--serial",
                 "TS000001", "--report", dir.path(), "--format", format},
                env);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(told + " \"" + dir.path() + "\":\n") ||
                     r.err.contains(told + " «" + dir.path() + "»:\n"),
                 qPrintable(r.err));
        QVERIFY2(r.err.contains("day-"), qPrintable(r.err));
        QVERIFY2(
            r.err.contains(env == Russian ? "проверьте изделие еще раз" : "test the unit again"),
            qPrintable(r.err));
        QCOMPARE(UnitFiles(dir.path(), "TS000001").size(), 3);
        if (format == "jsonl") {
            const QList<QJsonObject> records = ParseJsonLines(r.out);
            QVERIFY(!records.isEmpty());
            QCOMPARE(records.last()["verdict"].toString(), QString("PASS"));
            QCOMPARE(records.last()["exit_code"].toInt(), 1);
            QVERIFY(!records.last()["report_error"].toString().isEmpty());
            return;
        }
        const QStringList lines = QString::fromUtf8(r.out).split('\n');
        const qsizetype frame = lines.indexOf(QRegularExpression(".*(P A S S|Г О Д Е Н).*"));
        QVERIFY2(frame > 0, r.out.constData());
        QVERIFY2(lines.indexOf(screen) > frame, r.out.constData());
    }

    // Every run in the station's database with its identity and attempt, before the verdict;
    // one the database would not take is no tested unit: exit 1, not saved, said why.
    void stationDatabase()
    {
        QTemporaryDir dir;
        const QString db = dir.filePath("station.sqlite");
        const QStringList run{"--simulate", "test",      Examples + "incoming-inspection.toml",
                              "--serial",   "TS000007",  "--station-db",
                              db,           "--station", "ST07"};
        for (int attempt = 1; attempt <= 2; ++attempt) {
            const ProgramRun r = Cli(run + QStringList{"--format", "jsonl"});
            QCOMPARE(r.exitCode, 0);
            const QJsonObject unit = ParseJsonLines(r.out).last();
            QCOMPARE(unit["attempt"].toInt(), attempt);
            QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-7[0-9a-f]{3}-[89ab][0-9a-f]{3}-"
                                        "[0-9a-f]{12}$")
                         .match(unit["run_id"].toString())
                         .hasMatch(),
                     qPrintable(unit["run_id"].toString()));
        }
        ProgramRun r = Cli({"repair", "TS000007", "--technician", "Petrov", "--code", "R12",
                            "--station-db", db, "--station", "ST07"});
        QCOMPARE(r.exitCode, 0);
        r = Cli(run + QStringList{"--format", "jsonl"});
        QCOMPARE(ParseJsonLines(r.out).last()["attempt"].toInt(), 1);

        r = Cli({"report", "--station-db", db});
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.out.contains("Production runs judged: 3, of them retests: 1\n"
                                "First-pass yield: 100.0 % (2/2)\n"
                                "Final yield: 100.0 % (1/1)\n"),
                 r.out.constData());

        // The disk full when the run is committed: the verdict stands, unsaved.
        QCOMPARE(
            RunProgram("sqlite3", {db, "CREATE TRIGGER full BEFORE INSERT ON outbox BEGIN SELECT "
                                       "RAISE(ABORT, 'database or disk is full'); END;"})
                .exitCode,
            0);
        r = Cli(run);
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.out.contains("RESULT NOT SAVED"), r.out.constData());
        QVERIFY2(r.err.contains("tuner-cli: test: the result of TS000007 was not saved: the "
                                "station database " +
                                db + ": database or disk is full"),
                 qPrintable(r.err));
        r = Cli({"report", "--station-db", db, "--format", "jsonl"});
        QCOMPARE(ParseJsonLines(r.out).first()["runs"].toInt(), 3);
    }

    // A unit's report drawn again by `tuner-cli plot`: each sweep step a run of its own, named
    // by the serial, the step and its verdict; a tune step's single point never joins a sweep
    // (the title's range is the sweep's own, 100-110 MHz, not from 49.75 MHz). A report with no
    // sweep, or test's records without points, is refused with the reason. unlock=540000-540000
    // is the oscillator of 502 MHz: HIGH fails there.
    void plotOfAUnitReport_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("format"); // what is drawn: the report (jsonl) or test's records
        QTest::addColumn<QStringList>("texts"); // among the picture's; empty: refused
        QTest::addColumn<QString>("refusal");
        const QString tune = "[[step]]\nname = \"Channel 1\"\ntype = \"tune\"\n"
                             "frequency_khz = 49750\nlock_ms = 100\n\n";
        const QString low = "[[step]]\nname = \"Low\"\ntype = \"sweep\"\nfrom_khz = 100000\n"
                            "to_khz = 110000\nstep_khz = 2000\nlock_ms = 100\n\n";
        const QString high = "[[step]]\nname = \"High\"\ntype = \"sweep\"\nfrom_khz = 500000\n"
                             "to_khz = 510000\nstep_khz = 2000\nlock_ms = 100\n"
                             "max_unlocked = 0\n\n";
        QTest::newRow("a tune and a sweep")
            << tune + low << "report" << QStringList{"Sweep 100–110 MHz", "SN7, Low: PASS"} << "";
        QTest::newRow("two sweeps")
            << tune + low + high << "report"
            << QStringList{"Sweep comparison (2 runs)", "1  SN7, Low: PASS", "2  SN7, High: FAIL"}
            << "";
        QTest::newRow("tunes only") << tune << "report" << QStringList{}
                                    << "this is a unit's test with no sweep step: its tune steps "
                                       "are single points, not a sweep to draw.";
        QTest::newRow("test's records")
            << tune + low << "records" << QStringList{}
            << "these are the step records of tuner-cli test, without their points: draw the "
               "unit's report file (tuner-cli test --report).";
    }
    void plotOfAUnitReport()
    {
        QFETCH(QString, steps);
        QFETCH(QString, format);
        QFETCH(QStringList, texts);
        QFETCH(QString, refusal);
        QTemporaryDir dir;
        const QString plan = dir.filePath("plan.toml");
        QFile f(plan);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(("[plan]\nname = \"Two bands\"\n\n" + steps).toUtf8());
        f.close();
        const ProgramRun t =
            Cli({"--simulate", "--sim-fault", "unlock=540000-540000", "test", plan, "--serial",
                 "SN7", "--report", dir.path(), "--format", "jsonl", "-q"});
        QVERIFY2(t.exitCode == 0 || t.exitCode == 3, qPrintable(t.err));
        QString drawn = dir.filePath(UnitFiles(dir.path(), "SN7").value(0));
        if (format == "records") {
            drawn = dir.filePath("records.jsonl");
            QFile records(drawn);
            QVERIFY(records.open(QIODevice::WriteOnly));
            records.write(t.out);
        }
        QVERIFY(drawn.endsWith(".jsonl"));
        const QString picture = dir.filePath("unit.svg");
        const ProgramRun r = Cli({"plot", drawn, "-o", picture});
        if (texts.isEmpty()) {
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err, "tuner-cli: plot: \"" + drawn + "\": " + refusal +
                                " The picture is not drawn.\n");
            QVERIFY(!QFile::exists(picture));
            return;
        }
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList shown = SvgTexts(picture);
        for (const QString &text : texts)
            QVERIFY2(shown.contains(text), qPrintable(text + " in\n" + shown.join('\n')));
    }

    // Nothing reaches the bus before the plan, the serial and the report folder are good: no
    // connection line, and the trace file never made.
    void refusedBeforeTheBus_data()
    {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QString>("message");
        QTest::newRow("plan error") << "bad" << QStringList{"--serial", "1"} << English
                                    << "@bad.toml:3:1: [plan]: unknown key \"lok\"";
        QTest::newRow("plan error, Russian")
            << "bad" << QStringList{"--serial", "1"} << Russian << "@bad.toml:3:1: ";
        QTest::newRow("bad serial")
            << "in" << QStringList{"--serial", "XX1"} << English
            << "tuner-cli: test: the serial number \"XX1\" does not match the plan's pattern "
               "\"TS[0-9]{6}\". Nothing was tested.";
        QTest::newRow("bad serial, Russian")
            << "in" << QStringList{"--serial", "XX1"} << Russian
            << "tuner-cli: test: серийный номер «XX1» не подходит под образец плана «TS[0-9]{6}». "
               "Ничего не проверялось.";
        QTest::newRow("no serial") << "in" << QStringList{} << English
                                   << "tuner-cli: test: the unit's serial number is needed: "
                                      "--serial TEXT";
        QTest::newRow("no report folder")
            << "in" << QStringList{"--serial", "TS000001", "--report", "/nonexistent/r"} << English
            << "tuner-cli: test: the report folder \"/nonexistent/r\" cannot be written: No "
               "such file or directory. Nothing was tested.";
        QTest::newRow("operator with an escape")
            << "in" << QStringList{"--serial", "TS000001", "--operator", "Iv\x1b[2Jova"} << English
            << "tuner-cli: test: the operator's name holds a control character (a tab, a line "
               "break...). Nothing was tested.";
        QTest::newRow("csv") << "in" << QStringList{"--serial", "TS000001", "--format", "csv"}
                             << English
                             << "tuner-cli: test: a unit's result is written as lines for "
                                "people (table) or as JSON Lines (--format jsonl), not as CSV";
    }
    void refusedBeforeTheBus()
    {
        QFETCH(QString, plan);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, env);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QString path = Examples + "incoming-inspection.toml";
        if (plan == "bad") {
            path = dir.filePath("bad.toml");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[plan]\nname = \"X\"\nlok = 1\n");
        }
        const QString trace = dir.filePath("bus.vcd");
        const ProgramRun r =
            Cli(QStringList{"--simulate", "--trace", trace, "test", path} + extra, env);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(!QFile::exists(trace), "the bus was opened");
        const QString first = r.errLines().value(0);
        if (message.startsWith('@'))
            QVERIFY2(first.startsWith(dir.filePath(message.mid(1))), qPrintable(r.err));
        else
            QCOMPARE(first, message);
    }

    // A transaction the adapter refuses while staying open (the chip's address held by a kernel
    // driver: I2C_SLAVE says EBUSY on an SMBus controller, tests/fake_i2c) asks nothing of the
    // chip: the run stops at the first step as incomplete, exit 1, the chip not called silent,
    // and the adapter's words are said once, in the lines for people or on standard error.
    void refusedByTheBus_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("told");
        QTest::newRow("lines") << English << "table"
                               << "Incomplete at the step";
        QTest::newRow("JSON Lines") << English << "jsonl"
                                    << "tuner-cli: test: incomplete";
        QTest::newRow("lines, Russian") << Russian << "table"
                                        << "Не завершено на шаге";
    }
    void refusedByTheBus()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, format);
        QFETCH(QString, told);
        const ProgramRun r =
            Cli({"--i2c", "/dev/i2c-77", "test", Examples + "incoming-inspection.toml", "--serial",
                 "TS000001", "--format", format, "-q"},
                language + QStringList{"LD_PRELOAD=" FAKE_I2C_SHIM, "FAKE_I2C_DEVICE=/dev/i2c-77",
                                       "FAKE_I2C_MODE=smbus", "FAKE_I2C_BUSY_ADDRESS=0x61",
                                       "ASAN_OPTIONS=detect_leaks=0"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        // Where people read: the lines on standard output, or standard error beside the records.
        const QString read = format == "jsonl" ? r.err : QString::fromUtf8(r.out) + r.err;
        QVERIFY2(read.contains(told), qPrintable(read));
        QCOMPARE(read.count("I2C_SLAVE: EBUSY"), 1);
        QVERIFY2(!read.contains("never answered") && !read.contains("не ответила"),
                 qPrintable(read));
        if (format != "jsonl")
            return;
        const QList<QJsonObject> records = ParseJsonLines(r.out);
        QVERIFY(!records.isEmpty());
        QCOMPARE(StepVerdicts(records).join(' '),
                 QString("INCOMPLETE NOT RUN NOT RUN NOT RUN NOT RUN NOT RUN NOT RUN"));
        const QJsonObject unit = records.last();
        QCOMPARE(unit["verdict"].toString(), QString("INCOMPLETE"));
        QCOMPARE(unit["chip_silent"].toBool(), false);
        QVERIFY2(unit["stop_reason"].toString().startsWith("the bus refused a transaction: "),
                 qPrintable(unit["stop_reason"].toString()));
        QVERIFY(unit["stop_reason"].toString().contains("I2C_SLAVE: EBUSY"));
    }

    // A plan with a prompt needs someone at a terminal to answer it.
    void promptWithoutTerminal()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ask.toml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[plan]\nname = \"Ask\"\n\n[[step]]\nname = \"Lamp\"\ntype = \"write\"\n"
                "bytes = [0x0A, 0xC8, 0xC0, 0x09]\nprompt = \"Is the lamp lit?\"\n");
        f.close();
        const ProgramRun r = Cli({"--simulate", "test", path, "--serial", "1"});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.errLines().value(0),
                 QString("tuner-cli: test: the step \"Lamp\" asks the operator, and standard "
                         "input is not a terminal: run this plan at a terminal. Nothing was "
                         "tested."));
    }
    // At a terminal the operator answers with a key a scanner does not send, pressed twice:
    // Y or N by their place on the keyboard (н and т on the Russian layout). A scan at the
    // question ("TS000002" and its Enter) answers nothing, nor does a key typed before the
    // question appeared (thrown away with what the terminal held); the answer is the step's
    // verdict, and the unit's, in the report. Ctrl+C stops the run.
    void promptAnsweredByDeliberateKeys_data()
    {
        QTest::addColumn<QByteArrayList>("keys"); // each written once the text before it shows
        QTest::addColumn<QStringList>("shown");   // what the program says after each key
        QTest::addColumn<QString>("unit");        // in the report's end record
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("lamp"); // the step's verdict
        QTest::addColumn<QString>("measured");
        QTest::addColumn<QString>("message");
        const QString scan = "Several keys at once (a scan?) are not an answer";
        const QString pressY = "Answer YES: press Y again to confirm";
        const QString pressN = "Answer NO: press N again to confirm";
        QTest::newRow("yes") << QByteArrayList{"TS000002\n", "\n", "y", "y"}
                             << QStringList{scan, "Not an answer: press Y for yes or N for no.",
                                            pressY, "Answered: yes."}
                             << "PASS" << 0 << "PASS"
                             << "acknowledged, the operator answered yes"
                             << "";
        QTest::newRow("no") << QByteArrayList{"TS000002\n", "N", "N"}
                            << QStringList{scan, pressN, "Answered: no."} << "FAIL" << 3 << "FAIL"
                            << "acknowledged, the operator answered no"
                            << "the operator answered no to \"Is the lamp lit?\"";
        QTest::newRow("yes on the Russian layout")
            << QByteArrayList{"н", "н"} << QStringList{pressY, "Answered: yes."} << "PASS" << 0
            << "PASS"
            << "acknowledged, the operator answered yes"
            << "";
        QTest::newRow("no on the Russian layout")
            << QByteArrayList{"т", "Т"} << QStringList{pressN, "Answered: no."} << "FAIL" << 3
            << "FAIL"
            << "acknowledged, the operator answered no"
            << "the operator answered no to \"Is the lamp lit?\"";
        // The other key changes the answer; a scan in between throws the first key away.
        QTest::newRow("changed mind")
            << QByteArrayList{"y", "n", "YY", "n", "n"}
            << QStringList{pressY, pressN, scan, pressN, "Answered: no."} << "FAIL" << 3 << "FAIL"
            << "acknowledged, the operator answered no"
            << "the operator answered no to \"Is the lamp lit?\"";
        QTest::newRow("Ctrl+C") << QByteArrayList{"y", "\x03"} << QStringList{pressY, ""}
                                << "INCOMPLETE" << 130 << "INCOMPLETE"
                                << "acknowledged"
                                << "the operator stopped the run at the prompt";
    }
    void promptAnsweredByDeliberateKeys()
    {
        QFETCH(QByteArrayList, keys);
        QFETCH(QStringList, shown);
        QFETCH(QString, unit);
        QFETCH(int, exitCode);
        QFETCH(QString, lamp);
        QFETCH(QString, measured);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString path = dir.filePath("ask.toml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The pause keeps the question a second away from the start, so that the key below
        // is typed before it.
        f.write("[plan]\nname = \"Ask\"\n\n[[step]]\nname = \"Lamp\"\ntype = \"write\"\n"
                "bytes = [0x0A, 0xC8, 0xC0, 0x09]\npause_ms = 1000\n"
                "prompt = \"Is the lamp lit?\"\n");
        f.close();
        const QString reports = dir.filePath("reports");
        QVERIFY(QDir().mkdir(reports));
        std::string binary = TUNER_CLI_BINARY, file = path.toStdString(),
                    folder = reports.toStdString();
        std::vector<std::string> words{binary, "--simulate", "test", file, "--serial",
                                       "1",    "--report",   folder, "-q"};
        std::vector<char *> argv;
        for (std::string &w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
        QVERIFY(pid >= 0);
        if (pid == 0) {
            setenv("LC_ALL", "C.UTF-8", 1);
            setenv("LANGUAGE", "en", 1);
            execv(argv[0], argv.data());
            _exit(127);
        }
        // Long before the question: an answer typed ahead, which must not count.
        QVERIFY(write(master, "y", 1) == 1);
        QByteArray screen;
        // Reads what the program shows for up to `ms`; false once it has closed its side.
        const auto readFor = [&](int ms) {
            pollfd p{master, POLLIN, 0};
            while (poll(&p, 1, ms) > 0) {
                char buffer[4096];
                const ssize_t n = read(master, buffer, sizeof buffer);
                if (n <= 0)
                    return false;
                screen.append(buffer, n);
            }
            return true;
        };
        const auto seen = [&](const QString &text) {
            return QString::fromUtf8(screen).count(text);
        };
        QTRY_VERIFY_WITH_TIMEOUT((readFor(50), seen("Ctrl+C: stop the test.") > 0), 20000);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // Each message is waited for by its count: the same one may come twice.
            const int before = shown[i].isEmpty() ? 0 : seen(shown[i]);
            QVERIFY(write(master, keys[i].constData(), keys[i].size()) == keys[i].size());
            if (!shown[i].isEmpty())
                QTRY_VERIFY2_WITH_TIMEOUT((readFor(50), seen(shown[i]) > before),
                                          screen.constData(), 20000);
            if (i + 1 < keys.size())
                QVERIFY2(!screen.contains("Answered") && !screen.contains("+-----"),
                         screen.constData());
        }
        while (readFor(20000)) {
        }
        close(master);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), exitCode);

        // The unit's report holds the answer.
        const QStringList files = QDir(reports).entryList({"*.jsonl"}, QDir::Files);
        QCOMPARE(files.size(), 1);
        QFile report(QDir(reports).filePath(files[0]));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QList<QJsonObject> records = ParseJsonLines(report.readAll());
        QVERIFY(records.size() >= 3);
        const QJsonObject step = records[1];
        QCOMPARE(step["name"].toString(), QString("Lamp"));
        QCOMPARE(step["verdict"].toString(), lamp);
        QCOMPARE(step["measured"].toString(), measured);
        QCOMPARE(step["message"].toString(), message);
        QCOMPARE(records.last()["record"].toString(), QString("end"));
        QCOMPARE(records.last()["verdict"].toString(), unit);
    }

    // SIGTERM ends a run as Ctrl+C does, and is seen between transactions: a plan of status
    // reads and writes, none of which waits, stops at the step after the signal, exit 130,
    // its steps after it not run. The plan is far longer than the few steps read before the
    // signal is sent.
    void signalBetweenTransactions_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void signalBetweenTransactions()
    {
        QFETCH(int, signal);
        constexpr int Steps = 12000;
        QTemporaryDir dir;
        const QString path = dir.filePath("many.toml");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[plan]\nname = \"Many\"\n");
        for (int i = 0; i < Steps; i += 2)
            f.write(QString("[[step]]\nname = \"R%1\"\ntype = \"answers\"\n[[step]]\nname = "
                            "\"W%1\"\ntype = \"write\"\nbytes = [0x0B, 0xB8, 0x80, 0x01]\n")
                        .arg(i)
                        .toUtf8());
        f.close();
        // Into a file, which never blocks the program: the run takes some 25 s when nothing
        // stops it, the signal goes once three steps are in.
        const QString outPath = dir.filePath("out.jsonl");
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("LC_ALL", "C");
        e.insert("LANGUAGE", "");
        p.setProcessEnvironment(e);
        p.setStandardOutputFile(outPath);
        p.start(TUNER_CLI_BINARY,
                {"--simulate", "test", path, "--serial", "1", "--format", "jsonl"});
        QVERIFY(p.waitForStarted());
        QFile outFile(outPath);
        const auto stepsIn = [&] {
            if (!outFile.isOpen() && !outFile.open(QIODevice::ReadOnly))
                return qsizetype{0};
            outFile.seek(0);
            return qsizetype(outFile.readAll().count("\"record\":\"step\""));
        };
        QTRY_VERIFY_WITH_TIMEOUT(stepsIn() >= 3 || p.state() != QProcess::Running, 60000);
        QCOMPARE(p.state(), QProcess::Running);
        QCOMPARE(::kill(static_cast<pid_t>(p.processId()), signal), 0);
        QVERIFY(p.waitForFinished(240000));
        outFile.seek(0);
        const QByteArray out = outFile.readAll();
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 130);
        const QList<QJsonObject> records = ParseJsonLines(out);
        const QStringList verdicts = StepVerdicts(records);
        QCOMPARE(verdicts.size(), Steps);
        QCOMPARE(verdicts.count("INCOMPLETE"), 1);
        QVERIFY2(verdicts.count("PASS") < Steps / 2,
                 qPrintable(QString::number(verdicts.count("PASS"))));
        QCOMPARE(verdicts.count("PASS") + 1 + verdicts.count("NOT RUN"), Steps);
        QCOMPARE(records.last()["verdict"].toString(), QString("INCOMPLETE"));
    }
};

QTEST_APPLESS_MAIN(TestCliTest)
#include "tst_cli_test.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-cli report, the built program on report folders written here: the yield in both
// languages and for scripts, one day, and what it says of a folder with nothing to count or
// with a damaged day log.
#include "tests/cli_run.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Runs the built tuner-cli binary with the given arguments; every test here uses English unless a
// row names another language, so the expected texts can be compared word for word.
ProgramRun Cli(const QStringList &args, const QStringList &language = English)
{
    return RunProgram(TUNER_CLI_BINARY, args, language);
}

// Eight columns; a row with fewer fields is the damaged case, e.g. six fields give "6 fields
// instead of 8".
const QByteArray Header = "time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s\n";

// Two days: on the 14th three units, two failed; on the 15th one, failed.
const QByteArray Day14 =
    Header +
    "2026-12-14T08:00:00.000Z,A1,Ivanova,plan,abc,PASS,,40.000\n"
    "2026-12-14T08:01:00.000Z,A2,Ivanova,plan,abc,FAIL,sweep VHF; lock 100 MHz,41.200\n"
    "2026-12-14T08:02:00.000Z,\"A3, \"\"odd\"\"\",Ivanova,plan,abc,FAIL,sweep VHF,40.000\n";
// The failed step is quoted because it holds a comma: the report must keep "ports, P0" as one step
// rather than splitting it at the comma.
const QByteArray Day15 =
    Header + "2026-12-15T09:00:00.000Z,B1,Petrov,plan,abc,FAIL,\"ports, P0\",39.000\n";

} // namespace

class TestCliReport : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

    // Makes a folder of the given name under the temporary directory and writes each file into it,
    // replacing any earlier content, so rows that reuse a name see the same files. The folders
    // live until the test object is destroyed.
    QString Folder(const QString &name, const QList<QPair<QString, QByteArray>> &files)
    {
        const QString folder = dir_.filePath(name);
        QDir().mkpath(folder);
        for (const auto &[file, text] : files) {
            QFile f(folder + "/" + file);
            f.open(QIODevice::WriteOnly);
            f.write(text);
        }
        return folder;
    }

private slots:
    void yieldForPeople_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("expected");
        // Four units, one passed: 1/4 gives 25.0 %. A2 lists two steps separated by "; " and A3
        // one more "sweep VHF", hence 2 for it. The two steps that failed once appear in this
        // fixed order, and each count is right-aligned to six characters.
        QTest::newRow("English") << English
                                 << "Day logs read: 2\n"
                                    "Units tested: 4\n"
                                    "Passed: 1\n"
                                    "Failed: 3\n"
                                    "Yield: 25.0 %\n"
                                    "Failing steps, most failures first:\n"
                                    "     2  sweep VHF\n"
                                    "     1  lock 100 MHz\n"
                                    "     1  ports, P0\n";
        QTest::newRow("Russian") << Russian
                                 << "Прочитано журналов смены: 2\n"
                                    "Проверено изделий: 4\n"
                                    "Годных: 1\n"
                                    "Негодных: 3\n"
                                    "Выход годных: 25.0 %\n"
                                    "Непройденные шаги, от самых частых:\n"
                                    "     2  sweep VHF\n"
                                    "     1  lock 100 MHz\n"
                                    "     1  ports, P0\n";
    }
    void yieldForPeople()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, expected);
        const QString folder =
            Folder("two-days", {{"day-2026-12-14.csv", Day14}, {"day-2026-12-15.csv", Day15}});
        // Standard output is a pipe here: the text for people all the same.
        const ProgramRun r = Cli({"report", folder}, language);
        // The run must have ended before its exit code and output mean anything.
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out), expected);
        // Standard error is held as text here, while standard output is compared as bytes after
        // decoding.
        QCOMPARE(r.err, QString());
    }

    void oneDayAsCsv()
    {
        const QString folder =
            Folder("csv", {{"day-2026-12-14.csv", Day14}, {"day-2026-12-15.csv", Day15}});
        // Only the 14th counts: three units, one passed, so 1/3 is shown as 33.3 with one decimal,
        // and B1's "ports, P0" from the 15th is left out.
        const ProgramRun r = Cli({"report", folder, "--day", "2026-12-14", "--format", "csv"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, "# day_logs: 1\n# tested: 3\n# passed: 1\n# failed: 2\n"
                        "# yield_percent: 33.3\n"
                        "rank,step,failures\n1,sweep VHF,2\n2,lock 100 MHz,1\n");
    }

    void asJsonLines()
    {
        const QString folder =
            Folder("jsonl", {{"day-2026-12-14.csv", Day14}, {"day-2026-12-15.csv", Day15}});
        // The option in its "=" form and placed before the folder must parse the same as the
        // separate form used above.
        const ProgramRun r = Cli({"report", "--format=jsonl", folder});
        QCOMPARE(r.exitCode, 0);
        const QList<QJsonObject> records = ParseJsonLines(r.out);
        // One yield record followed by one record per failing step: 1 + 3.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records[0]["record"].toString(), "yield");
        // Without --day the yield record covers all days and carries a null day.
        QVERIFY(records[0]["day"].isNull());
        QCOMPARE(records[0]["tested"].toInt(), 4);
        QCOMPARE(records[0]["passed"].toInt(), 1);
        QCOMPARE(records[0]["failed"].toInt(), 3);
        QCOMPARE(records[0]["yield_percent"].toDouble(), 25.0);
        QCOMPARE(records[3]["record"].toString(), "failing_step");
        // The last of the three ranked steps is the one from the 15th.
        QCOMPARE(records[3]["rank"].toInt(), 3);
        QCOMPARE(records[3]["step"].toString(), "ports, P0");
        QCOMPARE(records[3]["failures"].toInt(), 1);
    }

    // Nothing to count is said, never shown as a yield of 0 or 100 %.
    void nothingToCount_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("message");
        // The %1 in each message stands for the folder path and is filled in only when compared.
        QTest::newRow("empty folder") << "empty" << QStringList() << English
                                      << "tuner-cli: report: no day logs (day-YYYY-MM-DD.csv) in "
                                         "%1: no yield to give.";
        QTest::newRow("empty folder, Russian")
            << "empty" << QStringList() << Russian
            << "tuner-cli: report: в %1 нет журналов смены (day-ГГГГ-ММ-ДД.csv): выход годных "
               "не посчитать.";
        // The header-only folder holds a log of the 14th only, so asking for the 20th finds none.
        QTest::newRow("no log of the day")
            << "header-only" << QStringList{"--day", "2026-12-20"} << English
            << "tuner-cli: report: no day log of 2026-12-20 in %1: no yield to give.";
        // The header alone gives no unit to judge; notes.txt does not match the day-log name and
        // adds no message of its own.
        QTest::newRow("only a header")
            << "header-only" << QStringList() << English
            << "tuner-cli: report: the day logs in %1 hold no judged unit: no yield to give.";
        // This folder is never created, so the message ends with the system's text for a missing
        // path.
        QTest::newRow("no such folder") << "missing" << QStringList() << English
                                        << "tuner-cli: report: %1: cannot be read: No such file "
                                           "or directory";
    }
    void nothingToCount()
    {
        QFETCH(QString, folder);
        QFETCH(QStringList, extra);
        QFETCH(QStringList, language);
        QFETCH(QString, message);
        // Both folders are made on every row; the row picks one by name, or the missing one.
        Folder("empty", {});
        Folder("header-only", {{"day-2026-12-14.csv", Header}, {"notes.txt", "x"}});
        const QString path = dir_.filePath(folder);
        const ProgramRun r = Cli(QStringList{"report", path} + extra, language);
        QCOMPARE(r.exitCode, 1);
        // Nothing at all goes to standard output when there is nothing to count.
        QCOMPARE(r.out, QByteArray());
        // Exactly one line on standard error, with the real path put in.
        QCOMPARE(r.errLines(), QStringList{message.arg(path)});
    }

    // A damaged line is named and counted nowhere; the others still give the yield.
    void damagedLineIsNamed()
    {
        const QString folder =
            Folder("damaged", {{"day-2026-12-14.csv",
                                Day14 + "2026-12-14T08:03:00.000Z,A4,Ivanova,plan,abc,PASS\n"}});
        const ProgramRun r = Cli({"report", folder});
        // The exit code reports the damaged line even though the report is still written.
        QCOMPARE(r.exitCode, 1);
        // A4 is left out, so the counts are those of Day14 alone.
        QVERIFY(r.out.startsWith("Day logs read: 1\nUnits tested: 3\n"));
        QCOMPARE(r.errLines(),
                 QStringList{"tuner-cli: report: day-2026-12-14.csv:5: 6 fields instead of 8"});
    }

    // A day log refused for its header is named, and not among the day logs read; the yield
    // is of the others.
    void refusedDayLogIsNotRead()
    {
        const QString folder = Folder(
            "refused", {{"day-2026-12-14.csv", Day14}, {"day-2026-12-15.csv", "serial\nB1\n"}});
        const ProgramRun r = Cli({"report", folder});
        QCOMPARE(r.exitCode, 1);
        // On failure the actual output is printed to help see what differed.
        QVERIFY2(r.out.startsWith("Day logs read: 1\nUnits tested: 3\n"), r.out.constData());
        QCOMPARE(r.errLines(), QStringList{"tuner-cli: report: day-2026-12-15.csv:1: not the day "
                                           "log's header line: the file is not read"});
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");
        // With no folder given, the report falls back to a station database, here at a path that
        // does not exist.
        QTest::newRow("no folder, no database")
            << QStringList{"report", "--station-db", "/nonexistent/station.sqlite"}
            << "tuner-cli: report: no station database at /nonexistent/station.sqlite: no yield "
               "to give (tuner-cli test keeps one; --station-db names another).";
        QTest::newRow("two folders") << QStringList{"report", "a", "b"}
                                     << "tuner-cli: report: at most one report folder: report "
                                        "[DIR]";
        // The form is right, but February has no 30th, so the value is rejected as a date.
        QTest::newRow("not a date") << QStringList{"report", "r", "--day", "2026-02-30"}
                                    << "tuner-cli: invalid value \"2026-02-30\" of option --day: "
                                       "a date, YYYY-MM-DD";
        // --simulate belongs to commands that talk to a device; report refuses it.
        QTest::newRow("a connection") << QStringList{"report", "r", "--simulate"}
                                      << "tuner-cli: option --simulate does not apply to the "
                                         "command report";
        // --day placed after a command other than report is refused for that command.
        QTest::newRow("day elsewhere") << QStringList{"--simulate", "status", "--day", "2026-12-14"}
                                       << "tuner-cli: option --day does not apply to the command "
                                          "status";
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, error);
        const ProgramRun r = Cli(args);
        QCOMPARE(r.exitCode, 1);
        // value(0) gives an empty string when nothing was written, so the check fails instead of
        // reading past the end; any later lines are not checked.
        QCOMPARE(r.errLines().value(0), error);
    }
};

// Runs the tests with a core application only, as no window is needed.
QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The files a test station keeps per unit (report/): the JUnit XML read back by a real XML
// parser, the JSON Lines by nlohmann-json, the file names of hostile serials, the files written
// whole into the folder and nowhere else, the page one page of PDF in either language.
#include "report/day_log.h"
#include "report/file_name.h"
#include "report/unit_jsonl.h"
#include "report/unit_junit.h"
#include "report/unit_reports.h"
#include "tests/unit_result_samples.h"
#include "text/words.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <QDateTime>
#include <QFileInfo>

#include <atomic>
#include <clocale>
#include <csignal>
#include <libintl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

using namespace samples;

namespace {

QString Q(const std::string &s) { return QString::fromStdString(s); }
QString S(const nlohmann::json &j)
{
    return j.is_string() ? Q(j.get<std::string>()) : "(not a string)";
}

// What a JUnit reader takes from the document: every element with its attributes, and the
// text of <failure>.
struct JUnitElement
{
    QString name;
    QXmlStreamAttributes attributes;
    QString text;
};

QList<JUnitElement> ReadJUnit(const std::string &xml, QString *error)
{
    QList<JUnitElement> elements;
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            JUnitElement e{reader.name().toString(), reader.attributes(), {}};
            if (e.name == "failure")
                e.text = reader.readElementText();
            elements << e;
        }
    }
    *error = reader.hasError() ? reader.errorString() : QString();
    return elements;
}

QList<JUnitElement> Named(const QList<JUnitElement> &all, const QString &name)
{
    QList<JUnitElement> out;
    for (const JUnitElement &e : all)
        if (e.name == name)
            out << e;
    return out;
}

std::vector<nlohmann::json> ReadJsonLines(const std::string &text)
{
    std::vector<nlohmann::json> records;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        records.push_back(nlohmann::json::parse(text.substr(start, end - start)));
        start = end + 1;
    }
    return records;
}

QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The built catalogue, as tuner-cli finds it beside build/cli: build/share/locale.
void SpeakRussian(bool russian)
{
    if (russian) {
        const QByteArray dir =
            (QCoreApplication::applicationDirPath() + "/../share/locale").toUtf8();
        std::setlocale(LC_ALL, "C.UTF-8");
        qputenv("LANGUAGE", "ru");
        bindtextdomain("tuner-cli", dir.constData());
        textdomain("tuner-cli");
        SetTranslator([](const char *msgid) -> const char * { return ::gettext(msgid); });
    } else {
        SetTranslator(nullptr);
        qunsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
    }
}

} // namespace

class TestUnitReports : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void cleanup() { SpeakRussian(false); }

    void junitCountsAndFailure()
    {
        QString error;
        const QList<JUnitElement> all = ReadJUnit(UnitJUnitXml(FailedUnit()), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const QList<JUnitElement> suites = Named(all, "testsuite");
        QCOMPARE(Named(all, "testsuites").size(), 1);
        QCOMPARE(suites.size(), 1);
        const QXmlStreamAttributes &s = suites[0].attributes;
        QCOMPARE(s.value("name").toString(), "SN-2026-0042");
        QCOMPARE(s.value("tests").toString(), "5");
        QCOMPARE(s.value("failures").toString(), "1");
        QCOMPARE(s.value("skipped").toString(), "0");
        QCOMPARE(s.value("errors").toString(), "0");
        QCOMPARE(s.value("time").toString(), "45.500");
        QCOMPARE(s.value("timestamp").toString(), "2026-12-14T14:12:17");

        QMap<QString, QString> properties;
        for (const JUnitElement &p : Named(all, "property"))
            properties[p.attributes.value("name").toString()] =
                p.attributes.value("value").toString();
        QCOMPARE(properties["plan"], "TDA6508 incoming inspection");
        QCOMPARE(properties["sha256"],
                 "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
        QCOMPARE(properties["operator"], "Ivanova A.");
        QCOMPARE(properties["program"], "tuner-cli 2.0.0.0");
        QCOMPARE(properties["connection"], "I2C bus /dev/i2c-7 (CP2112 SMBus Bridge on i2c-7)");
        QCOMPARE(properties["verdict"], "FAIL");
        // Each step's numbers: a testcase holds no properties in the schema, so the suite does.
        QCOMPARE(properties["step2.lock_limit_ms"], "50");
        QCOMPARE(properties["step2.adc_min"], "2");
        QCOMPARE(properties["step2.adc_max"], "5");
        QCOMPARE(properties["step2.frequency_khz"], "100000");
        QCOMPARE(properties["step2.lock_time_ms"], "1.200");
        QCOMPARE(properties["step2.adc"], "4");
        QCOMPARE(properties["step3.max_unlocked"], "0");
        QCOMPARE(properties["step3.unlocked_points"], "2");
        QCOMPARE(properties["step3.slowest_lock_ms"], "1.100");
        QVERIFY(!properties.contains("step4.unlocked_points")); // not in the sample
        QVERIFY(!properties.contains("step1.lock_limit_ms"));   // an answers step has none

        const QList<JUnitElement> cases = Named(all, "testcase");
        QCOMPARE(cases.size(), 5);
        QStringList names;
        for (const JUnitElement &c : cases) {
            names << c.attributes.value("name").toString();
            QCOMPARE(c.attributes.value("classname").toString(), "TDA6508 incoming inspection");
        }
        QCOMPARE(names, (QStringList{"chip answers", "lock 100 MHz", "sweep VHF", "sweep UHF",
                                     "ports P0"}));
        QCOMPARE(cases[2].attributes.value("time").toString(), "20.000");
        const QList<JUnitElement> failures = Named(all, "failure");
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures[0].attributes.value("message").toString(),
                 "measured 38 of 40 locked, slowest 1.10 ms, limit lock ≤ 50 ms, at most 0 points "
                 "unlocked");
        QVERIFY(failures[0].text.startsWith("2 points not locked within 50 ms (at most 0 allowed), "
                                            "first at 175.000 MHz\n"));
        QCOMPARE(Named(all, "skipped").size(), 0);
    }

    // The step that could not complete is an <error>: CI servers count a suite with no
    // <failure> and no <error> as passed. The steps never run stay <skipped>. (Changed: the
    // incomplete step was a <skipped>, errors always 0.)
    void junitIncompleteIsAnError()
    {
        QString error;
        const QList<JUnitElement> all = ReadJUnit(UnitJUnitXml(IncompleteUnit()), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        for (const char *element : {"testsuites", "testsuite"}) {
            const QXmlStreamAttributes &s = Named(all, element)[0].attributes;
            QCOMPARE(s.value("tests").toString(), "4");
            QCOMPARE(s.value("failures").toString(), "0");
            QCOMPARE(s.value("errors").toString(), "1");
        }
        QCOMPARE(Named(all, "testsuite")[0].attributes.value("skipped").toString(), "2");
        QVERIFY(!Named(all, "testsuites")[0].attributes.hasAttribute("skipped"));
        const QList<JUnitElement> errors = Named(all, "error");
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].attributes.value("message").toString(), "incomplete: connection lost");
        QCOMPARE(errors[0].attributes.value("type").toString(), "INCOMPLETE");
        QStringList messages;
        for (const JUnitElement &e : Named(all, "skipped"))
            messages << e.attributes.value("message").toString();
        QCOMPARE(messages, (QStringList{"not run: the device was lost: /dev/i2c-7",
                                        "not run: the device was lost: /dev/i2c-7"}));
    }

    // Every unit's JUnit file is valid against the schema the Jenkins xUnit plugin reads
    // (tests/data/junit-10.xsd, from pytest), checked by xmllint.
    void junitValidatesAgainstTheSchema_data()
    {
        QTest::addColumn<int>("unit");
        QTest::newRow("PASS") << 0;
        QTest::newRow("FAIL") << 1;
        QTest::newRow("INCOMPLETE") << 2;
        QTest::newRow("stopped after a FAIL") << 3;
        QTest::newRow("hostile serial and step names") << 4;
        QTest::newRow("an adapter error") << 5;
    }
    void junitValidatesAgainstTheSchema()
    {
        QFETCH(int, unit);
        const QString xmllint = QStandardPaths::findExecutable("xmllint");
        if (xmllint.isEmpty())
            QSKIP("xmllint is not installed (Debian: libxml2-utils, tools/install-deps.sh)");
        UnitResult r = unit == 0   ? PassedUnit("SN-1", Start())
                       : unit == 2 ? IncompleteUnit()
                                   : FailedUnit();
        if (unit == 3) {
            // Failed at the third step, the connection lost at the fourth, the fifth not run.
            r.stopReason = "the connection to the selector was lost";
            r.steps[3].verdict = Verdict::Incomplete;
            r.steps[3].message = "connection lost";
            r.steps[4].verdict = Verdict::NotRun;
            r.steps[4].start = r.steps[4].end = {};
        }
        if (unit == 4) {
            r.serial = "<&\"'>\x01\xff]]>";
            r.steps[2].name = "\x1b[31m\xc3 </testcase>";
            r.planName = std::string("a\0b", 3);
        }
        if (unit == 5)
            r.steps[1].adapterError = "ETIMEDOUT: Connection timed out";
        const QString path = dir_.filePath(QString("junit-%1.xml").arg(unit));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(UnitJUnitXml(r)));
        file.close();
        QProcess p;
        p.start(xmllint, {"--noout", "--schema", JUNIT_XSD, path});
        QVERIFY(p.waitForFinished());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0,
                 p.readAllStandardError().constData());
    }

    // The adapter's own error behind a step is in each record: the JSON Lines step record, the
    // JUnit testcase (its system-err, the one place the schema gives a testcase for it); a
    // point's power-on flag in its record.
    void adapterErrorAndResetAreKept()
    {
        UnitResult r = IncompleteUnit();
        r.steps[1].adapterError = "ETIMEDOUT: Connection timed out";
        r.steps[0].points.push_back({100000, 138000, 0, true, true, 1.2, 0.05, 4, 0xC4, true});
        r.steps[0].points.push_back({100000, 138000, 0, true, true, 1.2, 0.05, 4, 0x44, false});
        r.steps[0].points.push_back({100000, 138000, 0, false, false, 0, 0, 0, 0, false});
        const std::vector<nlohmann::json> records = ReadJsonLines(UnitJsonLines(r));
        QCOMPARE(records[1]["record"], "step");
        QVERIFY(records[1]["adapter_error"].is_null());
        QCOMPARE(records[2]["reset"], true);
        QCOMPARE(records[3]["reset"], false);
        QVERIFY(records[4]["reset"].is_null()); // not answered: unknown
        QCOMPARE(records[5]["record"], "step");
        QCOMPARE(S(records[5]["adapter_error"]), "ETIMEDOUT: Connection timed out");

        QString error;
        const QList<JUnitElement> all = ReadJUnit(UnitJUnitXml(r), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Named(all, "system-err").size(), 1);
        QVERIFY(QString::fromStdString(UnitJUnitXml(r))
                    .contains("<system-err>adapter error: ETIMEDOUT: Connection timed out"
                              "</system-err>"));
    }

    // Whatever a serial or a step name holds, the document stays well-formed and reads back
    // as the text, with the characters XML cannot carry shown as their pictures.
    void junitEscaping_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("markup") << QByteArray("<&\"'>") << "<&\"'>";
        QTest::newRow("a closing tag")
            << QByteArray("</testsuite><x a=\"1\"/>") << "</testsuite><x a=\"1\"/>";
        QTest::newRow("CDATA end") << QByteArray("]]>") << "]]>";
        QTest::newRow("control characters") << QByteArray("a\x01"
                                                          "b\x1b[31m\x7f")
                                            << QString::fromUtf8("a\u2401b\u241b[31m\u2421");
        QTest::newRow("blanks an attribute would fold")
            << QByteArray("a\tb\nc\rd") << QString::fromUtf8("a\u2409b\u240ac\u240dd");
        QTest::newRow("a zero byte") << QByteArray("a\0b", 3) << QString::fromUtf8("a\u2400b");
        QTest::newRow("not UTF-8") << QByteArray("SN\xff\xfe"
                                                 "1")
                                   << QString::fromUtf8("SN\ufffd\ufffd1");
        QTest::newRow("Cyrillic kept") << QByteArray("Серия 7") << QString::fromUtf8("Серия 7");
    }
    void junitEscaping()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, readBack);
        UnitResult r = FailedUnit();
        r.serial = text.toStdString();
        r.planName = text.toStdString();
        r.steps[2].name = text.toStdString();
        r.steps[2].message = text.toStdString();
        r.steps[2].measured = text.toStdString();
        QString error;
        const QList<JUnitElement> all = ReadJUnit(UnitJUnitXml(r), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(Named(all, "testsuite")[0].attributes.value("name").toString(), readBack);
        const JUnitElement sweep = Named(all, "testcase")[2];
        QCOMPARE(sweep.attributes.value("name").toString(), readBack);
        QCOMPARE(sweep.attributes.value("classname").toString(), readBack);
        const JUnitElement failure = Named(all, "failure")[0];
        QCOMPARE(failure.attributes.value("message").toString(),
                 "measured " + readBack + ", limit lock ≤ 50 ms, at most 0 points unlocked");
        QVERIFY(failure.text.startsWith(readBack + "\n"));
    }

    void jsonLinesReadBack()
    {
        const std::vector<nlohmann::json> records = ReadJsonLines(UnitJsonLines(FailedUnit()));
        // run, 5 steps, 1 + 40 + 40 points, end
        QCOMPARE(records.size(), std::size_t(1 + 5 + 81 + 1));
        const nlohmann::json &run = records.front();
        QCOMPARE(S(run["record"]), "run");
        QCOMPARE(S(run["serial"]), "SN-2026-0042");
        QCOMPARE(S(run["operator"]), "Ivanova A.");
        QCOMPARE(S(run["plan_name"]), "TDA6508 incoming inspection");
        QCOMPARE(S(run["plan_path"]), "/srv/plans/tda6508-incoming.toml");
        QCOMPARE(S(run["plan_sha256"]),
                 "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
        QCOMPARE(S(run["program"]), "tuner-cli 2.0.0.0");
        QCOMPARE(S(run["address"]), "0xC2");
        QCOMPARE(S(run["start_time"]), "2026-12-14T14:12:17.250Z");

        const nlohmann::json &tune = records[2];
        QCOMPARE(S(tune["record"]), "step");
        QCOMPARE(tune["index"].get<int>(), 2);
        QCOMPARE(S(tune["name"]), "lock 100 MHz");
        QCOMPARE(S(tune["kind"]), "tune");
        QCOMPARE(S(tune["verdict"]), "PASS");
        QCOMPARE(tune["value"].get<double>(), 1.2);
        QCOMPARE(S(tune["limit"]), "lock ≤ 50 ms, ADC 2..5");
        // The limit and the measurement as numbers, beside their words.
        // (The reader sorts the keys.)
        QCOMPARE(Q(tune["limits"].dump()), R"({"adc_max":5,"adc_min":2,"lock_limit_ms":50.0})");
        QCOMPARE(Q(tune["measurements"].dump()),
                 R"({"adc":4,"frequency_khz":100000,"lock_time_ms":1.2})");
        QCOMPARE(Q(records[1]["limits"].dump()), "{}");
        QVERIFY(tune["message"].is_null());
        QCOMPARE(S(tune["start_time"]), "2026-12-14T14:12:17.260Z");
        QCOMPARE(S(tune["end_time"]), "2026-12-14T14:12:17.262Z");
        const nlohmann::json &point = records[3];
        QCOMPARE(S(point["record"]), "point");
        QCOMPARE(S(point["step"]), "lock 100 MHz");
        QCOMPARE(point["frequency_khz"].get<int>(), 100000);
        QCOMPARE(point["oscillator_khz"].get<int>(), 138000);
        QCOMPARE(S(point["band"]), "LOW");
        QCOMPARE(point["locked"].get<bool>(), true);
        QCOMPARE(point["lock_time_ms"].get<double>(), 1.2);
        QCOMPARE(point["lock_resolution_ms"].get<double>(), 0.05);
        QCOMPARE(point["adc"].get<int>(), 4);
        QCOMPARE(S(point["sb"]), "0x44");

        // The VHF sweep's step, then its points: 175 MHz (the 26th) did not lock, and has no
        // lock time.
        QCOMPARE(S(records[4]["name"]), "sweep VHF");
        QCOMPARE(S(records[4]["verdict"]), "FAIL");
        QCOMPARE(Q(records[4]["limits"].dump()), R"({"lock_limit_ms":50.0,"max_unlocked":0})");
        QCOMPARE(Q(records[4]["measurements"].dump()),
                 R"({"locked_points":38,"slowest_lock_ms":1.1,"unlocked_points":2})");
        // A sweep step with no numbers of its own (a sample without them) says so with nulls.
        QCOMPARE(Q(records[5 + 40]["measurements"].dump()),
                 R"({"locked_points":null,"slowest_lock_ms":null,"unlocked_points":null})");
        QCOMPARE(S(records[4]["message"]),
                 "2 points not locked within 50 ms (at most 0 allowed), first at 175.000 MHz");
        const nlohmann::json &unlocked = records[5 + 25];
        QCOMPARE(unlocked["frequency_khz"].get<int>(), 175000);
        QCOMPARE(S(unlocked["band"]), "MID");
        QCOMPARE(unlocked["locked"].get<bool>(), false);
        QVERIFY(unlocked["lock_time_ms"].is_null());
        QCOMPARE(S(unlocked["sb"]), "0x03");

        const nlohmann::json &end = records.back();
        QCOMPARE(S(end["record"]), "end");
        QCOMPARE(S(end["end_time"]), "2026-12-14T14:13:02.750Z");
        QCOMPARE(S(end["verdict"]), "FAIL");
        QVERIFY(end["stop_reason"].is_null());
        QCOMPARE(end["chip_silent"].get<bool>(), false);
    }

    // A step that never ran has no times, no measurement; a serial that is not UTF-8 still
    // gives lines nlohmann-json reads.
    void jsonLinesOfAnIncompleteRun()
    {
        UnitResult r = IncompleteUnit();
        r.serial = "SN\xff"
                   "7\n\"x\"";
        const std::vector<nlohmann::json> records = ReadJsonLines(UnitJsonLines(r));
        QCOMPARE(records.size(), std::size_t(1 + 4 + 1)); // run, 4 steps without points, end
        QCOMPARE(S(records[0]["serial"]), "SN\xef\xbf\xbd"
                                          "7\n\"x\"");
        const nlohmann::json &lost = records[2];
        QCOMPARE(S(lost["verdict"]), "INCOMPLETE");
        QVERIFY(lost["measured"].is_null());
        QCOMPARE(S(lost["message"]), "connection lost");
        const nlohmann::json &notRun = records[3];
        QCOMPARE(S(notRun["verdict"]), "NOT RUN");
        QVERIFY(notRun["start_time"].is_null());
        QVERIFY(notRun["end_time"].is_null());
        QCOMPARE(S(records.back()["verdict"]), "INCOMPLETE");
        QCOMPARE(S(records.back()["stop_reason"]), "the device was lost: /dev/i2c-7");
    }

    void fileNameSafe_data()
    {
        QTest::addColumn<QByteArray>("serial");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << QByteArray("SN-2026_0042.b") << "SN-2026_0042.b";
        QTest::newRow("up a folder") << QByteArray("../x") << "_._x";
        QTest::newRow("dot dot") << QByteArray("..") << "_.";
        QTest::newRow("dot") << QByteArray(".") << "_";
        QTest::newRow("hidden") << QByteArray(".profile") << "_profile";
        QTest::newRow("dots inside") << QByteArray("a..b") << "a..b";
        QTest::newRow("absolute") << QByteArray("/etc/passwd") << "_etc_passwd";
        QTest::newRow("backslash") << QByteArray("a\\b") << "a_b";
        QTest::newRow("blanks") << QByteArray(" SN 42 ") << "_SN_42_";
        QTest::newRow("control") << QByteArray("a\x01\nb") << "a__b";
        QTest::newRow("Cyrillic") << QByteArray("Серия7") << "_____7";
        QTest::newRow("emoji") << QByteArray("a\xf0\x9f\x93\xba"
                                             "b")
                               << "a_b";
        QTest::newRow("not UTF-8") << QByteArray("a\xff\xfe"
                                                 "b")
                                   << "a__b";
        QTest::newRow("empty") << QByteArray("") << "no-serial";
        QTest::newRow("too long") << QByteArray(200, 'A') << QString(96, 'A');
    }
    void fileNameSafe()
    {
        QFETCH(QByteArray, serial);
        QFETCH(QString, safe);
        QCOMPARE(Q(FileNameSafe(serial.toStdString())), safe);
    }

    void reportStem()
    {
        QCOMPARE(Q(ReportStem(FailedUnit())), "SN-2026-0042_20261214T141217Z");
        UnitResult r = FailedUnit();
        r.serial = "../x";
        QCOMPARE(Q(ReportStem(r)), "_._x_20261214T141217Z");
    }

    void writesTheFilesWhole()
    {
        const QString folder = dir_.filePath("station");
        const ReportFiles first = WriteUnitReports(folder.toStdString(), FailedUnit());
        QVERIFY2(first.error.empty(), first.error.c_str());
        QCOMPARE(first.written.size(), std::size_t(4));
        QCOMPARE(
            Files(folder),
            (QStringList{"SN-2026-0042_20261214T141217Z.jsonl", "SN-2026-0042_20261214T141217Z.pdf",
                         "SN-2026-0042_20261214T141217Z.xml", "day-2026-12-14.csv"}));
        QFile xml(folder + "/SN-2026-0042_20261214T141217Z.xml");
        QVERIFY(xml.open(QIODevice::ReadOnly));
        QCOMPARE(xml.readAll().toStdString(), UnitJUnitXml(FailedUnit()));

        // The same unit at the same second (or A/B beside A_B): a second set, nothing lost.
        const ReportFiles second = WriteUnitReports(folder.toStdString(), FailedUnit());
        QVERIFY2(second.error.empty(), second.error.c_str());
        QVERIFY(Files(folder).contains("SN-2026-0042_20261214T141217Z-2.pdf"));
        QCOMPARE(Files(folder).size(), 7);
        QCOMPARE(ReadYield(folder.toStdString()).tested, 2);
    }

    void hostileSerialStaysInTheFolder()
    {
        const QString folder = dir_.filePath("hostile/station");
        UnitResult r = FailedUnit();
        r.serial = "../../x";
        const ReportFiles files = WriteUnitReports(folder.toStdString(), r);
        QVERIFY2(files.error.empty(), files.error.c_str());
        QCOMPARE(Files(folder).size(), 4);
        QVERIFY(Files(folder).contains("_._.._x_20261214T141217Z.xml"));
        QCOMPARE(Files(dir_.filePath("hostile")), QStringList());
        QCOMPARE(QDir(dir_.filePath("hostile")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{"station"});
    }

    void incompleteRunCountsInNoYield()
    {
        const QString folder = dir_.filePath("incomplete");
        const ReportFiles files = WriteUnitReports(folder.toStdString(), IncompleteUnit());
        QVERIFY2(files.error.empty(), files.error.c_str());
        QCOMPARE(files.written.size(), std::size_t(3));
        QCOMPARE(Files(folder).size(), 3);
        QVERIFY(!QFile::exists(folder + "/day-2026-12-14.csv"));
    }

    // A unit whose own files could not all be written has no record: the yield does not count
    // it, or its retest would count twice. Here the page, the largest file, meets a size limit.
    void unitWithoutItsFilesCountsInNoYield()
    {
        const QString folder = dir_.filePath("full");
        QVERIFY(QDir().mkpath(folder));
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 8192;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const ReportFiles files = WriteUnitReports(folder.toStdString(), FailedUnit());
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(Q(files.error).contains("SN-2026-0042_20261214T141217Z.pdf"));
        QVERIFY2(Q(files.error).contains("not counted in the day log"), files.error.c_str());
        QVERIFY(!QFile::exists(folder + "/day-2026-12-14.csv"));
        QVERIFY(!QFile::exists(folder + "/SN-2026-0042_20261214T141217Z.pdf"));
    }

    void unwritableFolderIsSaid()
    {
        QFile file(dir_.filePath("a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const ReportFiles files =
            WriteUnitReports(dir_.filePath("a-file/station").toStdString(), FailedUnit());
        QVERIFY(files.written.empty());
        QVERIFY(Q(files.error).contains("a-file/station"));
    }

    // Two stations (threads here) finishing units whose serials become the same file name in
    // the same second: each unit gets its whole set of three files under one stem, and both
    // are counted in the day log. Many rounds, both released at once, to meet the race.
    void collidingSerialsKeepTheirOwnFiles()
    {
        for (int round = 0; round < 20; ++round) {
            const QString folder = dir_.filePath(QString("colliding/%1").arg(round));
            QVERIFY(QDir().mkpath(folder));
            std::atomic<int> ready{0};
            ReportFiles files[2];
            const auto write = [&](int i) {
                UnitResult r = FailedUnit();
                r.serial = i == 0 ? "A/B" : "A_B";
                ++ready;
                while (ready.load() < 2) {
                }
                files[i] = WriteUnitReports(folder.toStdString(), r);
            };
            std::thread a(write, 0), b(write, 1);
            a.join();
            b.join();
            for (const ReportFiles &f : files) {
                QVERIFY2(f.error.empty(), f.error.c_str());
                QCOMPARE(f.written.size(), std::size_t(4));
                // One stem for the unit's three files.
                const QString stem = QFileInfo(Q(f.written[0])).completeBaseName();
                QCOMPARE(QFileInfo(Q(f.written[1])).completeBaseName(), stem);
                QCOMPARE(QFileInfo(Q(f.written[2])).completeBaseName(), stem);
                QFile jsonl(Q(f.written[0]));
                QVERIFY(jsonl.open(QIODevice::ReadOnly));
                const std::string serial =
                    ReadJsonLines(jsonl.readAll().toStdString())[0]["serial"];
                QFile xml(Q(f.written[1]));
                QVERIFY(xml.open(QIODevice::ReadOnly));
                QVERIFY(xml.readAll().contains("name=\"serial\" value=\"" + serial + "\""));
            }
            QCOMPARE(Files(folder),
                     (QStringList{"A_B_20261214T141217Z-2.jsonl", "A_B_20261214T141217Z-2.pdf",
                                  "A_B_20261214T141217Z-2.xml", "A_B_20261214T141217Z.jsonl",
                                  "A_B_20261214T141217Z.pdf", "A_B_20261214T141217Z.xml",
                                  "day-2026-12-14.csv"}));
            const YieldSummary y = ReadYield(folder.toStdString());
            QCOMPARE(y.tested, 2);
            QVERIFY(y.problems.empty());
        }
    }

    // Whatever appears in the folder while a unit's files and its day-log line are written is
    // either a final name or hidden: a file manager or a backup never shows a temporary (the
    // day log's header's included). inotify sees every name made, however briefly.
    void everyTemporaryIsHidden()
    {
        const QString folder = dir_.filePath("hidden-temporaries");
        QVERIFY(QDir().mkpath(folder));
        const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(fd >= 0);
        QVERIFY(inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                                  IN_CREATE | IN_MOVED_TO) >= 0);
        const ReportFiles files = WriteUnitReports(folder.toStdString(), FailedUnit());
        QVERIFY2(files.error.empty(), files.error.c_str());
        QStringList made;
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            for (char *p = buf; p < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                made << QString::fromUtf8(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        close(fd);
        const QStringList final{"SN-2026-0042_20261214T141217Z.jsonl",
                                "SN-2026-0042_20261214T141217Z.xml",
                                "SN-2026-0042_20261214T141217Z.pdf", "day-2026-12-14.csv"};
        QVERIFY(made.size() > 4);
        for (const QString &name : made)
            QVERIFY2(final.contains(name) || name.startsWith('.'), qPrintable(name));
    }

    // A run killed while writing leaves its hidden temporaries: the next unit removes those of
    // this library's naming that are over an hour old, and nothing else.
    void abandonedTemporariesAreRemoved()
    {
        const QString folder = dir_.filePath("abandoned");
        QVERIFY(QDir().mkpath(folder));
        const QStringList old{".SN-1_20261214T141217Z.pdf.a1B2c3", ".day-2026-12-14.csv.Zz9876",
                              ".SN-1_20261214T141217Z.claim"};
        const QStringList kept{".SN-2_20261214T141217Z.pdf.q1w2e3", ".hidden-notes.txt",
                               ".profile"};
        const QDateTime twoHoursAgo = QDateTime::currentDateTime().addSecs(-7200);
        for (const QString &name : old + kept) {
            QFile f(folder + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            f.flush();           // before the time is set: the write would set it again
            if (name != kept[0]) // the one being written right now by another station
                QVERIFY(f.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
        }
        const ReportFiles files = WriteUnitReports(folder.toStdString(), FailedUnit());
        QVERIFY2(files.error.empty(), files.error.c_str());
        for (const QString &name : old)
            QVERIFY2(!QFile::exists(folder + "/" + name), qPrintable(name));
        for (const QString &name : kept)
            QVERIFY2(QFile::exists(folder + "/" + name), qPrintable(name));
        QCOMPARE(Files(folder).size(), 4 + kept.size());
    }

    // A day log whose last line was torn (a full disk, a size limit): the next unit's line
    // starts on a line of its own and is counted; the torn piece is named.
    void tornLineSwallowsNoUnit()
    {
        const QString folder = dir_.filePath("torn");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(AppendDayLog(folder.toStdString(), PassedUnit("A1", Start()), nullptr));
        QFile log(folder + "/day-2026-12-14.csv");
        QVERIFY(log.open(QIODevice::Append));
        log.write("2026-12-14T14:12:17.250Z,A2,\"Ivanova");
        log.close();
        QVERIFY(AppendDayLog(folder.toStdString(), PassedUnit("A3", Start()), nullptr));
        const YieldSummary y = ReadYield(folder.toStdString());
        QCOMPARE(y.tested, 2);
        QCOMPARE(Q(y.units[1].serial), "A3");
        QCOMPARE(y.problems.size(), std::size_t(1));
        QVERIFY2(Q(y.problems[0]).startsWith("day-2026-12-14.csv:3: "), y.problems[0].c_str());
    }

    // A day log another program (or an older version) left with a unit's line appended onto a
    // torn one: the reader names the torn piece and still counts the unit after it.
    void readerCountsTheLineAfterATornOne()
    {
        const QString folder = dir_.filePath("torn-read");
        QVERIFY(QDir().mkpath(folder));
        QFile log(folder + "/day-2026-12-14.csv");
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s\n"
                  "2026-12-14T08:00:00.000Z,A1,op,plan,abc,PASS,,40.000\n"
                  "2026-12-14T08:01:00.000Z,A2,\"op, the second"
                  "2026-12-14T08:02:00.000Z,A3,op,plan,abc,FAIL,lock,40.000\n"
                  "2026-12-14T08:03:00.000Z,A4,op,plan,abc,PASS,,40.000\n");
        log.close();
        const YieldSummary y = ReadYield(folder.toStdString());
        QStringList serials;
        for (const DayLogEntry &e : y.units)
            serials << Q(e.serial);
        QCOMPARE(serials, (QStringList{"A1", "A3", "A4"}));
        QCOMPARE(y.failed, 1);
        QCOMPARE(y.problems.size(), std::size_t(1));
        QVERIFY2(Q(y.problems[0]).startsWith("day-2026-12-14.csv:3: part of a line cut short"),
                 y.problems[0].c_str());
    }

    // An append that meets the file-size limit half way is cut back: no torn line is left for
    // the next unit's line to be appended onto.
    void failedAppendIsCutBack()
    {
        const QString folder = dir_.filePath("cut-back");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(AppendDayLog(folder.toStdString(), PassedUnit("A1", Start()), nullptr));
        const QString path = folder + "/day-2026-12-14.csv";
        const qint64 before = QFileInfo(path).size();
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = static_cast<rlim_t>(before + 40);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        std::string error;
        const bool appended = AppendDayLog(folder.toStdString(), PassedUnit("A2", Start()), &error);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!appended);
        QVERIFY2(Q(error).contains("day-2026-12-14.csv"), error.c_str());
        QCOMPARE(QFileInfo(path).size(), before);
        QVERIFY(AppendDayLog(folder.toStdString(), PassedUnit("A3", Start()), nullptr));
        const YieldSummary y = ReadYield(folder.toStdString());
        QCOMPARE(y.tested, 2);
        QVERIFY(y.problems.empty());
    }

    // A link planted at the day log's name (in a folder stations share) is not followed, by
    // the writer or the reader.
    void dayLogLinkIsRefused()
    {
        const QString folder = dir_.filePath("planted");
        QVERIFY(QDir().mkpath(folder));
        const QString target = dir_.filePath("planted-target.csv");
        QFile t(target);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s\n");
        t.close();
        QVERIFY(QFile::link(target, folder + "/day-2026-12-14.csv"));
        std::string error;
        QVERIFY(!AppendDayLog(folder.toStdString(), FailedUnit(), &error));
        QVERIFY2(Q(error).contains("not a regular file"), error.c_str());
        QCOMPARE(QFileInfo(target).size(), 70);
        const ReportFiles files = WriteUnitReports(folder.toStdString(), FailedUnit());
        QVERIFY(Q(files.error).contains("not a regular file"));
        const YieldSummary y = ReadYield(folder.toStdString());
        QCOMPARE(y.files.size(), std::size_t(0));
        QCOMPARE(y.problems.size(), std::size_t(1));
    }

    void dayLogAndYield()
    {
        const std::string folder = dir_.filePath("yield").toStdString();
        QDir().mkpath(Q(folder));
        // Three units on the 14th, one failed; one failed on the 15th with a ';' in its step.
        QVERIFY(AppendDayLog(folder, PassedUnit("A1", Start()), nullptr));
        QVERIFY(AppendDayLog(folder, FailedUnit(), nullptr));
        UnitResult both = FailedUnit();
        both.serial = "A3, \"the odd one\"";
        both.steps[3].verdict = Verdict::Fail;
        QVERIFY(AppendDayLog(folder, both, nullptr));
        UnitResult next = FailedUnit();
        next.start = Start() + std::chrono::hours(24);
        next.steps[2].verdict = Verdict::Pass;
        next.steps[0].verdict = Verdict::Fail;
        next.steps[0].name = "ports; then the lock";
        QVERIFY(AppendDayLog(folder, next, nullptr));
        std::string error;
        QVERIFY(!AppendDayLog(folder, IncompleteUnit(), &error));

        QFile log(Q(folder) + "/day-2026-12-14.csv");
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        QCOMPARE(lines.size(), 5); // header, three units, after the last break
        QCOMPARE(lines[0], "time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s");
        QCOMPARE(lines[3],
                 "2026-12-14T14:12:17.250Z,\"A3, \"\"the odd one\"\"\",Ivanova A.,TDA6508 incoming "
                 "inspection,9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08,"
                 "FAIL,sweep VHF; sweep UHF,45.500");

        const YieldSummary all = ReadYield(folder);
        QCOMPARE(all.tested, 4);
        QCOMPARE(all.passed, 1);
        QCOMPARE(all.failed, 3);
        QCOMPARE(all.files.size(), std::size_t(2));
        QVERIFY(all.problems.empty());
        QCOMPARE(all.failingSteps.size(), std::size_t(3));
        QCOMPARE(Q(all.failingSteps[0].name), "sweep VHF");
        QCOMPARE(all.failingSteps[0].failures, 2);
        QCOMPARE(Q(all.failingSteps[1].name), "ports; then the lock"); // ties by name
        QCOMPARE(Q(all.failingSteps[2].name), "sweep UHF");

        const YieldSummary day = ReadYield(folder, "2026-12-15");
        QCOMPARE(day.tested, 1);
        QCOMPARE(day.failed, 1);
        QCOMPARE(ReadYield(folder, "2026-12-16").files.size(), std::size_t(0));
    }

    // Lines that are not a unit's are named, and counted nowhere.
    void malformedLinesAreProblems()
    {
        const QString folder = dir_.filePath("malformed");
        QDir().mkpath(folder);
        QFile log(folder + "/day-2026-12-14.csv");
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s\n"
                  "2026-12-14T08:00:00.000Z,A1,op,plan,abc,PASS,,40.000\n"
                  "2026-12-14T08:01:00.000Z,A2,op,plan,abc,PASS,,40.000,extra\n"
                  "2026-12-14T08:02:00.000Z,A3,op,plan,abc,MAYBE,,40.000\n"
                  "2026-12-14T08:03:00.000Z,A4,op,plan,abc,FAIL,,40.000\n"
                  "2026-12-14T08:04:00.000Z,\"A5\nstill A5\",op,plan,abc,FAIL,lock,40.000\n"
                  "2026-12-14T08:05:00.000Z,A6,op,plan,abc,FAIL,\"lock");
        log.close();
        QFile other(folder + "/day-2026-12-15.csv");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("serial,verdict\nA7,PASS\n");
        other.close();

        const YieldSummary y = ReadYield(folder.toStdString());
        QCOMPARE(y.tested, 2);
        QCOMPARE(y.passed, 1);
        QCOMPARE(y.failed, 1);
        // The file refused for its header is a problem, not a day log read.
        QCOMPARE(y.files.size(), std::size_t(1));
        QStringList problems;
        for (const std::string &p : y.problems)
            problems << Q(p);
        QCOMPARE(problems,
                 (QStringList{"day-2026-12-14.csv:3: 9 fields instead of 8",
                              "day-2026-12-14.csv:4: verdict \"MAYBE\" is neither PASS nor FAIL",
                              "day-2026-12-14.csv:5: a FAIL line names no failed step",
                              "day-2026-12-14.csv:8: the line is not complete (no line break at "
                              "its end, or a quote left open)",
                              "day-2026-12-15.csv:1: not the day log's header line: the file is "
                              "not read"}));
    }

    void pageIsOnePage_data()
    {
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("russian");
        QTest::newRow("failed, English") << 0 << false;
        QTest::newRow("failed, Russian") << 0 << true;
        QTest::newRow("incomplete") << 1 << false;
        QTest::newRow("80 long steps") << 2 << false;
        QTest::newRow("400 steps") << 3 << true;
        QTest::newRow("hostile texts") << 4 << false;
    }
    void pageIsOnePage()
    {
        QFETCH(int, unit);
        QFETCH(bool, russian);
        SpeakRussian(russian);
        UnitResult r = unit == 0   ? FailedUnit()
                       : unit == 1 ? IncompleteUnit()
                       : unit == 2 ? CrowdedUnit()
                       : unit == 3 ? CrowdedUnit(400)
                                   : FailedUnit();
        if (unit == 4) {
            r.serial = "<&\"'>\x01\xff";
            r.steps[2].name = "\x1b[31m\xc3";
            r.planName = std::string("a\0b", 3);
        }
        const QString path = dir_.filePath(QString("page-%1-%2.pdf").arg(unit).arg(russian));
        std::string error;
        QVERIFY2(WriteUnitPdf(path.toStdString(), r, &error), error.c_str());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
        QVERIFY(file.size() > 10000);

        const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
        if (pdfinfo.isEmpty())
            QSKIP("pdfinfo is not installed (Debian: poppler-utils)");
        QProcess p;
        p.start(pdfinfo, {path});
        QVERIFY(p.waitForFinished());
        const QString info = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(info.contains(QRegularExpression("Pages:\\s+1\\n")), qPrintable(info));
        QVERIFY2(
            info.contains(QRegularExpression("Page size:\\s+595.2\\d* x 841.8\\d* pts \\(A4\\)")),
            qPrintable(info));
    }

    // The page's words are the program's language: pdftotext finds them.
    void pageSpeaksTheLanguage_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("English") << false
                                 << QStringList{"Selector test report", "Serial number",
                                                "SN-2026-0042", "FAIL", "Receiving frequency"};
        QTest::newRow("Russian") << true
                                 << QStringList{"Протокол проверки селектора", "Заводской номер",
                                                "SN-2026-0042", "НЕ ГОДЕН", "Частота приема"};
    }
    void pageSpeaksTheLanguage()
    {
        QFETCH(bool, russian);
        QFETCH(QStringList, words);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed (Debian: poppler-utils)");
        SpeakRussian(russian);
        const QString path = dir_.filePath(QString("words-%1.pdf").arg(russian));
        QVERIFY(WriteUnitPdf(path.toStdString(), FailedUnit(), nullptr));
        QProcess p;
        p.start(pdftotext, {path, "-"});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &w : words)
            QVERIFY2(text.contains(w), qPrintable(w + " not in:\n" + text));
    }

    // A step's texts wrap within their columns rather than lose their ends: the page is the
    // quality record, and the value judged and its limit are on it whole (pdftotext -raw reads
    // the text in the order drawn, each cell's lines one after the other).
    void pageWrapsLongTexts_data()
    {
        QTest::addColumn<bool>("russian");
        QTest::newRow("English") << false;
        QTest::newRow("Russian") << true;
    }
    void pageWrapsLongTexts()
    {
        QFETCH(bool, russian);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed (Debian: poppler-utils)");
        SpeakRussian(russian);
        UnitResult r = FailedUnit();
        const std::string name = "sweep VHF with the booster on, both ports and the slow pump";
        const std::string measured = "захват 38 из 40, самый долгий 1.10 мс, без ответа 0";
        const std::string limit = "lock ≤ 50 ms, at most 0 points unlocked outside "
                                  "112.000-122.000 MHz, 400.000-450.000 MHz";
        r.steps[2].name = name;
        r.steps[2].measured = measured;
        r.steps[2].limit = limit;
        r.steps[2].points.clear(); // its texts in the table only, not in the picture's details
        const QString path = dir_.filePath(QString("wrapped-%1.pdf").arg(russian));
        QVERIFY(WriteUnitPdf(path.toStdString(), r, nullptr));
        QProcess p;
        p.start(pdftotext, {"-raw", path, "-"});
        QVERIFY(p.waitForFinished());
        const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
        for (const std::string &whole : {name, measured, limit})
            QVERIFY2(text.contains(QString::fromStdString(whole)),
                     qPrintable(QString::fromStdString(whole) + " not in:\n" + text));
        QVERIFY2(!text.contains(QString::fromUtf8("\u2026")), qPrintable(text));
    }

    // A character Liberation Sans lacks (a check mark in a plan's name) is drawn from a face
    // that has it, not as the empty box of a missing glyph: the page embeds a second face.
    void pageTakesMissingCharactersFromAnotherFace()
    {
        const QString pdffonts = QStandardPaths::findExecutable("pdffonts");
        if (pdffonts.isEmpty())
            QSKIP("pdffonts is not installed (Debian: poppler-utils)");
        SpeakRussian(false);
        UnitResult r = FailedUnit();
        r.planName = "Acceptance \u2713 48 MHz";
        r.steps[0].name = "lock \u2713";
        const QString path = dir_.filePath("check-mark.pdf");
        QVERIFY(WriteUnitPdf(path.toStdString(), r, nullptr));
        QProcess p;
        p.start(pdffonts, {path});
        QVERIFY(p.waitForFinished());
        QStringList faces;
        // The lines after the header's two: the font's name first, its subset tag before "+".
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        for (const QString &line : lines.mid(2))
            if (!line.isEmpty())
                faces << line.section(' ', 0, 0).section('+', 1);
        QVERIFY2(faces.contains("LiberationSans"), qPrintable(faces.join(", ")));
        QVERIFY2(std::any_of(faces.begin(), faces.end(),
                             [](const QString &f) { return !f.startsWith("LiberationSans"); }),
                 qPrintable(faces.join(", ")));
    }

    // What leads from the paper back to the unit prints whole: a 64-character serial (Latin
    // capitals, the widest, or Cyrillic), the reason the run stopped, the file's name.
    void pageKeepsTheWayBackToTheUnit_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("russian");
        QTest::newRow("64 wide letters") << QString(64, 'W') << false;
        QTest::newRow("64 Cyrillic letters")
            << QString::fromUtf8("ЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮЖШЩЮ")
            << true;
    }
    void pageKeepsTheWayBackToTheUnit()
    {
        QFETCH(QString, serial);
        QFETCH(bool, russian);
        QCOMPARE(serial.size(), 64);
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed (Debian: poppler-utils)");
        SpeakRussian(russian);
        UnitResult r = IncompleteUnit();
        r.serial = serial.toStdString();
        r.stopReason = "the connection to the selector was lost: /dev/i2c-7: I2C_RDWR: "
                       "ETIMEDOUT: Connection timed out (the adapter stopped answering after "
                       "the third transaction of the step; check the USB cable and the hub)";
        const QString folder = dir_.filePath(QString("way-back-%1").arg(russian));
        const ReportFiles files = WriteUnitReports(folder.toStdString(), r);
        QVERIFY2(files.error.empty(), files.error.c_str());
        const QString pdf = Q(files.written[2]);
        QProcess p;
        p.start(pdftotext, {"-raw", pdf, "-"});
        QVERIFY(p.waitForFinished());
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        text.remove(QRegularExpression("\\s"));
        for (QString whole : {serial, Q(r.stopReason), QFileInfo(pdf).fileName()})
            QVERIFY2(text.contains(whole.remove(QRegularExpression("\\s"))),
                     qPrintable(whole + " not in:\n" + text));
    }

    // Not a check: TUNER_REPORT_PAGES=DIR writes the sample pages there in both languages, to
    // be looked at (pdftoppm -png -r 80) after a change to the page.
    void samplePages()
    {
        const QByteArray out = qgetenv("TUNER_REPORT_PAGES");
        if (out.isEmpty())
            QSKIP("TUNER_REPORT_PAGES is not set");
        const std::pair<const char *, UnitResult> units[] = {{"failed", FailedUnit()},
                                                             {"incomplete", IncompleteUnit()},
                                                             {"crowded", CrowdedUnit()},
                                                             {"crowded-400", CrowdedUnit(400)},
                                                             {"crowded-24", CrowdedUnit(24)}};
        for (const bool russian : {false, true}) {
            SpeakRussian(russian);
            for (const auto &[name, unit] : units)
                QVERIFY(WriteUnitPdf(out.toStdString() + "/" + name + (russian ? "-ru" : "-en") +
                                         ".pdf",
                                     unit, nullptr));
        }
    }
};

QTEST_GUILESS_MAIN(TestUnitReports)
#include "tst_unit_reports.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-test's window driven as an operator drives it: a serial typed into the field (as a
// barcode scanner types it) and Enter, Space, Esc; against the simulated selector, with the
// faults of `tuner-test --simulate --sim-fault ...`. Runs are real: the plan runs on the worker
// thread and the test waits for the verdict to show.
#include "backend/backend_options.h"
#include "backend/device_list.h"
#include "station/elided_label.h"
#include "station/shift_count.h"
#include "station/station_window.h"
#include "station/sweep_picture.h"
#include "station/verdict_sound.h"
#include "tests/panel_test_main.h"
#include "tests/pg_cluster.h"
#include "window/connection.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// Answers, two channels that must lock with the ADC in range, a short sweep. The simulated
// selector's defaults pass it: ADC 2, every point locks, in a few milliseconds each. The lock
// limits (1 s) leave room for a loaded machine's pauses, so that a good unit is proven good.
const char *const PlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "Outgoing inspection"
serial_pattern = "TS[0-9]{6}"

[chip]
address = 0xC2

[receiver]
charge_pump_ua = 100

[[step]]
name = "Answers"
type = "answers"

[[step]]
name = "Channel 1"
type = "tune"
frequency_khz = 49750
lock_ms = 1000
adc = [1, 4]

[[step]]
name = "Channel 3"
type = "tune"
frequency_khz = 77250
lock_ms = 1000
adc = [1, 4]

[[step]]
name = "LOW sweep"
type = "sweep"
from_khz = 46000
to_khz = 144000
step_khz = 2000
lock_ms = 1000
max_unlocked = 0
)";

// One step that waits for the operator until told to go on.
const char *const PromptPlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "Lamp check"

[[step]]
name = "Answers"
type = "answers"

[[step]]
name = "Port P3 on"
type = "write"
bytes = [0x0A, 0xC8, 0xC8, 0x09]
prompt = "Is the P3 lamp lit?"

[[step]]
name = "Channel 1"
type = "tune"
frequency_khz = 49750
lock_ms = 1000
)";

// A channel, then a prompt: `unlock=87700-87800` (channel 1's oscillator, 87.75 MHz) fails the
// channel before the prompt comes.
const char *const FailThenPromptPlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "Lamp check"

[[step]]
name = "Channel 1"
type = "tune"
frequency_khz = 49750
lock_ms = 1000

[[step]]
name = "Port P3 on"
type = "write"
bytes = [0x0A, 0xC8, 0xC8, 0x09]
prompt = "Is the P3 lamp lit?"
)";

// The same plan with a misspelt key on line 9.
const char *const BadPlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "Outgoing inspection"

[[step]]
name = "Channel 1"
type = "tune"
frequency_khz = 49750
lok_ms = 100
)";

// A step name as long as a technologist may write one: far more than the table's name column
// and the verdict area's two lines at 1280 pixels take.
const char *const LongName =
    "Channel 3, 77.25 MHz, the middle of band I, checked twice as the customer's incoming "
    "inspection asks, with the lock time and the ADC window of drawing 4.123.456 revision C, "
    "after the selector has warmed up in the fixture for the time the drawing gives";

// Answers, then the long-named channel (lost by `unlock=115200-115300`), then a prompt as long.
const char *const LongPlanText = R"(# SPDX-License-Identifier: GPL-3.0-or-later
[plan]
name = "Outgoing inspection"

[[step]]
name = "Answers"
type = "answers"

[[step]]
name = "%1"
type = "tune"
frequency_khz = 77250
lock_ms = 1000
adc = [1, 4]

[[step]]
name = "Port P3 on"
type = "write"
bytes = [0x0A, 0xC8, 0xC8, 0x09]
prompt = "%2"
)";

// No devices on this machine: the list holds the connection in use only.
struct NoDevices : DeviceList
{
    std::vector<FoundDevice> Find() override { return {}; }
};

// The station as tuner-test starts it with `arguments` on its command line, the plan written to
// a file of its own and remembered, an operator and a report folder remembered too.
struct Station
{
    explicit Station(const std::vector<std::string> &arguments, const char *plan = PlanText)
    {
        QFile file(dir.filePath("plan.toml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(plan) < 0)
            qFatal("cannot write the plan");
        file.close();
        QSettings settings;
        settings.clear();
        settings.setValue("plan/path", file.fileName());
        settings.setValue("operator/name", "Ivanova");
        settings.setValue("reports/folder", reportFolder());
        settings.setValue("database/station", stationDb());
        settings.setValue("database/name", "ST07");
        settings.sync();
        Open(arguments);
    }

    void Open(const std::vector<std::string> &arguments)
    {
        window.reset();
        const BackendOptionsParse parse = TakeBackendOptions(arguments);
        if (!parse.error.empty())
            qFatal("%s", parse.error.c_str());
        BackendRequest base;
        base.simulatedFaults = parse.options.request.simulatedFaults;
        base.delay = NoBusDelay;
        const ConnectionChoice choice{parse.options.request.kind, parse.options.request.device};
        window = std::make_unique<StationWindow>(std::make_unique<TConnection>(choice, false, base),
                                                 devices);
        window->findChild<QTimer *>("Connection_Timer")->stop();
        // The window looks for a missing device once a second; the tests say when, so that
        // what they see never depends on how fast the machine is.
        window->findChild<QTimer *>("Fixture_Timer")->stop();
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not become active");
    }

    template <typename T> T *get(const char *name)
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QString text(const char *label) { return get<QLabel>(label)->text(); }
    QLineEdit *serial() { return get<QLineEdit>("Serial_Edit"); }
    QColor areaColour() { return get<QFrame>("Verdict_Frame")->palette().color(QPalette::Window); }

    // What a scanner does: the characters, then Enter. Letters outside ASCII (a scanner's keys
    // in the Russian layout) as key events with their text, as the layout delivers them.
    void Scan(const QString &number)
    {
        for (const QChar c : number) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(serial(), c.toLatin1());
                continue;
            }
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(serial(), &press);
            QApplication::sendEvent(serial(), &release);
        }
        QTest::keyClick(serial(), Qt::Key_Return);
    }

    QString reportFolder() const { return dir.filePath("reports"); }
    QString stationDb() const { return dir.filePath("station.sqlite"); }
    // The station database's answer to a query, by the sqlite3 program.
    QString Sql(const QString &query) const
    {
        QProcess p;
        p.start("sqlite3", {stationDb(), query});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    QStringList Reports(const QString &pattern) const
    {
        return QDir(reportFolder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Every line of every day log in the folder, headers included.
    QStringList DayLogLines() const
    {
        QStringList lines;
        for (const QString &name : Reports("day-*.csv")) {
            QFile f(QDir(reportFolder()).filePath(name));
            if (f.open(QIODevice::ReadOnly))
                lines << QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        }
        return lines;
    }
    QStringList StepVerdicts() { return StepTexts(3); }
    // The texts of one column of the step table, top to bottom, their no-break spaces (which
    // keep "≤ 1000 мс" on one line) read as spaces.
    QStringList StepTexts(int column)
    {
        auto *table = get<QTableWidget>("Steps_Table");
        QStringList texts;
        for (int r = 0; r < table->rowCount(); ++r)
            texts << table->item(r, column)->text().replace(QChar(0x00A0), QLatin1Char(' '));
        return texts;
    }

    int ColumnWidth(int column) { return get<QTableWidget>("Steps_Table")->columnWidth(column); }

    QTemporaryDir dir;
    NoDevices devices;
    std::unique_ptr<StationWindow> window;
};

// HOME elsewhere for as long as it lives.
struct HomeAt
{
    explicit HomeAt(const QString &path) : old(qgetenv("HOME")) { qputenv("HOME", path.toUtf8()); }
    ~HomeAt() { qputenv("HOME", old); }
    QByteArray old;
};

// Light green and dark red: told apart by brightness, not only by hue.
const QColor Green{0x66, 0xD3, 0x6E};
const QColor Red{0x9B, 0x00, 0x00};

// A run on the simulated selector takes well under a second; a loaded machine may take longer.
constexpr int RunTimeout = 30000;

} // namespace

class TestOperatorWindow : public QObject
{
    Q_OBJECT

private slots:
    // A good unit: green, ГОДЕН, every step годен, its three reports and a day log line, the
    // counter at one; the field empty and focused for the next. A restart reads the same count.
    void passingUnit()
    {
        Station s({"--simulate"});
        QVERIFY(!s.window->windowIcon().isNull());
        QCOMPARE(s.text("Plan_NameLabel"), QString("Outgoing inspection"));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("0"));
        QVERIFY(s.serial()->hasFocus());

        s.Scan("TS000001");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.areaColour(), Green);
        // A short message is shown whole, with no tooltip repeating it.
        auto *detail = s.get<ElidedLabel>("Verdict_DetailLabel");
        QCOMPARE(detail->shownText(), QString("Селектор TS000001: все шаги пройдены"));
        QCOMPARE(detail->toolTip(), QString());
        QCOMPARE(s.StepVerdicts(), QStringList({"годен", "годен", "годен", "годен"}));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("1"));
        QCOMPARE(s.text("Shift_PassedLabel"), QString("1"));
        QCOMPARE(s.text("Shift_FailedLabel"), QString("0"));
        for (const char *kind : {"TS000001_*.jsonl", "TS000001_*.xml", "TS000001_*.pdf"})
            QCOMPARE(s.Reports(kind).size(), 1);
        QCOMPARE(s.DayLogLines().size(), 2); // the header and the unit
        QVERIFY(s.DayLogLines().last().contains(",PASS,"));
        QVERIFY(s.serial()->text().isEmpty());
        QVERIFY(s.serial()->hasFocus());
        QVERIFY(!s.serial()->isReadOnly());

        // The next unit's number clears the last one's colour at its first character.
        QTest::keyClicks(s.serial(), "T");
        QCOMPARE(s.text("Verdict_Label"), QString("ОЖИДАНИЕ"));
        QVERIFY(s.areaColour() != Green);

        s.Open({"--simulate"});
        QCOMPARE(s.text("Shift_TestedLabel"), QString("1"));
        QCOMPARE(s.text("Shift_PassedLabel"), QString("1"));
    }

    // A bad unit: red, НЕ ГОДЕН, the step that failed named; counted as failed.
    void failingUnit_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QStringList>("verdicts");
        // Channel 3 is 77.25 MHz, its oscillator 115.25 MHz (IF 38 MHz).
        QTest::newRow("no lock on channel 3")
            << "unlock=115200-115300"
            << "Channel 3" << QStringList({"годен", "годен", "не годен", "годен"});
        // ADC 5 is above both channels' range; the sweep judges no ADC.
        QTest::newRow("ADC out of range")
            << "adc=5"
            << "Channel 1" << QStringList({"годен", "не годен", "не годен", "годен"});
        // Oscillator 100 to 110 MHz: receiver 62 to 72 MHz, six points of the sweep.
        QTest::newRow("no lock in the sweep")
            << "unlock=100000-110000"
            << "LOW sweep" << QStringList({"годен", "годен", "годен", "не годен"});
    }
    void failingUnit()
    {
        QFETCH(QString, fault);
        QFETCH(QString, step);
        QFETCH(QStringList, verdicts);
        Station s({"--simulate", "--sim-fault", fault.toStdString()});
        s.Scan("TS000002");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕ ГОДЕН"), RunTimeout);
        QCOMPARE(s.areaColour(), Red);
        QVERIFY2(s.text("Verdict_DetailLabel").startsWith("Не прошел шаг «" + step + "»"),
                 qPrintable(s.text("Verdict_DetailLabel")));
        QCOMPARE(s.StepVerdicts(), verdicts);
        QCOMPARE(s.text("Shift_TestedLabel"), QString("1"));
        QCOMPARE(s.text("Shift_PassedLabel"), QString("0"));
        QCOMPARE(s.text("Shift_FailedLabel"), QString("1"));
        QVERIFY(s.DayLogLines().last().contains(",FAIL,"));
        QVERIFY(s.serial()->text().isEmpty());
    }

    // The port lost in the middle of the run: the unit is not judged and the window says that
    // there is no connection (neither colour); the unit's own files are kept, but it counts in
    // no yield. lose-after=6: the window's look before the unit, then the run's transactions.
    void unplugDuringRun()
    {
        Station s({"--simulate", "--sim-fault", "lose-after=6"});
        s.Scan("TS000003");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕТ СВЯЗИ С ОСНАСТКОЙ"),
                                  RunTimeout);
        QVERIFY(s.areaColour() != Green);
        QVERIFY(s.areaColour() != Red);
        // The runner's words, then the port's own (sim/, bus/ppdev_fault_text.*).
        QVERIFY2(s.text("Verdict_DetailLabel")
                     .startsWith("Селектор TS000003 не оценен: связь с селектором потеряна: "
                                 "Связь с портом модели селектора потеряна (неисправность "
                                 "lose-after=6, как у вынутого адаптера LPT)"),
                 qPrintable(s.text("Verdict_DetailLabel")));
        QVERIFY(s.text("Verdict_DetailLabel").endsWith(" позовите наладчика."));
        QVERIFY(s.StepVerdicts().contains("не завершено"));
        QVERIFY(!s.StepVerdicts().contains("не годен"));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("0"));
        for (const QString &line : s.DayLogLines())
            QVERIFY2(!line.contains("PASS") && !line.contains("FAIL"), qPrintable(line));
        QCOMPARE(s.Reports("TS000003_*.jsonl").size(), 1);
    }

    // A number the plan's pattern refuses is not run: the reason beside the field, the number
    // selected for the next scan to replace, no colour, no files.
    void badSerial_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("shown");
        QTest::newRow("too short") << "TS12"
                                   << "Номер «TS12» не принят: серийный номер «TS12» не подходит "
                                      "под образец плана «TS[0-9]{6}»";
        QTest::newRow("letters where digits go")
            << "TSABCDEF"
            << "Номер «TSABCDEF» не принят: серийный номер «TSABCDEF» не подходит под образец "
               "плана «TS[0-9]{6}»";
        QTest::newRow("nothing scanned") << ""
                                         << "Номер не введен: серийный номер пуст";
    }
    void badSerial()
    {
        QFETCH(QString, serial);
        QFETCH(QString, shown);
        Station s({"--simulate"});
        s.Scan(serial);
        auto *reason = s.get<QLabel>("Serial_ErrorLabel");
        QVERIFY(reason->isVisible());
        QCOMPARE(reason->text(), shown);
        QCOMPARE(s.serial()->selectedText(), serial);
        QCOMPARE(s.text("Verdict_Label"), QString("ОЖИДАНИЕ"));
        QVERIFY(!s.window->running());
        QCOMPARE(s.StepVerdicts(), QStringList({"", "", "", ""}));
        QVERIFY(!QDir(s.reportFolder()).exists() || s.Reports("*").isEmpty());

        // The next scan replaces the refused number and runs.
        s.Scan("TS000004");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QVERIFY(!reason->isVisible());
        QCOMPARE(s.Reports("TS000004_*.jsonl").size(), 1);
    }

    // Esc while a step waits: НЕ ЗАВЕРШЕНО, stopped by the operator; nothing counted.
    void stop()
    {
        Station s({"--simulate"}, PromptPlanText);
        s.Scan("A1");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QVERIFY(s.text("Verdict_DetailLabel").startsWith("Is the P3 lamp lit?"));
        QVERIFY(s.window->running());
        QTest::keyClick(s.serial(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕ ЗАВЕРШЕНО"), RunTimeout);
        QVERIFY(s.areaColour() != Green);
        QVERIFY(s.areaColour() != Red);
        QVERIFY2(s.text("Verdict_DetailLabel")
                     .startsWith("Проверка остановлена оператором на шаге «Port P3 on»."),
                 qPrintable(s.text("Verdict_DetailLabel")));
        QCOMPARE(s.StepVerdicts(), QStringList({"годен", "не завершено", "не выполнялся"}));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("0"));
        QVERIFY(s.serial()->hasFocus());
        // The plan has no sweep: the picture says so, not that its sweep was not run.
        QCOMPARE(s.get<SweepPicture>("Sweep_Picture")->labels().emptyNote,
                 std::string("В плане нет развертки"));
    }

    // Closing the window while a step waits stops the run as Stop does: the unit's own files
    // are written, the day log is not.
    void closeDuringRun()
    {
        Station s({"--simulate"}, PromptPlanText);
        s.Scan("A2");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QVERIFY(s.window->close());
        QVERIFY(!s.window->running());
        QCOMPARE(s.Reports("A2_*.jsonl").size(), 1);
        QCOMPARE(s.DayLogLines(), QStringList());
    }

    // The Stop button from the keyboard while a sweep runs: Tab to it, Space.
    void stopButton()
    {
        Station s({"--simulate", "--sim-fault", "slow=1000"});
        s.Scan("TS000005");
        QTRY_VERIFY_WITH_TIMEOUT(s.window->running(), RunTimeout);
        auto *stop = s.get<QPushButton>("Stop_Button");
        QVERIFY(stop->isEnabled());
        // The worker has the bus: no switching the connection, no other plan meanwhile.
        QVERIFY(!s.get<QWidget>("Connection_ComboBox")->isEnabled());
        QVERIFY(!s.get<QPushButton>("Plan_OpenButton")->isEnabled());
        QVERIFY(!s.get<QPushButton>("Start_Button")->isEnabled());
        QCOMPARE(s.text("Connection_Label"), QString("Используется: модель селектора "
                                                     "(неисправности: slow=1000)"));
        QTest::keyClick(stop, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕ ЗАВЕРШЕНО"), RunTimeout);
        QVERIFY(s.text("Verdict_DetailLabel").startsWith("Проверка остановлена оператором"));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("0"));
        QVERIFY(s.get<QWidget>("Connection_ComboBox")->isEnabled());
    }

    // No operator yet: the scan is refused and the focus goes to the operator field; a name and
    // Enter bring it back to the serial field, the next scan runs, and the name is remembered.
    void operatorFirst()
    {
        Station s({"--simulate"});
        QSettings().remove("operator/name");
        s.Open({"--simulate"});
        auto *name = s.get<QLineEdit>("Operator_Edit");
        QVERIFY(name->text().isEmpty());
        s.Scan("TS000008");
        QVERIFY(!s.window->running());
        QVERIFY(s.get<QLabel>("Serial_ErrorLabel")->text().startsWith("Введите фамилию оператора"));
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, "Petrov");
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(s.serial()->hasFocus());
        QCOMPARE(QSettings().value("operator/name").toString(), QString("Petrov"));
        s.serial()->selectAll();
        s.Scan("TS000008");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
    }

    // Reports that could not be written: no verdict colour, but РЕЗУЛЬТАТ НЕ СОХРАНЁН with the
    // cause and what to do; the next scan is refused until F3 (never Enter, which a scanner
    // sends) acknowledges it. No day log line, nothing counted.
    void reportNotSaved_data()
    {
        QTest::addColumn<bool>("folderGone");
        QTest::newRow("the day log's name taken by a folder") << false;
        QTest::newRow("the folder replaced by a file during the run") << true;
    }
    void reportNotSaved()
    {
        QFETCH(bool, folderGone);
        Station s({"--simulate"}, PromptPlanText);
        QDir folder(s.reportFolder());
        // Today's and tomorrow's: the run may start either side of midnight (UTC).
        const QDate today = QDateTime::currentDateTimeUtc().date();
        if (!folderGone)
            for (const QDate &day : {today, today.addDays(1)})
                QVERIFY(folder.mkpath("day-" + day.toString(Qt::ISODate) + ".csv"));
        s.Scan("A9");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        if (folderGone) {
            QVERIFY(folder.removeRecursively());
            QFile file(s.reportFolder());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QTest::keyClick(s.serial(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("РЕЗУЛЬТАТ НЕ СОХРАНЁН"),
                                  RunTimeout);
        QVERIFY(s.areaColour() != Green);
        const QString detail = s.text("Verdict_DetailLabel");
        QVERIFY2(detail.contains("папку отчетов") && detail.contains("наладчика"),
                 qPrintable(detail));
        QVERIFY2(s.text("Report_Label").startsWith("Отчеты не записаны: "),
                 qPrintable(s.text("Report_Label")));
        QCOMPARE(s.text("Shift_TestedLabel"), QString("0"));

        // A scan, its Enter included, does not acknowledge it: the unit is refused.
        s.Scan("A10");
        QVERIFY(!s.window->running());
        QCOMPARE(s.text("Verdict_Label"), QString("РЕЗУЛЬТАТ НЕ СОХРАНЁН"));
        QVERIFY2(s.text("Serial_ErrorLabel").contains("F3"),
                 qPrintable(s.text("Serial_ErrorLabel")));

        if (folderGone)
            QVERIFY(QFile::remove(s.reportFolder()));
        else
            for (const QDate &day : {today, today.addDays(1)})
                QVERIFY(folder.rmdir("day-" + day.toString(Qt::ISODate) + ".csv"));
        QTest::keyClick(s.serial(), Qt::Key_F3);
        QCOMPARE(s.text("Verdict_Label"), QString("ОЖИДАНИЕ"));
        s.serial()->selectAll();
        s.Scan("A10");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QTest::keyClick(s.serial(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
    }

    // Each unit in the station's database before its verdict shows, with its attempt; a
    // database that will not take it is a result not saved, as a report folder that will not.
    void stationDatabase()
    {
        Station s({"--simulate"});
        QCOMPARE(s.text("Line_Label"),
                 "База стенда: " + s.stationDb() + " (стенд ST07)\nБаза линии не задана.");
        s.Scan("TS000021");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        // The same unit again: a retest.
        s.serial()->selectAll();
        s.Scan("TS000021");
        QVERIFY(s.window->running());
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.Sql("SELECT group_concat(serial || ' ' || verdict || ' ' || attempt || ' ' || "
                       "station || ' ' || purpose, ', ') FROM (SELECT * FROM run ORDER BY "
                       "start_utc)"),
                 QString("TS000021 PASS 1 ST07 production, TS000021 PASS 2 ST07 production"));
        QCOMPARE(s.Sql("SELECT count(*) FROM outbox WHERE sent_utc IS NULL"), QString("2"));

        s.Sql("CREATE TRIGGER full BEFORE INSERT ON outbox BEGIN SELECT RAISE(ABORT, "
              "'database or disk is full'); END;");
        s.serial()->selectAll();
        s.Scan("TS000022");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("РЕЗУЛЬТАТ НЕ СОХРАНЁН"),
                                  RunTimeout);
        const QString detail = s.text("Verdict_DetailLabel");
        QVERIFY2(detail.contains("database or disk is full") && detail.contains("базу стенда"),
                 qPrintable(detail));
        QCOMPARE(s.Sql("SELECT count(*) FROM run"), QString("2"));
    }

    // With a line database set, each unit is sent there in the background, and the window says
    // how the line stands; a password in the settings is never used.
    void lineDatabase()
    {
        PgCluster pg;
        QVERIFY2(pg.ok(), qPrintable(pg.error()));
        qputenv("PGPASSFILE", pg.passFile().toUtf8());
        Station s({"--simulate"});
        QSettings settings;
        settings.setValue("database/line", "postgresql://postgres:hunter2@127.0.0.1/postgres");
        settings.sync();
        s.Open({"--simulate"});
        QVERIFY2(s.text("Line_Label")
                     .endsWith("База линии не используется: пароль в настройках "
                               "не хранят, его место — ~/.pgpass."),
                 qPrintable(s.text("Line_Label")));
        QVERIFY(!s.text("Line_Label").contains("hunter2"));

        settings.setValue("database/line", pg.conninfo());
        settings.setValue("database/sync_seconds", 3600); // only the unit's own kick sends
        settings.sync();
        s.Open({"--simulate"});
        QTRY_VERIFY2_WITH_TIMEOUT(s.text("Line_Label")
                                      .contains("База линии: отправлено 0, ждут "
                                                "отправки: 0"),
                                  qPrintable(s.text("Line_Label")), RunTimeout);
        s.Scan("TS000031");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QTRY_VERIFY2_WITH_TIMEOUT(s.text("Line_Label")
                                      .contains("База линии: отправлено 1, ждут "
                                                "отправки: 0"),
                                  qPrintable(s.text("Line_Label")), RunTimeout);
        s.window.reset(); // its uploader stops before the cluster does
    }

    // A write step's prompt is answered by F1 (да) or F2 (нет) only; a "нет" fails the step.
    void promptAnswered_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("verdicts");
        QTest::newRow("F1, yes") << int(Qt::Key_F1) << "ГОДЕН"
                                 << QStringList({"годен", "годен", "годен"});
        QTest::newRow("F2, no") << int(Qt::Key_F2) << "НЕ ГОДЕН"
                                << QStringList({"годен", "не годен", "годен"});
    }
    void promptAnswered()
    {
        QFETCH(int, key);
        QFETCH(QString, verdict);
        QFETCH(QStringList, verdicts);
        Station s({"--simulate"}, PromptPlanText);
        s.Scan("A1");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QVERIFY(s.serial()->hasFocus());
        QTest::keyClick(s.serial(), Qt::Key(key));
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), verdict, RunTimeout);
        QCOMPARE(s.StepVerdicts(), verdicts);
        if (key == Qt::Key_F2) {
            QVERIFY2(s.text("Verdict_DetailLabel").startsWith("Не прошел шаг «Port P3 on»"),
                     qPrintable(s.text("Verdict_DetailLabel")));
            QVERIFY(s.DayLogLines().last().contains(",FAIL,"));
        }
    }

    // What a scanner sends (characters, Enter) and Space do not answer a prompt, and neither
    // does an F1 pressed before the prompt came.
    void promptIgnoresScans()
    {
        Station s({"--simulate"}, PromptPlanText);
        s.Scan("A1");
        // Delivered before the run's prompt reaches the window.
        QTest::keyClick(s.serial(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QTest::keyClicks(s.serial(), "TS000001");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space})
            QTest::keyClick(s.serial(), key);
        QTest::keyClick(s.window.get(), Qt::Key_Space);
        QTest::qWait(200); // an answer would have ended the run by now; none may come
        QVERIFY(s.window->running());
        QCOMPARE(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"));
        QCOMPARE(s.serial()->text(), QString("A1"));
        QTest::keyClick(s.serial(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
    }

    // Esc at a prompt after a step has failed: the unit is bad (НЕ ГОДЕН, the failed step named)
    // and the window says the run was stopped; the shift and the day log count it.
    void stopAfterFailure()
    {
        Station s({"--simulate", "--sim-fault", "unlock=87700-87800"}, FailThenPromptPlanText);
        s.Scan("A3");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ДЕЙСТВИЕ ОПЕРАТОРА"),
                                  RunTimeout);
        QTest::keyClick(s.serial(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕ ГОДЕН"), RunTimeout);
        const QString detail = s.text("Verdict_DetailLabel");
        QVERIFY2(detail.startsWith("Не прошел шаг «Channel 1»"), qPrintable(detail));
        QVERIFY2(detail.contains("Проверка остановлена оператором"), qPrintable(detail));
        QCOMPARE(s.StepVerdicts(), QStringList({"не годен", "не завершено"}));
        QCOMPARE(s.text("Shift_FailedLabel"), QString("1"));
        QVERIFY(s.DayLogLines().last().contains(",FAIL,"));
    }

    // No connection to the fixture: a blocking state instead of ОЖИДАНИЕ, scans refused and
    // no files; it goes by itself when the device is back. `lose-after=0`: the window's first
    // look at the port finds it gone; `back-after` brings it back (a scan is tried only on the
    // ports that never come back: on the other, the look before the unit may find it back).
    void noConnection_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("comesBack");
        QTest::newRow("no such port") << QStringList({"--port", "/dev/parport-none"}) << false;
        QTest::newRow("lost, not back")
            << QStringList({"--simulate", "--sim-fault", "lose-after=0"}) << false;
        QTest::newRow("lost, back after 0.5 s")
            << QStringList({"--simulate", "--sim-fault", "lose-after=0,back-after=500"}) << true;
    }
    void noConnection()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, comesBack);
        std::vector<std::string> line;
        for (const QString &a : arguments)
            line.push_back(a.toStdString());
        Station s(line);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕТ СВЯЗИ С ОСНАСТКОЙ"),
                                  RunTimeout);
        QVERIFY2(s.text("Verdict_DetailLabel").contains("позовите наладчика"),
                 qPrintable(s.text("Verdict_DetailLabel")));
        if (!comesBack) {
            s.Scan("TS000012");
            QVERIFY(!s.window->running());
            QVERIFY2(s.text("Serial_ErrorLabel").contains("Нет связи с оснасткой"),
                     qPrintable(s.text("Serial_ErrorLabel")));
            QVERIFY(!QDir(s.reportFolder()).exists() || s.Reports("*").isEmpty());
            return;
        }
        // Looking again once a second, the window finds the port back (after 0.5 s) by itself.
        s.get<QTimer>("Fixture_Timer")->start();
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ОЖИДАНИЕ"), RunTimeout);
        s.Scan("TS000012");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
    }

    // Space starts a run when the focus is not in a text field.
    void spaceStarts()
    {
        Station s({"--simulate"});
        QTest::keyClicks(s.serial(), "TS000006");
        s.window->setFocus();
        QTest::keyClick(s.window.get(), Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.Reports("TS000006_*.xml").size(), 1);
    }

    // The step table's columns: the verdict column holds its longest word in the table's font
    // (with the cell's margins of 3 pixels a side), measured and limit have the same width
    // before a run and after it (nothing moves while the operator watches), the name column
    // takes its names up to 300 pixels and cuts a longer one, whole in its tooltip.
    void stepColumns()
    {
        Station s({"--simulate"});
        s.window->resize(1920, 1080);
        QTRY_VERIFY(s.ColumnWidth(1) > 300);
        auto *table = s.get<QTableWidget>("Steps_Table");
        const QFontMetrics metrics(table->font());
        for (const char *word : {"идет…", "не завершено", "не выполнялся", "не годен", "годен"})
            QVERIFY2(s.ColumnWidth(3) >= metrics.horizontalAdvance(QString(word)) + 6, word);
        QCOMPARE(s.ColumnWidth(0), 120); // the plan's names are shorter than the least width
        const int measured = s.ColumnWidth(1);
        QVERIFY(qAbs(s.ColumnWidth(2) - measured) <= 1);

        s.Scan("TS000010");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.ColumnWidth(1), measured);
        QVERIFY(qAbs(s.ColumnWidth(2) - measured) <= 1);

        const QString plan = QString::fromUtf8(LongPlanText).arg(LongName, "Lamp?");
        Station longNames({"--simulate"}, plan.toUtf8().constData());
        QCOMPARE(longNames.ColumnWidth(0), 300);
        QTableWidgetItem *name = longNames.get<QTableWidget>("Steps_Table")->item(1, 0);
        QCOMPARE(name->text(), QString(LongName));
        QCOMPARE(name->toolTip(), QString(LongName));
    }

    // Before a run the limit column says what each step checks, its limit in the runner's own
    // words, so a limit reads the same before the run and after it; a write's bytes in hex as the
    // chip's documents write them.
    void stepLimitsBeforeTheRun()
    {
        Station s({"--simulate"});
        QCOMPARE(
            s.StepTexts(2),
            QStringList({"отвечает по адресу 0xC2", "прием 49.75 МГц, захват ≤ 1000 мс, АЦП 1..4",
                         "прием 77.25 МГц, захват ≤ 1000 мс, АЦП 1..4",
                         "развертка 46–144 МГц, шаг 2 МГц, захват ≤ 1000 мс, без захвата не "
                         "более 0 точек"}));
        // A limit's sign stays with its number, and the number with its unit, where a cell wraps.
        const QString nbsp(QChar(0x00A0));
        QVERIFY(s.get<QTableWidget>("Steps_Table")
                    ->item(1, 2)
                    ->text()
                    .endsWith("захват ≤" + nbsp + "1000" + nbsp + "мс, АЦП 1..4"));
        s.Scan("TS000020");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.StepTexts(2),
                 QStringList({"отвечает по адресу 0xC2", "захват ≤ 1000 мс, АЦП 1..4",
                              "захват ≤ 1000 мс, АЦП 1..4",
                              "захват ≤ 1000 мс, без захвата не более 0 точек"}));

        Station prompt({"--simulate"}, PromptPlanText);
        QCOMPARE(prompt.StepTexts(2), QStringList({"отвечает по адресу 0xC2",
                                                   "запись 0x0A 0xC8 0xC8 0x09, ждет оператора",
                                                   "прием 49.75 МГц, захват ≤ 1000 мс"}));
    }

    // The sweep picture's title writes its frequencies as the picture's axes write theirs, with
    // the catalogue's decimal comma.
    void sweepTitle()
    {
        const QString plan =
            QString::fromUtf8(PlanText).replace("step_khz = 2000", "step_khz = 250");
        Station s({"--simulate"}, plan.toUtf8().constData());
        QCOMPARE(QString::fromStdString(s.get<SweepPicture>("Sweep_Picture")->labels().title),
                 QString("Развертка «LOW sweep»: 46–144 МГц, шаг 0,25 МГц"));
    }

    // On the smallest screen the layout holds (1280 x 800): the window keeps that size, the
    // start button its height, the longest verdict words fit, and a long detail is cut to the
    // area's two lines, whole in the tooltip, with what the operator does next left whole.
    void smallScreen_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QString>("tail");
        QTest::newRow("bad unit") << "unlock=115200-115300"
                                  << "НЕ ГОДЕН" << QString();
        // Found gone by the window's first look, before any unit.
        QTest::newRow("no connection") << "lose-after=0"
                                       << "НЕТ СВЯЗИ С ОСНАСТКОЙ"
                                       << " Проверка невозможна: позовите наладчика.";
        QTest::newRow("prompt") << ""
                                << "ДЕЙСТВИЕ ОПЕРАТОРА"
                                << " F1 — да, F2 — нет, Esc — остановить.";
    }
    void smallScreen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, verdict);
        QFETCH(QString, tail);
        std::vector<std::string> arguments{"--simulate"};
        if (!fault.isEmpty())
            arguments.insert(arguments.end(), {"--sim-fault", fault.toStdString()});
        const QString prompt = QString("Is the P3 lamp lit? ").repeated(20).trimmed();
        const QString plan = QString::fromUtf8(LongPlanText).arg(LongName, prompt);
        Station s(arguments, plan.toUtf8().constData());
        s.window->resize(1280, 800);
        s.Scan("S1");
        // A failed step does not end the run: the prompt after it is answered.
        const QString asking("ДЕЙСТВИЕ ОПЕРАТОРА");
        QTRY_VERIFY_WITH_TIMEOUT(
            s.text("Verdict_Label") == verdict || s.text("Verdict_Label") == asking, RunTimeout);
        if (s.text("Verdict_Label") != verdict)
            QTest::keyClick(s.serial(), Qt::Key_F1);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), verdict, RunTimeout);
        QTest::qWait(50); // the layout takes the new texts

        QCOMPARE(s.window->size(), QSize(1280, 800));
        QVERIFY(s.get<QPushButton>("Start_Button")->height() >= 60);
        auto *word = s.get<QLabel>("Verdict_Label");
        QVERIFY2(word->width() >= word->fontMetrics().horizontalAdvance(verdict),
                 qPrintable(QString::number(word->width())));

        auto *detail = s.get<ElidedLabel>("Verdict_DetailLabel");
        QVERIFY(detail->height() >= 2 * detail->fontMetrics().lineSpacing());
        QVERIFY2(detail->shownText() != detail->text(), qPrintable(detail->shownText()));
        QCOMPARE(detail->toolTip(), detail->text());
        QVERIFY2(detail->shownText().endsWith("…" + tail), qPrintable(detail->shownText()));
        QVERIFY(detail->text().endsWith(tail));
        if (verdict == "НЕ ГОДЕН")
            QVERIFY(detail->text().startsWith(QString("Не прошел шаг «%1»: ").arg(LongName)));
        if (verdict == "ДЕЙСТВИЕ ОПЕРАТОРА") {
            QVERIFY(detail->text().startsWith(prompt));
            QTest::keyClick(s.serial(), Qt::Key_Escape);
            QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("НЕ ЗАВЕРШЕНО"), RunTimeout);
        }
    }

    // The default report folder, ~/tuner-reports, is shown as such (its full path in the
    // tooltip) and the reports go there.
    void reportFolderUnderHome()
    {
        const QTemporaryDir home;
        const HomeAt at(home.path());
        Station s({"--simulate"});
        QSettings().remove("reports/folder");
        s.Open({"--simulate"});
        auto *folder = s.get<QLineEdit>("Reports_FolderEdit");
        QCOMPARE(folder->text(), QString("~/tuner-reports"));
        QCOMPARE(folder->toolTip(), home.path() + "/tuner-reports");
        s.Scan("TS000011");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(
            QDir(home.filePath("tuner-reports")).entryList({"TS000011_*.pdf"}, QDir::Files).size(),
            1);
    }

    // The same unit scanned twice is one unit of the shift, by its latest verdict; the list of
    // last results shows its second run as a retest. The verdict is heard too.
    void doubleScan()
    {
        Station s({"--simulate"});
        s.Scan("TS000013");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.window->sound().lastCue(), VerdictSound::Cue::Pass);
        s.Scan("TS000013");
        QTRY_COMPARE_WITH_TIMEOUT(s.serial()->text(), QString(), RunTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.DayLogLines().size(), 3); // the header and both runs
        QCOMPARE(s.text("Shift_TestedLabel"), QString("1"));
        QCOMPARE(s.text("Shift_PassedLabel"), QString("1"));
        auto *list = s.get<QListWidget>("Shift_ResultsList");
        QCOMPARE(list->count(), 2);
        QVERIFY2(list->item(0)->text().contains("TS000013 ✔ годен (повтор)"),
                 qPrintable(list->item(0)->text()));
        QVERIFY(!list->item(1)->text().contains("повтор"));

        // F9 switches the sound off, and it stays off after a restart.
        QTest::keyClick(s.serial(), Qt::Key_F9);
        QCOMPARE(QSettings().value("sound/on").toBool(), false);
        s.Open({"--simulate"});
        s.Scan("TS000014");
        QTRY_COMPARE_WITH_TIMEOUT(s.text("Verdict_Label"), QString("ГОДЕН"), RunTimeout);
        QCOMPARE(s.window->sound().lastCue(), VerdictSound::Cue::None);
    }

    // The shift follows the station's local day: lines from the UTC days around it are kept
    // when their local date is today. Units, not runs: a serial counts once, by its last run.
    void shiftCount_data()
    {
        QTest::addColumn<int>("offsetHours");
        QTest::addColumn<int>("tested");
        QTest::addColumn<int>("passed");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QStringList>("recent");
        // UTC+3 (Moscow): 2026-12-13T21:30Z is 00:30 on the 14th; 2026-12-14T21:10Z is the 15th.
        QTest::newRow("UTC+3") << 3 << 2 << 1 << 1
                               << QStringList(
                                      {"12:00 A2 PASS retest", "11:00 A2 FAIL", "00:30 A1 FAIL"});
        QTest::newRow("UTC") << 0 << 2 << 1 << 1
                             << QStringList(
                                    {"21:10 A3 FAIL", "09:00 A2 PASS retest", "08:00 A2 FAIL"});
    }
    void shiftCount()
    {
        QFETCH(int, offsetHours);
        QFETCH(int, tested);
        QFETCH(int, passed);
        QFETCH(int, failed);
        QFETCH(QStringList, recent);
        const auto line = [](const char *time, const char *serial, const char *verdict) {
            DayLogEntry e;
            e.time = time;
            e.serial = serial;
            e.verdict = verdict;
            return e;
        };
        const std::vector<DayLogEntry> lines{
            line("2026-12-13T21:30:00Z", "A1", "FAIL"), line("2026-12-14T08:00:00Z", "A2", "FAIL"),
            line("2026-12-14T09:00:00Z", "A2", "PASS"), line("2026-12-14T21:10:00Z", "A3", "FAIL")};
        const ShiftSummary shift =
            SummarizeShift(lines, QDate(2026, 12, 14), QTimeZone(offsetHours * 3600), 3);
        QCOMPARE(shift.tested, tested);
        QCOMPARE(shift.passed, passed);
        QCOMPARE(shift.failed, failed);
        QStringList shown;
        for (const ShiftUnit &u : shift.recent)
            shown << QString("%1 %2 %3%4")
                         .arg(u.time, u.serial, u.passed ? "PASS" : "FAIL",
                              u.retest ? " retest" : "");
        QCOMPARE(shown, recent);
    }

    // A scan made with the Russian layout on is refused with the layout named and the number
    // the keys meant.
    void russianLayout()
    {
        Station s({"--simulate"});
        s.Scan("ЕЫ000015");
        QVERIFY(!s.window->running());
        QCOMPARE(s.text("Serial_ErrorLabel"),
                 QString("Номер «ЕЫ000015» не принят. Похоже, включена русская раскладка: "
                         "переключите на английскую (EN) и сканируйте снова. На этикетке, "
                         "вероятно, «TS000015»."));
    }

    // The operator field takes no scan for a name: Enter in it goes on to the serial field only
    // with a name, a serial-shaped text or a control character is refused and not remembered.
    void operatorField_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing") << ""
                                 << "Введите фамилию оператора: она пишется в отчет.";
        QTest::newRow("a scan") << "TS000016"
                                << "«TS000016» похоже на серийный номер, а не на фамилию: "
                                   "введите фамилию, а номер сканируйте в поле номера (F5).";
        QTest::newRow("a control character")
            << "Petrov\x01"
            << "В имени оператора есть управляющий символ (табуляция, перевод строки...): "
               "введите фамилию заново.";
    }
    void operatorField()
    {
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        Station s({"--simulate"});
        auto *name = s.get<QLineEdit>("Operator_Edit");
        QTest::keyClick(s.serial(), Qt::Key_F6);
        QVERIFY(name->hasFocus());
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(name->hasFocus());
        QCOMPARE(s.text("Serial_ErrorLabel"), refusal);
        QCOMPARE(QSettings().value("operator/name").toString(), QString("Ivanova"));
        // A scan into the operator field, where the focus is: refused as a name too.
        QTest::keyClicks(name, "TS000016");
        QTest::keyClick(name, Qt::Key_Return);
        QVERIFY(!s.window->running());
        QVERIFY(name->hasFocus());
    }

    // On a small screen (1024 x 768, and 1280 x 800 at a scale factor of 1.5: 853 x 533 of the
    // window's own pixels) the window keeps its size with a plan error and a refused serial on
    // it, and the serial field, the refusal and the buttons are inside it.
    void smallScreenLayout_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024 x 768") << QSize(1024, 768);
        QTest::newRow("1280 x 800 at 1.5") << QSize(853, 533);
    }
    void smallScreenLayout()
    {
        QFETCH(QSize, size);
        Station s({"--simulate"}, BadPlanText);
        s.window->resize(size);
        s.Scan("ЕЫ000017");
        QTest::qWait(50);
        QCOMPARE(s.window->size(), size);
        for (const char *name : {"Serial_Edit", "Serial_ErrorLabel", "Start_Button", "Stop_Button",
                                 "Verdict_DetailLabel"}) {
            auto *w = s.get<QWidget>(name);
            const QRect r(w->mapTo(s.window.get(), QPoint(0, 0)), w->size());
            QVERIFY2(w->isVisible() && s.window->rect().contains(r), name);
        }
        auto *word = s.get<QLabel>("Verdict_Label");
        QVERIFY(word->width() >= word->fontMetrics().horizontalAdvance(word->text()));
        // The refusal whole: as tall as its wrapped lines.
        auto *refusal = s.get<QLabel>("Serial_ErrorLabel");
        QVERIFY2(refusal->height() >= refusal->heightForWidth(refusal->width()),
                 qPrintable(QString("%1 < %2")
                                .arg(refusal->height())
                                .arg(refusal->heightForWidth(refusal->width()))));
    }

    // A plan with an error: its file:line:column text, and nothing can be run.
    void planError()
    {
        Station s({"--simulate"}, BadPlanText);
        const QString path = s.dir.filePath("plan.toml");
        auto *error = s.get<QLabel>("Plan_ErrorLabel");
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), path + ":9:1: шаг «Channel 1»: неизвестный ключ «lok_ms»");
        QVERIFY(!s.get<QPushButton>("Start_Button")->isEnabled());
        QCOMPARE(s.text("Verdict_Label"), QString("НЕТ ПЛАНА"));
        s.Scan("TS000007");
        QVERIFY(!s.window->running());
        QVERIFY(s.get<QLabel>("Serial_ErrorLabel")->text().startsWith("Нет плана проверки"));
        QVERIFY(!QDir(s.reportFolder()).exists() || s.Reports("*").isEmpty());
    }
};

PANEL_TEST_MAIN(TestOperatorWindow)
#include "tst_operator_window.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a user starts it: on the simulated selector, offscreen.
#include "tests/sigrok_decode.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

class TestPanelProcess : public QObject
{
    Q_OBJECT

    // True once the process has a handler for sig (the SigCgt mask in /proc/PID/status).
    static bool Catches(qint64 pid, int sig)
    {
        QFile status(QString("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
        return false;
    }

    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // The panel run to its end. Without a display, no window system is reachable: what is
    // answered then is answered before the panel touches one.
    static Run RunPanel(const QStringList &arguments, bool display)
    {
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display) {
            env.insert("QT_QPA_PLATFORM", "offscreen");
        } else {
            env.remove("QT_QPA_PLATFORM");
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
        }
        panel.setProcessEnvironment(env);
        panel.start(TUNER_PANEL_BINARY, arguments);
        Run r;
        if (!panel.waitForFinished(20000)) {
            panel.kill();
            panel.waitForFinished();
            return r;
        }
        r.exitCode = panel.exitStatus() == QProcess::NormalExit ? panel.exitCode() : -1;
        r.out = QString::fromUtf8(panel.readAllStandardOutput());
        r.err = QString::fromUtf8(panel.readAllStandardError());
        return r;
    }

private slots:
    // The connection options follow tuner-cli's rules: several connections at once, or --force
    // without --i2c, are a usage error (exit code 1, no window), whether or not a display is
    // there.
    void connectionUsageError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        const QString several = "tuner-panel: ключи --port, --i2c и --simulate исключают друг "
                                "друга\nСправка: tuner-panel --help\n";
        QTest::newRow("--simulate and --port")
            << QStringList{"--simulate", "--port", "/dev/parport0"} << several;
        QTest::newRow("--port and --i2c")
            << QStringList{"--port=/dev/parport1", "--i2c", "7"} << several;
        QTest::newRow("--force with --simulate")
            << QStringList{"--simulate", "--force"}
            << "tuner-panel: ключ --force относится только к шине I2C (--i2c)\nСправка: "
               "tuner-panel --help\n";
        QTest::newRow("--sim-fault without --simulate")
            << QStringList{"--sim-fault", "absent"}
            << "tuner-panel: ключ --sim-fault относится только к модели селектора (--simulate)\n"
               "Справка: tuner-panel --help\n";
        QTest::newRow("--sim-fault with a bad fault")
            << QStringList{"--simulate", "--sim-fault", "slow=0"}
            << "tuner-panel: ключ --sim-fault «slow=0»: множитель времени установки должен быть "
               "числом от 1 до 1000\nСправка: tuner-panel --help\n";
    }
    void connectionUsageError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        for (const bool display : {false, true}) {
            const Run r = RunPanel(arguments, display);
            QCOMPARE(r.exitCode, 1);
            QCOMPARE(r.err, error);
            QCOMPARE(r.out, QString());
        }
    }

    // -V and --version as tuner-cli takes them; Qt's -v is no option of the panel's.
    void version_data()
    {
        QTest::addColumn<QString>("option");
        QTest::newRow("-V") << "-V";
        QTest::newRow("--version") << "--version";
    }
    void version()
    {
        QFETCH(QString, option);
        const Run r = RunPanel({option}, false);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(
            QRegularExpression(R"(^tuner-panel \d+\.\d+\.\d+\.\d+\n$)").match(r.out).hasMatch(),
            qPrintable(r.out));
    }
    void lowercaseVIsUnknown()
    {
        const Run r = RunPanel({"-v"}, true);
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.out, QString());
        QVERIFY2(
            r.err.endsWith("tuner-panel: неизвестный ключ «-v»\nСправка: tuner-panel --help\n"),
            qPrintable(r.err));
    }

    // Both windows answer their command line wholly in Russian, as they speak: none of
    // QCommandLineParser's English ("Usage:", "Options:", "Unknown option"), in any locale.
    void commandLineInRussian_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says"); // on standard output, or standard error for 1
        QTest::newRow("tuner-panel --help")
            << TUNER_PANEL_BINARY << QStringList{"--help"} << 0
            << "Использование: tuner-panel [КЛЮЧИ]\nПанель управления селектором каналов ТВ на "
               "базе TDA6508(9)\n\nКлючи:\n  -h, --help";
        QTest::newRow("tuner-panel --help-all")
            << TUNER_PANEL_BINARY << QStringList{"--help-all"} << 0 << "\nОбщие ключи Qt:\n";
        QTest::newRow("tuner-panel --loud")
            << TUNER_PANEL_BINARY << QStringList{"--loud"} << 1
            << "tuner-panel: неизвестный ключ «--loud»\nСправка: tuner-panel --help\n";
        QTest::newRow("tuner-panel --help=yes")
            << TUNER_PANEL_BINARY << QStringList{"--help=yes"} << 1
            << "tuner-panel: ключ «--help» не принимает значения\n";
        QTest::newRow("tuner-test --help")
            << TUNER_TEST_BINARY << QStringList{"--help"} << 0
            << "Использование: tuner-test [КЛЮЧИ]\nПроверка селекторов каналов ТВ";
        QTest::newRow("tuner-test -x")
            << TUNER_TEST_BINARY << QStringList{"-x"} << 1
            << "tuner-test: неизвестный ключ «-x»\nСправка: tuner-test --help\n";
    }
    void commandLineInRussian()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        for (const QString &language : {QStringLiteral("en_US.UTF-8"), QStringLiteral("C")}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QT_QPA_PLATFORM", "offscreen");
            env.insert("LC_ALL", language);
            env.insert("LANGUAGE", "en");
            p.setProcessEnvironment(env);
            p.start(program, arguments);
            QVERIFY(p.waitForFinished(20000));
            QCOMPARE(p.exitCode(), exitCode);
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            const QString err = QString::fromUtf8(p.readAllStandardError());
            const QString said = exitCode == 0 ? out : err;
            QVERIFY2(said.contains(says), qPrintable(said));
            for (const char *english :
                 {"Usage", "Options", "Unknown option", "Displays", "help on"})
                QVERIFY2(!said.contains(QLatin1String(english)), qPrintable(said));
        }
    }

    // The help lists the connection options as tuner-cli's does, with no display.
    void helpListsTheConnectionOptions()
    {
        const Run r = RunPanel({"--help"}, false);
        QCOMPARE(r.exitCode, 0);
        const QStringList lines{
            "  --port </dev/parportN>", "  --i2c <BUS>",    "  --simulate",    "  -f, --force",
            "  --sim-fault <FAULT>",    "  --trace <FILE>", "  -V, --version", "  -h, --help"};
        for (const QString &line : lines)
            QVERIFY2(r.out.contains(line), qPrintable(line + " not in:\n" + r.out));
        QVERIFY2(r.out.contains("модель селектора вместо оборудования"), qPrintable(r.out));
    }

    // The libraries' texts (here the description of a bus that is not there) are the panel's
    // Russian in any locale, the C locale and an English one included: they come from the
    // catalogue built into the program, not from an installed one.
    void connectionLineInRussianInEveryLocale_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::newRow("C") << QStringList{"LC_ALL=C", "LANGUAGE=", "LANG="};
        QTest::newRow("C.UTF-8, English asked for")
            << QStringList{"LC_ALL=C.UTF-8", "LANGUAGE=en", "LANG="};
        QTest::newRow("en_US.UTF-8") << QStringList{"LC_ALL=", "LANGUAGE=", "LANG=en_US.UTF-8"};
    }
    void connectionLineInRussianInEveryLocale()
    {
        QFETCH(QStringList, environment);
        QProcess panel;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : environment)
            env.insert(kv.section('=', 0, 0), kv.section('=', 1));
        panel.setProcessEnvironment(env);
        panel.start(TUNER_PANEL_BINARY, {"--i2c", "/nonexistent/i2c-7", "-platform", "offscreen"});
        QVERIFY(panel.waitForStarted());
        // Qt may say something of its own first (no XDG_RUNTIME_DIR in a container).
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT(
            (err += panel.readAllStandardError()).contains("tuner-panel: подключение: ") &&
                err.endsWith('\n'),
            20000);
        ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
        QVERIFY(panel.waitForFinished(20000));
        QVERIFY2(QString::fromUtf8(err).split('\n').contains(
                     "tuner-panel: подключение: шина I2C /nonexistent/i2c-7, шина не открыта"),
                 err.constData());
    }

    // A signal that comes while Qt is still starting closes the panel as its window would:
    // exit code 0, not death by the signal.
    void terminationSignalDuringStartUpClosesCleanly_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int{SIGTERM};
        QTest::newRow("SIGINT") << int{SIGINT};
    }
    void terminationSignalDuringStartUpClosesCleanly()
    {
        QFETCH(int, sig);
        QProcess panel;
        panel.setProgram(TUNER_PANEL_BINARY);
        panel.setArguments({"--simulate", "-platform", "offscreen"});
        panel.start();
        QVERIFY(panel.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Catches(panel.processId(), sig), 10000);
        ::kill(static_cast<pid_t>(panel.processId()), sig);
        QVERIFY(panel.waitForFinished(20000));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
    }

    // --sim-fault reaches the simulated chip in the panel too: the connection line names the
    // faults, and the status bytes the panel polls, read back from its bus trace, carry ADC 5.
    void simulatedFaultReachesTheChip()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString trace = dir.filePath("bus.vcd");
        const QString sigrok = QStandardPaths::findExecutable("sigrok-cli");
        QProcess panel;
        panel.setProgram(TUNER_PANEL_BINARY);
        panel.setArguments(
            {"--simulate", "--sim-fault", "adc=5", "--trace", trace, "-platform", "offscreen"});
        panel.start();
        QVERIFY(panel.waitForStarted());
        // The connection line among all of standard error: Qt may say something of its own
        // first (no XDG_RUNTIME_DIR in a container), and a busy machine may hand it over in
        // pieces.
        QByteArray err;
        const auto connectionLine = [&] {
            err += panel.readAllStandardError();
            return QString::fromUtf8(err).split('\n').contains(
                "tuner-panel: подключение: модель селектора (неисправности: adc=5)");
        };
        QTRY_VERIFY2_WITH_TIMEOUT(connectionLine(), err.constData(), 20000);
        // The first read still has the power-on flag, the next ones not.
        if (!sigrok.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(DecodeI2cTrace(sigrok, trace).contains("Data read: 05"),
                                     20000);
        ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
        QVERIFY(panel.waitForFinished(20000));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
        if (sigrok.isEmpty())
            QSKIP("sigrok-cli is not installed (Debian: sigrok-cli): the trace is not read");
        QVERIFY(DecodeI2cTrace(sigrok, trace).contains("Data read: 85"));
    }
};

QTEST_GUILESS_MAIN(TestPanelProcess)
#include "tst_panel_process.moc"

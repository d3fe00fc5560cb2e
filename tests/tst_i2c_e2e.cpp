// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/cli_run.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

// The real programs on an I2C bus: tuner-cli and tuner-panel under the fake /dev/i2c-77
// (tests/fake_i2c, docs/fake-i2c-dev.md), with the simulated chip at 0x61 behind it. What
// reached the bus is read from the shim's log, in both of its modes: a plain I2C adapter, where
// the frame is one I2C_RDWR message, and an SMBus-only controller, where it is an I2C-block
// write; the wire carries the same bytes either way, and so does the log.
//
// Both programs are built here, and in the sanitizer build they carry the sanitizer runtime
// themselves: only the shim is preloaded, as tst_fake_i2c_dev does for its probe.
namespace {

const QString Bus = "/dev/i2c-77";

} // namespace

class TestI2cE2e : public QObject
{
    Q_OBJECT

private:
    QStringList Env(const QString &mode, const QStringList &more = {}) const
    {
        // In Russian, the language of the texts checked here, unless more names another.
        return Russian +
               QStringList{"LD_PRELOAD=" FAKE_I2C_SHIM, "FAKE_I2C_DEVICE=" + Bus,
                           "FAKE_I2C_LOG=" + LogPath(), "FAKE_I2C_MODE=" + mode} +
               more;
    }

    // The records on standard output, the run details apart.
    ProgramRun Cli(const QString &mode, const QStringList &args, const QStringList &env = {})
    {
        ProgramRun r =
            RunProgram(TUNER_CLI_BINARY, QStringList{"--i2c", Bus} + args, Env(mode, env));
        r.out = WithoutRunDetails(r.out, &r.details);
        return r;
    }

    QString LogPath() const { return dir_->filePath("i2c.log"); }

    // The transactions in the log, without the '#' notes.
    QStringList Log() const
    {
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            if (!line.startsWith('#'))
                lines << line;
        return lines;
    }

    std::unique_ptr<QTemporaryDir> dir_; // a fresh one, and so a fresh log, for every test

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("record"); // CSV fields after the time; empty: none
        QTest::addColumn<QStringList>("log");

        for (const QString mode : {"i2c", "smbus"}) {
            const QByteArray m = mode.toUtf8();
            QTest::addRow("%s: status", m.constData())
                << mode << QStringList{"status"} << 0
                << QStringList{"0x61", "1", "10000010", "1", "0", "2"}
                << QStringList{"R 61 -> 82 ack"};
            // A status read at each address; only the chip's is answered.
            QTest::addRow("%s: detect", m.constData())
                << mode << QStringList{"detect"} << 0
                << QStringList{"0x61", "0xC2", "(0,2 - 0,3)Vcc или не подключен", "10000010"}
                << QStringList{"R 60 nack", "R 61 -> 82 ack", "R 62 nack", "R 63 nack"};
            QTest::addRow("%s: write five bytes", m.constData())
                << mode << QStringList{"write", "0xC2", "0x0A", "0xC8", "0x80", "0x01"} << 0
                << QStringList{"0xC2", "0x0A", "0xC8", "0x80", "0x01", "", "", "1"}
                << QStringList{"W 61 0A C8 80 01 ack"};
            QTest::addRow("%s: write the fields", m.constData())
                << mode << QStringList{"write", "--divider", "2000", "--ports", "P0"} << 0
                << QStringList{"0xC2", "0x07", "0xD0", "0x80", "0x01", "2000", "100.00000", "1"}
                << QStringList{"W 61 07 D0 80 01 ack"};
            // Locked 7.4 ms after the write; the first read, 10 ms after it, sees it.
            QTest::addRow("%s: tune 100000", m.constData())
                << mode << QStringList{"tune", "100000"} << 0
                << QStringList{"100000", "100000", "138000", "2760", "0xC2", "0x0A",
                               "0xC8",   "0x80",   "0x01",   "LOW",  "1",    "1"}
                << QStringList{"W 61 0A C8 80 01 ack", "R 61 -> C2 ack"};
        }
    }
    void commands()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QStringList, record);
        QFETCH(QStringList, log);

        const ProgramRun r = Cli(mode, args + QStringList{"--format", "csv"});
        QVERIFY(r.finished);
        QCOMPARE(r.status, QProcess::NormalExit);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        const QString transfer = mode == "i2c" ? "обмен I2C" : "обмен командами SMBus";
        QCOMPARE(r.errLines().value(0),
                 "tuner-cli: подключение: шина I2C " + Bus + ", " + transfer);
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(r.out, &complete);
        QVERIFY(complete);
        QCOMPARE(rows.size(), 2);
        // detect has no time column; the others start with it.
        const QStringList fields = rows[1].first() == "0x61" ? rows[1] : rows[1].mid(1);
        QCOMPARE(fields.mid(0, record.size()), record);
        QCOMPARE(Log(), log);
    }

    // Nobody at 0x60, whichever code the adapter's driver gives for a missing acknowledge:
    // exit code 2 and "no connection", never a lost bus.
    void nobodyAnswers_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("errnoName");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("log");
        for (const QString mode : {"i2c", "smbus"}) {
            for (const char *e : {"ENXIO", "EREMOTEIO", "EIO"}) {
                const QByteArray m = mode.toUtf8();
                QTest::addRow("%s, %s: status", m.constData(), e)
                    << mode << e << QStringList{"status"} << QStringList{"R 60 nack"};
                QTest::addRow("%s, %s: tune", m.constData(), e)
                    << mode << e << QStringList{"tune", "100000"}
                    << QStringList{"W 60 0A C8 80 01 nack"};
            }
        }
    }
    void nobodyAnswers()
    {
        QFETCH(QString, mode);
        QFETCH(QString, errnoName);
        QFETCH(QStringList, args);
        QFETCH(QStringList, log);
        const ProgramRun r = Cli(mode, QStringList{"--address", "0x60"} + args,
                                 {"FAKE_I2C_NACK_ERRNO=" + errnoName});
        QVERIFY(r.finished);
        QVERIFY2(!r.err.contains("потеряна"), qPrintable(r.err));
        QVERIFY2(r.exitCode == 2, qPrintable(r.err));
        QCOMPARE(Log(), log);
    }

    // -v tells a missing chip from a stuck or unpowered bus by the adapter's errno, which the
    // message for no answer names too.
    void verboseTellsTheAdaptersError_data()
    {
        QTest::addColumn<QString>("errnoName");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing chip") << "ENXIO"
                                      << "ENXIO: No such device or address";
        QTest::newRow("CP2112, stuck bus") << "ETIMEDOUT"
                                           << "ETIMEDOUT: Connection timed out";
        QTest::newRow("FT260") << "EIO"
                               << "EIO: Input/output error";
    }
    void verboseTellsTheAdaptersError()
    {
        QFETCH(QString, errnoName);
        QFETCH(QString, said);
        const ProgramRun r = Cli("i2c", {"-v", "--address", "0x60", "status"},
                                 English + QStringList{"FAKE_I2C_NACK_ERRNO=" + errnoName});
        QCOMPARE(r.exitCode, 2);
        QCOMPARE(r.errLines().mid(1),
                 (QStringList{"tuner-cli: addr 0x60, read, len 1: not acknowledged (" + said + ")",
                              "tuner-cli: the chip did not answer (no connection to the "
                              "selector); the adapter said " +
                                  said}));
    }

    // -f as i2c-tools mean it: an address a kernel driver holds (I2C_SLAVE: EBUSY on an
    // SMBus controller) is refused with the reason and no record, and taken when forced.
    void forceTakesABusyAddress_data()
    {
        QTest::addColumn<QStringList>("force");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("refused") << QStringList{} << 1 << QStringList{};
        QTest::newRow("-f") << QStringList{"-f"} << 0 << QStringList{"R 61 -> 82 ack"};
        QTest::newRow("--force") << QStringList{"--force"} << 0 << QStringList{"R 61 -> 82 ack"};
    }
    void forceTakesABusyAddress()
    {
        QFETCH(QStringList, force);
        QFETCH(int, exitCode);
        QFETCH(QStringList, log);
        const ProgramRun r = Cli("smbus", force + QStringList{"status", "--format", "csv"},
                                 {"FAKE_I2C_BUSY_ADDRESS=0x61"});
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        QCOMPARE(Log(), log);
        if (exitCode == 0) {
            QCOMPARE(ParseCsv(r.out).size(), 2);
            return;
        }
        // The header (written before the bus is touched, so a full disk stops the run first),
        // and no record that would read as a missing chip.
        QCOMPARE(r.out, QByteArray("time,address,answered,status,power_on_reset,locked,adc\n"));
        QVERIFY2(r.err.contains("I2C_SLAVE: EBUSY") && r.err.contains("--force"),
                 qPrintable(r.err));
    }

    // The same, on a device node not named i2c-N (a udev link, say): the program cannot look
    // the bus up in sysfs, and a missing acknowledge is all it sees.
    void nobodyAnswersOnANamedNode_data()
    {
        QTest::addColumn<QString>("errnoName");
        for (const char *e : {"ENXIO", "EREMOTEIO", "EIO"})
            QTest::newRow(e) << e;
    }
    void nobodyAnswersOnANamedNode()
    {
        QFETCH(QString, errnoName);
        const QString node = dir_->filePath("tuner-bus");
        const ProgramRun r =
            RunProgram(TUNER_CLI_BINARY, {"--i2c", node, "--address", "0x60", "status"},
                       Env("i2c", {"FAKE_I2C_DEVICE=" + node, "FAKE_I2C_NACK_ERRNO=" + errnoName}));
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 2, qPrintable(r.err));
        QVERIFY2(!r.err.contains("потеряна"), qPrintable(r.err));
        QCOMPARE(Log(), QStringList{"R 60 nack"});
    }

    // The adapter pulled out in the middle of a sweep and never back: said once, in Russian,
    // with how long tuner-cli waits for it; then the sweep stops with exit code 1. Only the
    // points measured are written, and the summary says where the connection was lost.
    void lostAdapterIsSaidOnce_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("i2c") << "i2c";
        QTest::newRow("smbus") << "smbus";
    }
    void lostAdapterIsSaidOnce()
    {
        QFETCH(QString, mode);
        // Two points, each a write and a locked read, then the third point's write.
        const ProgramRun r =
            Cli(mode,
                {"sweep", "100000", "101000", "50", "--format", "jsonl", "--reconnect-wait", "1"},
                {"FAKE_I2C_LOSE_AFTER=5"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        const QStringList lost = r.errLines().filter("Связь с шиной");
        QCOMPARE(lost.size(), 1);
        QVERIFY2(lost.first().startsWith("tuner-cli: Связь с шиной I2C " + Bus + " потеряна"),
                 qPrintable(lost.first()));
        QVERIFY2(lost.first().contains("ENODEV"), qPrintable(lost.first()));
        QVERIFY2(lost.first().endsWith("tuner-cli ждет возвращения устройства до 1 с."),
                 qPrintable(lost.first()));
        // The loss, the end of the wait, and the summary with where the sweep stopped.
        QCOMPARE(r.errLines().mid(2),
                 (QStringList{"tuner-cli: устройство не вернулось за 1 с; развертка остановлена.",
                              "Точек: 2, захват: 2, без захвата: 0.",
                              "Связь с устройством потеряна на 100.100 МГц: развертка "
                              "остановлена, эта точка и следующие не измерены."}));
        const QList<QJsonObject> points = ParseJsonLines(r.out);
        QCOMPARE(points.size(), 2);
        for (const QJsonObject &p : points)
            QCOMPARE(p.value("locked").toBool(), true);
        QCOMPARE(Log().size(), 5);
    }

    // Lost after 20 transactions (ten points, a write and a read each) and back 1.5 s later:
    // tuner-cli waits, measures the eleventh point again and goes on. Every record is a
    // point the chip answered; none stands for the time the adapter was away.
    void sweepGoesOnWhenTheAdapterComesBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("i2c") << "i2c";
        QTest::newRow("smbus") << "smbus";
    }
    void sweepGoesOnWhenTheAdapterComesBack()
    {
        QFETCH(QString, mode);
        const QString plot = dir_->filePath("sweep.svg");
        const ProgramRun r =
            Cli(mode, {"sweep", "100000", "150000", "1000", "--format", "csv", "--plot", plot},
                {"FAKE_I2C_LOSE_AFTER=20", "FAKE_I2C_BACK_AFTER_MS=1500"});
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        bool complete = false;
        const QList<QStringList> rows = ParseCsv(r.out, &complete);
        QVERIFY(complete);
        QCOMPARE(rows.size(), 52);
        for (int i = 1; i < rows.size(); ++i) {
            QCOMPARE(rows[i][1], QString::number(99000 + 1000 * i)); // requested_khz
            QCOMPARE(rows[i][11], "1");                              // answered
            QCOMPARE(rows[i][12], "1");                              // locked
        }
        const QStringList err = r.errLines();
        QCOMPARE(err.size(), 4);
        QVERIFY2(err[1].endsWith("tuner-cli ждет возвращения устройства до 5 с."),
                 qPrintable(err[1]));
        QCOMPARE(err[2], "tuner-cli: устройство снова доступно; точка 110.000 МГц измеряется "
                         "заново.");
        QCOMPARE(err[3], "Точек: 51, захват: 51, без захвата: 0.");
        // On the bus: ten points, the lost write of the eleventh, then the read that found the
        // adapter back and the eleventh point's write (divider 148000 / 50 = 2960 = 0x0B90).
        const QStringList log = Log();
        QCOMPARE(log.value(19), "R 61 -> 42 ack");
        QCOMPARE(log.value(20), "R 61 -> 42 ack");
        QCOMPARE(log.value(21), "W 61 0B 90 80 01 ack");
        QFile f(plot);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(f.readAll()).contains("Развертка 100–150 МГц, шаг 1 МГц"));
    }

    // tune: the adapter lost between the write and the status read. Back in time, the tune is
    // made again and recorded; not back, nothing is recorded and the message says so.
    void tuneWaitsForTheAdapter_data()
    {
        QTest::addColumn<QString>("backAfterMs"); // empty: never
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<int>("records");
        QTest::addColumn<QString>("last"); // the last line of standard error
        QTest::newRow("back") << "1500" << 0 << 1
                              << "tuner-cli: устройство снова доступно; настройка повторяется.";
        QTest::newRow("not back")
            << "" << 1 << 0
            << "tuner-cli: устройство не вернулось за 1 с; частота не настроена. Команда не "
               "выполнена.";
    }
    void tuneWaitsForTheAdapter()
    {
        QFETCH(QString, backAfterMs);
        QFETCH(int, exitCode);
        QFETCH(int, records);
        QFETCH(QString, last);
        QStringList env{"FAKE_I2C_LOSE_AFTER=1"};
        if (!backAfterMs.isEmpty())
            env << "FAKE_I2C_BACK_AFTER_MS=" + backAfterMs;
        const QStringList wait = backAfterMs.isEmpty() ? QStringList{"--reconnect-wait", "1"}
                                                       : QStringList{};
        const ProgramRun r = Cli("i2c", QStringList{"tune", "100000", "--format", "csv"} + wait,
                                 env);
        QVERIFY(r.finished);
        QVERIFY2(r.exitCode == exitCode, qPrintable(r.err));
        QCOMPARE(r.errLines().last(), last);
        const QList<QStringList> rows = ParseCsv(r.out);
        QCOMPARE(rows.size(), 1 + records);
        if (records)
            QCOMPARE(rows[1].mid(1, 4), (QStringList{"100000", "100000", "138000", "2760"}));
    }

    // Every output is checked before the first transaction: nothing reaches the bus.
    void outputsCheckedBeforeTheBus_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("stdoutFile"); // empty: a pipe
        QTest::addColumn<QString>("says");
        QTest::newRow("plot in a missing folder")
            << QStringList{"sweep", "100000", "101000", "50", "--plot", "/nonexistent/s.png"}
            << "" << "«/nonexistent/s.png»: такой папки нет";
        QTest::newRow("plot as GIF")
            << QStringList{"sweep", "100000", "101000", "50", "--plot", "s.gif"} << ""
            << "расширение «.gif» не поддерживается";
        QTest::newRow("trace in a missing folder")
            << QStringList{"--trace", "/nonexistent/bus.vcd", "sweep", "100000", "101000", "50"}
            << "" << "«/nonexistent/bus.vcd»: такой папки нет";
        QTest::newRow("data on a full disk")
            << QStringList{"sweep", "100000", "101000", "50", "--format", "csv"} << "/dev/full"
            << "«/dev/full»: на диске нет места";
        QTest::newRow("status on a full disk")
            << QStringList{"status", "--format", "table"} << "/dev/full"
            << "«/dev/full»: на диске нет места";
    }
    void outputsCheckedBeforeTheBus()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, stdoutFile);
        QFETCH(QString, says);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : Env("i2c"))
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        p.setProcessEnvironment(e);
        p.setWorkingDirectory(dir_->path());
        if (!stdoutFile.isEmpty())
            p.setStandardOutputFile(stdoutFile);
        p.start(TUNER_CLI_BINARY, QStringList{"--i2c", Bus} + args);
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 1, qPrintable(err));
        QVERIFY2(err.contains(says), qPrintable(err));
        QVERIFY2(err.contains("Команда не выполнена."), qPrintable(err));
        QCOMPARE(Log(), QStringList{});
    }

    // The panel on the fake bus: it starts, polls the status over it (a read of 0x61 every
    // 100 ms) and closes on SIGTERM with exit code 0.
    void panelPollsOverTheBus_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("i2c") << "i2c";
        QTest::newRow("smbus") << "smbus";
    }
    void panelPollsOverTheBus()
    {
        QFETCH(QString, mode);
        QProcess panel;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (const QString &kv : Env(mode))
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        panel.setProcessEnvironment(e);
        panel.start(TUNER_PANEL_BINARY, {"--i2c", Bus, "-platform", "offscreen"});
        QVERIFY(panel.waitForStarted());
        // A few polls, then every one of them is the chip's status read. The panel is ended
        // either way, so that a failure does not leave it running.
        const bool polled = QTest::qWaitFor([&] { return Log().size() >= 3; }, 10000);
        ::kill(static_cast<pid_t>(panel.processId()), SIGTERM);
        if (!panel.waitForFinished(20000)) {
            panel.kill();
            panel.waitForFinished();
            QFAIL("the panel did not end on SIGTERM");
        }
        const QString err = QString::fromUtf8(panel.readAllStandardError());
        QVERIFY2(polled, qPrintable("no status read reached " + Bus + "; standard error:\n" + err));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
        const QStringList log = Log();
        QCOMPARE(log.first(), "R 61 -> 82 ack"); // a fresh chip: the power-on flag
        for (const QString &line : log)
            QVERIFY2(line.startsWith("R 61 -> ") && line.endsWith(" ack"), qPrintable(line));
        // It says what it is connected to, as tuner-cli does.
        QVERIFY2(err.contains("шина I2C " + Bus), qPrintable(err));
    }
};

QTEST_GUILESS_MAIN(TestI2cE2e)
#include "tst_i2c_e2e.moc"

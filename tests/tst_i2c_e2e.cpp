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
        return QStringList{"LD_PRELOAD=" FAKE_I2C_SHIM, "FAKE_I2C_DEVICE=" + Bus,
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
                << QStringList{"100000", "138000", "2760", "0xC2", "0x0A", "0xC8",
                               "0x80",   "0x01",   "LOW",  "1",    "1"}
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

    // The adapter pulled out in the middle of a sweep: said once, in Russian, whatever the
    // points after it do; exit code 1; the points after it have no answer.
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
        const ProgramRun r = Cli(mode, {"sweep", "100000", "101000", "50", "--format", "jsonl"},
                                 {"FAKE_I2C_LOSE_AFTER=5"});
        QVERIFY(r.finished);
        QCOMPARE(r.exitCode, 1);
        const QStringList lost = r.errLines().filter("потеряна");
        QCOMPARE(lost.size(), 1);
        QVERIFY2(lost.first().startsWith("tuner-cli: Связь с шиной I2C " + Bus + " потеряна"),
                 qPrintable(lost.first()));
        QVERIFY2(lost.first().contains("ENODEV"), qPrintable(lost.first()));
        // Nothing else but the connection, the loss and the summary.
        for (const QString &line : r.errLines())
            QVERIFY2(line.startsWith("tuner-cli: подключение") || line == lost.first() ||
                         line.startsWith("Точек: 21,") || line.startsWith("Нет ответа:"),
                     qPrintable(line));
        const QList<QJsonObject> points = ParseJsonLines(r.out);
        QCOMPARE(points.size(), 21);
        QCOMPARE(points[1].value("answered").toBool(), true);
        for (qsizetype i = 2; i < points.size(); ++i)
            QCOMPARE(points[i].value("answered").toBool(), false);
        QCOMPARE(Log().size(), 5);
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

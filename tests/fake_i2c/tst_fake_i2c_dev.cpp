// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/sigrok_decode.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The fake /dev/i2c-77 as the real programs see it: Debian's i2c-tools and a probe making raw
// system calls, each run under the shim. What reached the bus is read back from the shim's log;
// what the programs print and their exit codes are as with a real adapter and a real chip.
//
// Status bytes, from docs/simulated-selector.md: 82 after power-on (reset flag, ADC 2); C2 once
// 0A C8 80 01 went in (divider 2760 at 50 kHz is 138 MHz, in the LOW band that BSB 01 selects:
// locked, and the reset flag still set). Every program starts with a freshly powered chip.
class TestFakeI2cDev : public QObject
{
    Q_OBJECT

private:
    struct Outcome
    {
        int exitCode = -1;
        QString out;
        QString err;
    };

    // Runs a program of the system (i2c-tools) under the shim.
    Outcome Run(const QString &program, const QStringList &args, const QStringList &env = {})
    {
        return RunPreloaded(QStringLiteral(FAKE_I2C_SANITIZER_RUNTIME " " FAKE_I2C_SHIM).trimmed(),
                            program, args, env);
    }

    // Runs the probe, which carries the sanitizer runtime itself in the sanitizer build.
    Outcome Probe(const QString &how, const QStringList &calls, const QStringList &env = {})
    {
        return RunPreloaded(FAKE_I2C_SHIM, FAKE_I2C_PROBE, QStringList{"/dev/i2c-77", how} + calls,
                            env);
    }

    Outcome RunPreloaded(const QString &preload, const QString &program, const QStringList &args,
                         const QStringList &env)
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("LD_PRELOAD", preload);
        e.insert("FAKE_I2C_DEVICE", "/dev/i2c-77");
        e.insert("FAKE_I2C_LOG", LogPath());
        for (const QString &kv : env)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
            return {};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
                QString::fromUtf8(p.readAllStandardError()).trimmed()};
    }

    QString LogPath() const { return dir_->filePath("i2c.log"); }

    // The transactions in the log, without the '#' notes.
    QStringList Log(bool withNotes = false) const
    {
        QFile f(LogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines;
        for (const QString &line : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            if (withNotes || !line.startsWith('#'))
                lines << line;
        return lines;
    }

    // A program of i2c-tools; empty when it is not installed, or when the shim of a sanitizer
    // build cannot be loaded into it.
    QString Tool(const QString &name) const
    {
#ifdef FAKE_I2C_SANITIZED
        if (QStringLiteral(FAKE_I2C_SANITIZER_RUNTIME).isEmpty())
            return {};
#endif
        return QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin", "/usr/bin"});
    }

    static constexpr char NoTools[] = "i2c-tools is not installed (Debian: apt-get install "
                                      "i2c-tools), or no sanitizer runtime to load before the shim";

    std::unique_ptr<QTemporaryDir> dir_; // a fresh one, and so a fresh log, for every test

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void i2cTools_data()
    {
        QTest::addColumn<QStringList>("command"); // tool and its arguments
        QTest::addColumn<QStringList>("env");     // on top of the device and the log
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err"); // something it prints on stderr
        QTest::addColumn<QStringList>("log");

        const QStringList i2c{"FAKE_I2C_MODE=i2c"};
        const QStringList smbus{"FAKE_I2C_MODE=smbus"};
        const QStringList i2cget{"i2cget", "-y", "77", "0x61"};
        const QStringList i2cset{"i2cset", "-y", "77", "0x61", "0x0a", "0xc8", "0x80", "0x01", "i"};
        const QStringList transfer{"i2ctransfer", "-y",   "77",   "w4@0x61",
                                   "0x0a",        "0xc8", "0x80", "0x01"};
        const QString frame = "W 61 0A C8 80 01 ack";

        QTest::newRow("i2c: i2cget, receive byte") << i2cget << i2c << 0 << "0x82"
                                                   << "" << QStringList{"R 61 -> 82 ack"};
        QTest::newRow("smbus: i2cget, receive byte") << i2cget << smbus << 0 << "0x82"
                                                     << "" << QStringList{"R 61 -> 82 ack"};
        QTest::newRow("i2c: i2cset, I2C-block write") << i2cset << i2c << 0 << ""
                                                      << "" << QStringList{frame};
        QTest::newRow("smbus: i2cset, I2C-block write") << i2cset << smbus << 0 << ""
                                                        << "" << QStringList{frame};
        QTest::newRow("i2c: i2ctransfer, one message") << transfer << i2c << 0 << ""
                                                       << "" << QStringList{frame};
        QTest::newRow("i2c: i2ctransfer, write then read")
            << transfer + QStringList{"r1@0x61"} << i2c << 0 << "0xc2"
            << "" << QStringList{frame, "R 61 -> C2 ack"};
        QTest::newRow("smbus: i2ctransfer refused")
            << transfer << smbus << 1 << ""
            << "does not have I2C transfers capability" << QStringList{};
        QTest::newRow("i2c: i2cget, nobody at 0x60")
            << QStringList{"i2cget", "-y", "77", "0x60"} << i2c << 2 << ""
            << "Read failed" << QStringList{"R 60 nack"};
        QTest::newRow("smbus: i2cset, nobody at 0x62")
            << QStringList{"i2cset", "-y", "77", "0x62", "0x0a", "0xc8", "0x80", "0x01", "i"}
            << smbus << 1 << ""
            << "Write failed" << QStringList{"W 62 0A C8 80 01 nack"};
        QTest::newRow("i2c: i2ctransfer, nobody at 0x60, ENXIO")
            << QStringList{"i2ctransfer", "-y", "77", "w1@0x60", "0x0a"} << i2c << 1 << ""
            << "No such device or address" << QStringList{"W 60 0A nack"};
        QTest::newRow("i2c: i2ctransfer, nobody at 0x60, EREMOTEIO")
            << QStringList{"i2ctransfer", "-y", "77", "w1@0x60", "0x0a"}
            << i2c + QStringList{"FAKE_I2C_NACK_ERRNO=EREMOTEIO"} << 1 << ""
            << "Remote I/O error" << QStringList{"W 60 0A nack"};
        QTest::newRow("i2c: i2ctransfer, nobody at 0x60, EIO")
            << QStringList{"i2ctransfer", "-y", "77", "w1@0x60", "0x0a"}
            << i2c + QStringList{"FAKE_I2C_NACK_ERRNO=EIO"} << 1 << ""
            << "Input/output error" << QStringList{"W 60 0A nack"};
        QTest::newRow("i2c: chip moved to 0x60")
            << QStringList{"i2cget", "-y", "77", "0x60"}
            << i2c + QStringList{"FAKE_I2C_CHIP_ADDRESS=0x60"} << 0 << "0x82"
            << "" << QStringList{"R 60 -> 82 ack"};
        QTest::newRow("i2c: chip moved away from 0x61")
            << i2cget << i2c + QStringList{"FAKE_I2C_CHIP_ADDRESS=0x63"} << 2 << ""
            << "Read failed" << QStringList{"R 61 nack"};
        // i2cdetect probes this range with receive byte: only the chip answers.
        QTest::newRow("smbus: i2cdetect")
            << QStringList{"i2cdetect", "-y", "-r", "77", "0x60", "0x63"} << smbus << 0
            << "60: -- 61 -- --"
            << "" << QStringList{"R 60 nack", "R 61 -> 82 ack", "R 62 nack", "R 63 nack"};
        QTest::newRow("i2c: another bus is no fake")
            << QStringList{"i2cget", "-y", "76", "0x61"} << i2c << 1 << "/dev/i2c-76"
            << "No such file or directory" << QStringList{};
    }
    void i2cTools()
    {
        QFETCH(QStringList, command);
        QFETCH(QStringList, env);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QFETCH(QStringList, log);
        const QString tool = Tool(command.takeFirst());
        if (tool.isEmpty())
            QSKIP(NoTools);

        const Outcome o = Run(tool, command, env);
        QVERIFY2(o.exitCode == exitCode, qPrintable(o.err));
        if (out.startsWith("60:")) // i2cdetect: its table's row for the chip's addresses
            QVERIFY2(o.out.contains(out), qPrintable(o.out));
        else if (!out.startsWith('/'))
            QCOMPARE(o.out, out);
        QVERIFY2(o.err.contains(err), qPrintable(o.err));
        QCOMPARE(Log(), log);
    }

    // A script of several tool runs shares one log, each line whole, in order.
    void runsAppendToOneLog()
    {
        const QString i2cset = Tool("i2cset");
        const QString i2cget = Tool("i2cget");
        if (i2cset.isEmpty() || i2cget.isEmpty())
            QSKIP(NoTools);
        QCOMPARE(Run(i2cset, {"-y", "77", "0x61", "0x0a", "0xc8", "0x80", "0x01", "i"}).exitCode,
                 0);
        QCOMPARE(Run(i2cget, {"-y", "77", "0x60"}).exitCode, 2); // i2cget's code for a failed read
        QCOMPARE(Run(i2cget, {"-y", "77", "0x61"}).exitCode, 0);
        QCOMPARE(Log(), (QStringList{"W 61 0A C8 80 01 ack", "R 60 nack", "R 61 -> 82 ack"}));
    }

    // Every way a program built with g++ on Debian opens a file reaches the fake, and what it
    // gets is a real descriptor: a character device, close-on-exec as asked.
    void everyOpenEntryPoint_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"open", "open_2", "open64", "openat", "openat_2", "openat64"})
            QTest::newRow(how) << how;
    }
    void everyOpenEntryPoint()
    {
        QFETCH(QString, how);
        const Outcome o = Probe(how, {"funcs", "rdwr r61=1", "cloexec", "fstat", "reopen"});
        QCOMPARE(o.exitCode, 0);
        const QStringList lines = o.out.split('\n');
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "0EFF0009"); // I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL
        QCOMPARE(lines[1], "ok 1 82");
        QCOMPARE(lines[2], "yes");
        QVERIFY2(lines[3].startsWith("chr "), qPrintable(lines[3]));
        QCOMPARE(lines[4], "ok");
        QCOMPARE(Log(), QStringList{"R 61 -> 82 ack"});
    }

    void systemCalls_data()
    {
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("env");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("log");

        const QStringList i2c{"FAKE_I2C_MODE=i2c"};
        const QStringList smbus{"FAKE_I2C_MODE=smbus"};

        // SMBus: QUICK, BYTE, BYTE_DATA, WRITE_WORD_DATA, WRITE_BLOCK_DATA, WRITE_I2C_BLOCK.
        QTest::newRow("smbus: functions")
            << QStringList{"funcs"} << smbus << QStringList{"0A5F0000"} << QStringList{};
        QTest::newRow("smbus: I2C_RDWR, read() and write() refused")
            << QStringList{"rdwr w61=0a", "slave 61", "write 0a", "read 1"} << smbus
            << QStringList{"EOPNOTSUPP", "ok", "EOPNOTSUPP", "EOPNOTSUPP"} << QStringList{};
        QTest::newRow("smbus: the chip's two transactions")
            << QStringList{"slave 61", "smbus-i2c-block-write 0a c8 80 01", "smbus-receive"}
            << smbus << QStringList{"ok", "ok", "ok C2"}
            << QStringList{"W 61 0A C8 80 01 ack", "R 61 -> C2 ack"};
        QTest::newRow("i2c: SMBus emulated")
            << QStringList{"slave 61", "smbus-i2c-block-write 0a c8 80 01", "smbus-receive"} << i2c
            << QStringList{"ok", "ok", "ok C2"}
            << QStringList{"W 61 0A C8 80 01 ack", "R 61 -> C2 ack"};
        QTest::newRow("i2c: two messages, two transactions")
            << QStringList{"rdwr w61=0a.c8.80.01 r61=1"} << i2c << QStringList{"ok 2 C2"}
            << QStringList{"W 61 0A C8 80 01 ack", "R 61 -> C2 ack"};
        QTest::newRow("i2c: an empty write")
            << QStringList{"rdwr w61="} << i2c << QStringList{"ok 1"} << QStringList{"W 61 ack"};
        QTest::newRow("i2c: the first message not answered ends the transfer")
            << QStringList{"rdwr w60=0a r61=1"} << i2c << QStringList{"ENXIO"}
            << QStringList{"W 60 0A nack"};
        QTest::newRow("i2c: write() and read() at the I2C_SLAVE address")
            << QStringList{"slave 61", "write 0a c8 80 01", "read 1", "slave 62", "read 1"} << i2c
            << QStringList{"ok", "ok 4", "ok 1 C2", "ok", "ENXIO"}
            << QStringList{"W 61 0A C8 80 01 ack", "R 61 -> C2 ack", "R 62 nack"};
        QTest::newRow("i2c: reads longer than the status byte refused")
            << QStringList{"rdwr r61=2", "slave 61", "read 2"} << i2c
            << QStringList{"EOPNOTSUPP", "ok", "EOPNOTSUPP"} << QStringList{};
        QTest::newRow("i2c: no 8-bit addresses")
            << QStringList{"slave c2", "rdwr rc2=1"} << i2c << QStringList{"EINVAL", "EINVAL"}
            << QStringList{};
        QTest::newRow("i2c: the node looks like i2c-dev's")
            << QStringList{"stat"} << i2c << QStringList{"chr 89:77"} << QStringList{};
        QTest::newRow("i2c: unplugged after two transactions")
            << QStringList{"rdwr r61=1", "rdwr w61=0a.c8.80.01", "rdwr r61=1", "funcs", "stat",
                           "reopen"}
            << i2c + QStringList{"FAKE_I2C_LOSE_AFTER=2"}
            << QStringList{"ok 1 82", "ok 1", "ENODEV", "ENODEV", "ENOENT", "ENOENT"}
            << QStringList{"R 61 -> 82 ack", "W 61 0A C8 80 01 ack"};
    }
    void systemCalls()
    {
        QFETCH(QStringList, calls);
        QFETCH(QStringList, env);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, log);
        const Outcome o = Probe("open", calls, env);
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out.split('\n'), answers);
        QCOMPARE(Log(), log);
    }

    // Refused requests never reach the bus; the log says why, for whoever reads it.
    void refusedReadIsNotedInTheLog()
    {
        QCOMPARE(Probe("open", {"rdwr r61=2"}).out, "EOPNOTSUPP");
        const QStringList lines = Log(true);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("# refused: a read of 2 bytes from 61"), qPrintable(lines[0]));
    }

    // Any other file is the C library's: opened, written, its mode as asked, no i2c-dev there.
    void otherFilesPassThrough()
    {
        const QString file = dir_->filePath("plain");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const Outcome o = RunPreloaded(FAKE_I2C_SHIM, FAKE_I2C_PROBE,
                                       {file, "openat_2", "funcs", "write 41 42", "stat"}, {});
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out.split('\n'), (QStringList{"ENOTTY", "ok 2", "not a character device"}));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("AB"));
        QCOMPARE(Log(), QStringList{});
    }

    // With FAKE_I2C_TRACE the shim writes the reconstructed waveform, which sigrok decodes.
    void traceDecodesWithSigrok()
    {
        const QString sigrok = QStandardPaths::findExecutable("sigrok-cli");
        const QString i2ctransfer = Tool("i2ctransfer");
        if (sigrok.isEmpty() || i2ctransfer.isEmpty())
            QSKIP(sigrok.isEmpty() ? "sigrok-cli is not installed" : NoTools);
        const QString trace = dir_->filePath("bus.vcd");
        const Outcome o =
            Run(i2ctransfer, {"-y", "77", "w4@0x61", "0x0a", "0xc8", "0x80", "0x01", "r1@0x61"},
                {"FAKE_I2C_TRACE=" + trace});
        QCOMPARE(o.exitCode, 0);

        const QStringList decoded = DecodeI2cTrace(sigrok, trace);
        const QStringList expected{"Start",
                                   "Write",
                                   "Address write: 61",
                                   "ACK",
                                   "Data write: 0A",
                                   "ACK",
                                   "Data write: C8",
                                   "ACK",
                                   "Data write: 80",
                                   "ACK",
                                   "Data write: 01",
                                   "ACK",
                                   "Stop",
                                   "Start",
                                   "Read",
                                   "Address read: 61",
                                   "ACK",
                                   "Data read: C2",
                                   "NACK",
                                   "Stop"};
        QCOMPARE(decoded, expected);
    }
};

QTEST_GUILESS_MAIN(TestFakeI2cDev)
#include "tst_fake_i2c_dev.moc"

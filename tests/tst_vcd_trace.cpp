// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus_master.h"
#include "bus/lpt_trace_tap.h"
#include "sim/recording_port.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include "tests/sigrok_decode.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <utility>

namespace {

QString Hex(std::uint8_t v) { return QString::asprintf("%02X", v); }

// The open flags of this process's descriptor for path, from /proc; -1 when none is open.
long OpenFlags(const QString &path)
{
    namespace fs = std::filesystem;
    const fs::path wanted = fs::absolute(path.toStdString());
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator("/proc/self/fd", ec)) {
        if (fs::read_symlink(entry.path(), ec) != wanted)
            continue;
        QFile info(QString::fromStdString("/proc/self/fdinfo/" + entry.path().filename().string()));
        if (!info.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : info.readAll().split('\n'))
            if (line.startsWith("flags:"))
                return line.mid(6).trimmed().toLong(nullptr, 8);
    }
    return -1;
}

} // namespace

// Traces are checked the way a user reads them: decoded by sigrok's I2C decoder.
class TestVcdTrace : public QObject
{
    Q_OBJECT

private:
    QStringList Decode(const QString &file) { return DecodeI2cTrace(sigrok_, file); }

    static QStringList StatusRead(std::uint8_t sb)
    {
        return {"Start", "Read", "Address read: 61", "ACK", "Data read: " + Hex(sb), "ACK", "Stop"};
    }

    QString sigrok_;
    std::unique_ptr<QTemporaryDir> dir_; // a fresh one for every test

private slots:
    void initTestCase() { sigrok_ = QStandardPaths::findExecutable("sigrok-cli"); }
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void statusReadDecodesAsOneReadTransaction()
    {
        if (sigrok_.isEmpty())
            QSKIP("sigrok-cli is not installed");
        const QString file = dir_->filePath("bus.vcd");

        SimulatedSelector sim;
        std::uint8_t sb = 0;
        {
            LptTraceTap trace(sim, file.toStdString());
            QVERIFY(trace.IsOpen());
            LptBusMaster bus(trace, NoBusDelay);
            const auto r = ReadStatus(bus, 0xC2);
            QVERIFY(r.acknowledged);
            sb = r.SB;
        }
        QCOMPARE(sb, std::uint8_t{0x82}); // power-on reset flag, ADC 2
        // The master acknowledges the byte on the clock that leads into the stop.
        QCOMPARE(Decode(file), StatusRead(sb));
    }

    void writeFrameDecodesWithEveryByteAcknowledged()
    {
        if (sigrok_.isEmpty())
            QSKIP("sigrok-cli is not installed");
        const QString file = dir_->filePath("bus.vcd");

        SimulatedSelector sim;
        {
            LptTraceTap trace(sim, file.toStdString());
            QVERIFY(trace.IsOpen());
            LptBusMaster bus(trace, NoBusDelay);
            QVERIFY(WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00));
        }
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0}); // the chip got them too
        const QStringList expected{"Start",
                                   "Write",
                                   "Address write: 61",
                                   "ACK",
                                   "Data write: 07",
                                   "ACK",
                                   "Data write: D0",
                                   "ACK",
                                   "Data write: 80",
                                   "ACK",
                                   "Data write: 00",
                                   "ACK",
                                   "Stop"};
        QCOMPARE(Decode(file), expected);
    }

    // A program killed mid-run leaves every transaction up to its last stop readable.
    void fileDecodesWhileTheTraceIsStillOpen()
    {
        if (sigrok_.isEmpty())
            QSKIP("sigrok-cli is not installed");
        const QString file = dir_->filePath("bus.vcd");

        SimulatedSelector sim;
        LptTraceTap trace(sim, file.toStdString());
        QVERIFY(trace.IsOpen());
        LptBusMaster bus(trace, NoBusDelay);

        const std::uint8_t first = ReadStatus(bus, 0xC2).SB;
        QCOMPARE(Decode(file), StatusRead(first));

        const std::uint8_t second = ReadStatus(bus, 0xC2).SB;
        QCOMPARE(second, std::uint8_t{0x02}); // the first read cleared the power-on flag
        QCOMPARE(Decode(file), StatusRead(first) + StatusRead(second));
    }

    void unopenableFileLeavesThePortWorking_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no such folder") << "missing/bus.vcd"
                                        << "такой папки нет";
        QTest::newRow("a folder") << "."
                                  << "это папка";
    }
    void unopenableFileLeavesThePortWorking()
    {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        const std::string path = dir_->filePath(name).toStdString();

        SimulatedSelector sim;
        LptTraceTap trace(sim, path);
        QVERIFY(!trace.IsOpen());

        LptBusMaster bus(trace, NoBusDelay);
        QCOMPARE(ReadStatus(bus, 0xC2).SB, std::uint8_t{0x82});
        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        QCOMPARE(sim.monitor().seen(), 2);
        // The panel hears of it once, the way it hears of a port that cannot be opened: in
        // Russian, with the file, the cause and what to do.
        const auto fault = trace.TakeFault();
        QVERIFY(fault);
        const QString text = QString::fromStdString(*fault);
        QVERIFY2(text.contains(QString::fromStdString(path)), qPrintable(text));
        QVERIFY2(text.contains(cause), qPrintable(text));
        QVERIFY2(text.contains("Укажите"), qPrintable(text));
        QVERIFY(!trace.TakeFault());
    }

    // Programs the panel starts must not inherit the trace file.
    void traceFileIsClosedOnExec()
    {
        const QString file = dir_->filePath("bus.vcd");
        SimulatedSelector sim;
        LptTraceTap trace(sim, file.toStdString());
        QVERIFY(trace.IsOpen());
        const long flags = OpenFlags(file);
        QVERIFY(flags >= 0);
        QVERIFY((flags & O_CLOEXEC) != 0);
    }

    // /dev/full takes the open but fails every write, as a full disk does.
    void writeErrorIsReportedOnceAfterThePortsOwnFault()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        SimulatedSelector sim;
        RecordingPort faulty(sim);
        faulty.fault = "порт потерян";
        LptTraceTap trace(faulty, "/dev/full");
        LptBusMaster bus(trace, NoBusDelay);
        QCOMPARE(ReadStatus(bus, 0xC2).SB, std::uint8_t{0x82});

        QCOMPARE(trace.TakeFault(), std::optional<std::string>{"порт потерян"});
        const auto traceFault = trace.TakeFault();
        QVERIFY(traceFault);
        QVERIFY2(traceFault->find("/dev/full") != std::string::npos, traceFault->c_str());
        QVERIFY2(traceFault->find("на диске нет места") != std::string::npos, traceFault->c_str());
        QVERIFY(!trace.TakeFault());
        QVERIFY(!trace.IsOpen());

        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        QVERIFY(!trace.TakeFault()); // the trace has stopped; no second report
    }
};

QTEST_GUILESS_MAIN(TestVcdTrace)
#include "tst_vcd_trace.moc"

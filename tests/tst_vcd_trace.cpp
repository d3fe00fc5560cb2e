#include "simulated_selector.h"
#include "transactions.h"
#include "vcd_trace_port.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The simulated selector with a fault to hand out, as a port lost mid-run would.
class FaultyPort : public Port
{
public:
    explicit FaultyPort(Port &inner) : inner_(inner) {}
    std::uint8_t ReadPort(std::uint16_t address) override { return inner_.ReadPort(address); }
    void WritePort(std::uint16_t address, std::uint8_t value) override
    {
        inner_.WritePort(address, value);
    }
    std::optional<std::string> TakeFault() override { return std::exchange(fault, std::nullopt); }

    std::optional<std::string> fault;

private:
    Port &inner_;
};

QString Hex(std::uint8_t v) { return QString::asprintf("%02X", v); }

} // namespace

// Traces are checked the way a user reads them: decoded by sigrok's I2C decoder.
class TestVcdTrace : public QObject
{
    Q_OBJECT

private:
    // sigrok's I2C annotations for the file, without the per-bit ones and the "i2c-1: " prefix.
    QStringList Decode(const QString &file)
    {
        QProcess p;
        p.start(sigrok_, {"-i", file, "-I", "vcd", "-P", "i2c:scl=SCL:sda=SDA", "-A", "i2c"});
        if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            qWarning() << "sigrok-cli:" << p.readAllStandardError();
            return {"sigrok-cli failed"};
        }
        QStringList out;
        const auto lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n');
        for (QString line : lines) {
            line.remove(QRegularExpression("^i2c-\\d+: "));
            if (!line.isEmpty() && line != "0" && line != "1")
                out << line;
        }
        return out;
    }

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
            VcdTracePort trace(sim, file.toStdString());
            QVERIFY2(trace.IsOpen(), trace.error().c_str());
            LptBus bus(trace, NoBusDelay);
            sb = ReadStatus(bus, 0xC2);
            QVERIFY(!bus.LastByteNotAcknowledged());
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
            VcdTracePort trace(sim, file.toStdString());
            QVERIFY(trace.IsOpen());
            LptBus bus(trace, NoBusDelay);
            WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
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
        VcdTracePort trace(sim, file.toStdString());
        QVERIFY(trace.IsOpen());
        LptBus bus(trace, NoBusDelay);

        const std::uint8_t first = ReadStatus(bus, 0xC2);
        QCOMPARE(Decode(file), StatusRead(first));

        const std::uint8_t second = ReadStatus(bus, 0xC2);
        QCOMPARE(second, std::uint8_t{0x02}); // the first read cleared the power-on flag
        QCOMPARE(Decode(file), StatusRead(first) + StatusRead(second));
    }

    void unopenableFileLeavesThePortWorking()
    {
        const std::string path = dir_->filePath("missing/bus.vcd").toStdString();

        SimulatedSelector sim;
        VcdTracePort trace(sim, path);
        QVERIFY(!trace.IsOpen());
        QVERIFY2(trace.error().find(path) != std::string::npos, trace.error().c_str());
        QVERIFY2(trace.error().find(std::strerror(ENOENT)) != std::string::npos,
                 trace.error().c_str());

        LptBus bus(trace, NoBusDelay);
        QCOMPARE(ReadStatus(bus, 0xC2), std::uint8_t{0x82});
        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        QCOMPARE(sim.monitor().transactions().size(), std::size_t{2});
        // The panel hears of it once, the way it hears of a port that cannot be opened.
        QCOMPARE(trace.TakeFault(), std::optional<std::string>{trace.error()});
        QVERIFY(!trace.TakeFault());
    }

    // /dev/full takes the open but fails every write, as a full disk does.
    void writeErrorIsReportedOnceAfterThePortsOwnFault()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        SimulatedSelector sim;
        FaultyPort faulty(sim);
        faulty.fault = "порт потерян";
        VcdTracePort trace(faulty, "/dev/full");
        LptBus bus(trace, NoBusDelay);
        QCOMPARE(ReadStatus(bus, 0xC2), std::uint8_t{0x82});

        QCOMPARE(trace.TakeFault(), std::optional<std::string>{"порт потерян"});
        const auto traceFault = trace.TakeFault();
        QVERIFY(traceFault);
        QVERIFY2(traceFault->find("/dev/full") != std::string::npos, traceFault->c_str());
        QVERIFY2(traceFault->find(std::strerror(ENOSPC)) != std::string::npos, traceFault->c_str());
        QVERIFY(!trace.TakeFault());
        QVERIFY(!trace.IsOpen());

        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        QVERIFY(!trace.TakeFault()); // the trace has stopped; no second report
    }
};

QTEST_GUILESS_MAIN(TestVcdTrace)
#include "tst_vcd_trace.moc"

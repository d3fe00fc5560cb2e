// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus_master.h"
#include "bus/lpt_trace_tap.h"
#include "bus/reconstructed_trace.h"
#include "sim/recording_port.h"
#include "sim/simulated_selector.h"

#include "tests/sigrok_decode.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// One transaction as a test row gives it.
struct Transaction
{
    bool read = false;
    std::uint8_t address = 0x61;
    std::vector<std::uint8_t> data; // written bytes; empty for a read
};

// Runs it on a master; the outcome as the bus reports it.
BusMaster::ReadResult Run(BusMaster &bus, const Transaction &t)
{
    if (t.read)
        return bus.Read(t.address);
    return {bus.Write(t.address, t.data), 0};
}

struct VcdChange
{
    long long time;
    char wire; // the identifier: '!' SCL, '"' SDA
    bool level;
};

// The value changes of a VCD file after its header, in file order, and every timestamp.
struct VcdBody
{
    std::vector<long long> stamps;
    std::vector<VcdChange> changes;
};

VcdBody ReadBody(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    VcdBody body;
    bool inBody = false;
    long long now = 0;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (!inBody) {
            inBody = line.contains("$enddefinitions");
            continue;
        }
        if (line.startsWith('#')) {
            now = line.mid(1).toLongLong();
            body.stamps.push_back(now);
        } else if (line.size() == 2 && (line[0] == '0' || line[0] == '1')) {
            body.changes.push_back({now, line[1], line[0] == '1'});
        }
    }
    return body;
}

} // namespace

Q_DECLARE_METATYPE(Transaction)

// A trace rebuilt from whole transactions must read exactly like one sampled on the parallel
// port: the same decoder (sigrok's), the same annotations.
class TestReconstructedTrace : public QObject
{
    Q_OBJECT

private:
    QStringList Decode(const QString &file) { return DecodeI2cTrace(sigrok_, file); }

    QString sigrok_;
    std::unique_ptr<QTemporaryDir> dir_; // a fresh one for every test

private slots:
    void initTestCase()
    {
        qRegisterMetaType<Transaction>();
        sigrok_ = QStandardPaths::findExecutable("sigrok-cli");
    }
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    void decodesAsTheParallelPortTraceDoes_data()
    {
        QTest::addColumn<Transaction>("transaction");
        QTest::addColumn<bool>("acknowledged");
        QTest::addColumn<QStringList>("expected");
        // The parallel-port trace of the same transaction, where it decodes otherwise.
        QTest::addColumn<QStringList>("sampledExpected");

        QTest::newRow("write frame, 0x61")
            << Transaction{false, 0x61, {0x0A, 0xC8, 0x80, 0x01}} << true
            << QStringList{"Start",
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
                           "Stop"}
            << QStringList{};
        // Power-on reset flag and ADC 2. An I2C adapter ends a read with no acknowledge; the
        // panel's parallel-port code acknowledges the byte on the clock into the stop.
        QTest::newRow("status read, 0x61")
            << Transaction{true, 0x61, {}} << true
            << QStringList{"Start", "Read", "Address read: 61", "ACK", "Data read: 82",
                           "NACK",  "Stop"}
            << QStringList{"Start", "Read", "Address read: 61", "ACK", "Data read: 82",
                           "ACK",   "Stop"};
        QTest::newRow("write, nobody at 0x60")
            << Transaction{false, 0x60, {0x0A, 0xC8, 0x80, 0x01}} << false
            << QStringList{"Start", "Write", "Address write: 60", "NACK", "Stop"}
            << QStringList{};
        QTest::newRow("read, nobody at 0x63")
            << Transaction{true, 0x63, {}} << false
            << QStringList{"Start", "Read", "Address read: 63", "NACK", "Stop"}
            << QStringList{};
    }
    void decodesAsTheParallelPortTraceDoes()
    {
        QFETCH(Transaction, transaction);
        QFETCH(bool, acknowledged);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, sampledExpected);
        if (sigrok_.isEmpty())
            QSKIP("sigrok-cli is not installed");

        const QString rebuilt = dir_->filePath("rebuilt.vcd");
        SimulatedSelector sim;
        {
            LptBusMaster lpt(sim, NoBusDelay);
            ReconstructedTraceMaster trace(lpt, rebuilt.toStdString());
            QVERIFY(trace.IsOpen());
            QCOMPARE(Run(trace, transaction).acknowledged, acknowledged);
        }
        QCOMPARE(Decode(rebuilt), expected);

        const QString sampled = dir_->filePath("sampled.vcd");
        SimulatedSelector other;
        {
            LptTraceTap tap(other, sampled.toStdString());
            QVERIFY(tap.IsOpen());
            LptBusMaster lpt(tap, NoBusDelay);
            Run(lpt, transaction);
        }
        // Nobody answering: the parallel-port bus stops while SCL is still high after the
        // ninth clock, which the decoder reads as a repeated start, and then clocks out the
        // rest with no start of its own. Only the reconstruction's stop comes out clean; up to
        // the missing acknowledge both read the same.
        const QStringList sampledDecoded = Decode(sampled);
        if (acknowledged) {
            QCOMPARE(sampledDecoded, sampledExpected.isEmpty() ? expected : sampledExpected);
        } else {
            const auto upToNack = expected.indexOf("NACK") + 1;
            QCOMPARE(sampledDecoded.mid(0, upToNack), expected.mid(0, upToNack));
        }
    }

    void transactionsReachTheMasterBeneath()
    {
        SimulatedSelector sim;
        LptBusMaster lpt(sim, NoBusDelay);
        ReconstructedTraceMaster trace(lpt, dir_->filePath("bus.vcd").toStdString());
        const std::vector<std::uint8_t> frame{0x07, 0xD0, 0x80, 0x00};
        QVERIFY(trace.Write(0x61, frame));
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        const auto r = trace.Read(0x61);
        QVERIFY(r.acknowledged);
        QCOMPARE(r.value, std::uint8_t{0x82});
        QVERIFY(!trace.Read(0x60).acknowledged);
        QCOMPARE(trace.Read(0x61).value, std::uint8_t{0x02}); // the first read cleared the flag
    }

    // Transactions that follow each other faster than their standard-mode waveforms last still
    // decode one after the other, none cut into by the next.
    void backToBackTransactionsDecodeInOrder()
    {
        if (sigrok_.isEmpty())
            QSKIP("sigrok-cli is not installed");
        const QString file = dir_->filePath("bus.vcd");
        SimulatedSelector sim;
        {
            LptBusMaster lpt(sim, NoBusDelay);
            ReconstructedTraceMaster trace(lpt, file.toStdString());
            QVERIFY(trace.Read(0x61).acknowledged);
            QVERIFY(!trace.Write(0x62, std::vector<std::uint8_t>{0x55}));
            QVERIFY(trace.Write(0x61, std::vector<std::uint8_t>{0x8E, 0x01}));
            QVERIFY(trace.Read(0x61).acknowledged);
        }
        const QStringList expected{"Start",
                                   "Read",
                                   "Address read: 61",
                                   "ACK",
                                   "Data read: 82",
                                   "NACK",
                                   "Stop",
                                   "Start",
                                   "Write",
                                   "Address write: 62",
                                   "NACK",
                                   "Stop",
                                   "Start",
                                   "Write",
                                   "Address write: 61",
                                   "ACK",
                                   "Data write: 8E",
                                   "ACK",
                                   "Data write: 01",
                                   "ACK",
                                   "Stop",
                                   "Start",
                                   "Read",
                                   "Address read: 61",
                                   "ACK",
                                   "Data read: 02",
                                   "NACK",
                                   "Stop"};
        QCOMPARE(Decode(file), expected);
    }

    // Standard mode: SCL at least 4.7 us low and 4.0 us high, SDA changing while SCL is high
    // only for a start (falling) or a stop (rising), at least 4.7 us of free bus between a
    // stop and the next start, and every timestamp later than the one before.
    void waveformKeepsStandardModeTiming()
    {
        const QString file = dir_->filePath("bus.vcd");
        SimulatedSelector sim;
        {
            LptBusMaster lpt(sim, NoBusDelay);
            ReconstructedTraceMaster trace(lpt, file.toStdString());
            trace.Write(0x61, std::vector<std::uint8_t>{0x0A, 0xC8, 0x80, 0x01});
            trace.Read(0x61);
            trace.Write(0x60, std::vector<std::uint8_t>{0xFF});
            trace.Read(0x61);
        }
        const VcdBody body = ReadBody(file);
        QVERIFY(!body.stamps.empty());
        for (std::size_t i = 1; i < body.stamps.size(); ++i)
            QVERIFY2(body.stamps[i] > body.stamps[i - 1], qPrintable(QString::number(i)));

        bool scl = true;
        bool sda = true;
        long long sclSince = 0;
        long long stopAt = -1'000'000;
        int starts = 0;
        int stops = 0;
        for (const VcdChange &c : body.changes) {
            if (c.time == 0)
                continue; // the starting levels
            if (c.wire == '!') {
                const long long held = c.time - sclSince;
                QVERIFY2(held >= (scl ? 4 : 5), qPrintable(QString::number(c.time)));
                scl = c.level;
                sclSince = c.time;
            } else {
                QCOMPARE(c.wire, '"');
                if (scl && !c.level) {
                    ++starts;
                    QVERIFY2(c.time - stopAt >= 5, qPrintable(QString::number(c.time)));
                    QCOMPARE(stops, starts - 1);
                } else if (scl && c.level) {
                    ++stops;
                    stopAt = c.time;
                    QCOMPARE(stops, starts);
                }
                sda = c.level;
            }
        }
        QCOMPARE(starts, 4);
        QCOMPARE(stops, 4);
        QVERIFY(scl && sda); // the bus is left idle
    }

    // The header says where the waveform comes from, and it has the two lines and no more.
    void headerSaysTheWaveformIsReconstructed()
    {
        const QString file = dir_->filePath("bus.vcd");
        SimulatedSelector sim;
        {
            LptBusMaster lpt(sim, NoBusDelay);
            ReconstructedTraceMaster trace(lpt, file.toStdString());
            trace.Read(0x61);
        }
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        const QString header = text.left(text.indexOf("$enddefinitions"));
        const QRegularExpression comment("\\$comment\\s(.*)\\$end",
                                         QRegularExpression::DotMatchesEverythingOption |
                                             QRegularExpression::InvertedGreedinessOption);
        const auto m = comment.match(header);
        QVERIFY2(m.hasMatch(), qPrintable(header));
        QVERIFY2(m.captured(1).contains("reconstructed", Qt::CaseInsensitive), qPrintable(header));
        QVERIFY2(m.captured(1).contains("not sampled", Qt::CaseInsensitive), qPrintable(header));
        QCOMPARE(header.count("$var wire 1 "), 2);
        QVERIFY(header.contains(QRegularExpression("\\$var wire 1 \\S+ SCL \\$end")));
        QVERIFY(header.contains(QRegularExpression("\\$var wire 1 \\S+ SDA \\$end")));
    }

    // /dev/full takes the open but fails every write, as a full disk does.
    void faultsComeFromTheMasterFirstThenFromTheTrace()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        SimulatedSelector sim;
        RecordingPort faulty(sim, false);
        faulty.fault = "порт потерян";
        LptBusMaster lpt(faulty, NoBusDelay);
        ReconstructedTraceMaster trace(lpt, "/dev/full");
        QCOMPARE(trace.Read(0x61).value, std::uint8_t{0x82});

        QCOMPARE(trace.TakeFault(), std::optional<std::string>{"порт потерян"});
        const auto traceFault = trace.TakeFault();
        QVERIFY(traceFault);
        QVERIFY2(traceFault->find("/dev/full") != std::string::npos, traceFault->c_str());
        QVERIFY2(traceFault->find("на диске нет места") != std::string::npos, traceFault->c_str());
        QVERIFY(!trace.TakeFault());
        QVERIFY(!trace.IsOpen());

        QVERIFY(trace.Write(0x61, std::vector<std::uint8_t>{0x07, 0xD0, 0x80, 0x00}));
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        QVERIFY(!trace.TakeFault()); // the trace has stopped; no second report
    }

    void unopenableFileLeavesTheBusWorking()
    {
        const std::string path = dir_->filePath("missing/bus.vcd").toStdString();
        SimulatedSelector sim;
        LptBusMaster lpt(sim, NoBusDelay);
        ReconstructedTraceMaster trace(lpt, path);
        QVERIFY(!trace.IsOpen());
        QVERIFY(trace.Write(0x61, std::vector<std::uint8_t>{0x07, 0xD0, 0x80, 0x00}));
        QCOMPARE(sim.chip().divider(), std::uint16_t{0x07D0});
        const auto fault = trace.TakeFault();
        QVERIFY(fault);
        QVERIFY2(fault->find(path) != std::string::npos, fault->c_str());
        QVERIFY(!trace.TakeFault());
    }
};

QTEST_GUILESS_MAIN(TestReconstructedTrace)
#include "tst_reconstructed_trace.moc"

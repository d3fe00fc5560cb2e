// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"
#include "bus/lpt_bus_master.h"
#include "bus/ppdev_port.h"

#include <QtTest>

#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

// Turns an optional fault into text, empty when there is none, so it can feed QVERIFY2 messages
// and string checks.
QString Text(const std::optional<std::string> &fault)
{
    return fault ? QString::fromStdString(*fault) : QString();
}

} // namespace

// The real parallel port backend. Without a port it must stay quiet and usable; a bench with
// the hardware sets TUNER_PPDEV_DEVICE to run the last test against it.
class TestPpdevPort : public QObject
{
    Q_OBJECT

private slots:
    // Builds the paths the unusable-device rows open: a plain file, a directory and a file with
    // every permission removed, all inside scratch_ so they last as long as the test object.
    void initTestCase()
    {
        QVERIFY(scratch_.isValid());
        QFile file(scratch_.filePath("plain-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(QDir(scratch_.path()).mkdir("a-directory"));
        QFile locked(scratch_.filePath("no-access"));
        QVERIFY(locked.open(QIODevice::WriteOnly));
        // Empty permissions leave no access for anyone but root, hence the euid check in the data
        // function.
        QVERIFY(locked.setPermissions(QFileDevice::Permissions{}));
    }

    void findDevice_data()
    {
        // "name=text" writes procRoot/name/base-addr; a bare name makes an empty directory.
        QTest::addColumn<QStringList>("procEntries");
        QTest::addColumn<QString>("expected");

        // The expected device is the parportN whose base-addr begins with the decimal 888;
        // tab-separated numbers after it are allowed.
        QTest::newRow("second port at 0x378")
            << QStringList{"parport0=956\t0", "parport1=888\t0"} << "parport1";
        // A newline right after 888 still matches.
        QTest::newRow("base address alone, with a newline")
            << QStringList{"parport2=888\n"} << "parport2";
        // Port numbers are not limited to one digit: parport10 is found.
        QTest::newRow("two-digit port number")
            << QStringList{"parport2=956", "parport10=888"} << "parport10";
        // With no entry at 888, here and in every row below, the result falls back to parport0.
        QTest::newRow("no port at 0x378")
            << QStringList{"parport0=632", "parport1=956"} << "parport0";
        // A directory without base-addr, an empty file, text before the number and text glued
        // after it all fail to match.
        QTest::newRow("missing, empty and garbage files")
            << QStringList{"parport0", "parport1=", "parport2=base\t888", "parport3=888x"}
            << "parport0";
        QTest::newRow("0x378 written in hex is not 888")
            << QStringList{"parport1=0x378"} << "parport0";
        // Only the parport prefix followed by digits is taken as a port directory.
        QTest::newRow("only parportN directories count")
            << QStringList{"default=888", "parport=888", "parportx=888"} << "parport0";
        QTest::newRow("empty proc tree") << QStringList{} << "parport0";
    }

    void findDevice()
    {
        QFETCH(QStringList, procEntries);
        QFETCH(QString, expected);

        // A fresh temporary tree stands in for the proc directory in each row.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString proc = root.filePath("parport");
        QVERIFY(QDir().mkpath(proc));
        for (const QString &entry : procEntries) {
            // The part before the first '=' names the directory; everything after it, tabs and
            // newlines included, becomes the base-addr contents.
            const QString name = entry.section('=', 0, 0);
            QVERIFY(QDir(proc).mkdir(name));
            if (entry.contains('=')) {
                QFile file(proc + "/" + name + "/base-addr");
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(entry.section('=', 1).toUtf8());
            }
        }
        // The dev folder is never created: the result is a composed path, compared as text.
        const std::string dev = root.filePath("dev").toStdString();
        QCOMPARE(QString::fromStdString(PpdevPort::FindDevice(proc.toStdString(), dev)),
                 QString::fromStdString(dev) + "/" + expected);
    }

    void findDeviceWithoutProcTree()
    {
        // A missing proc tree gives parport0 under the given dev folder.
        QCOMPARE(PpdevPort::FindDevice("/nonexistent/parport", "/dev"), "/dev/parport0");
    }

    void unusableDeviceIsReportedOnce_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("errorName");

        // Each row's fault text must carry the errno name: ENOENT for a missing path, ENOTTY for a
        // file and for /dev/null, which open but are not ports, EISDIR for a directory and EACCES
        // without permission.
        QTest::newRow("no such device") << "/nonexistent/parport9"
                                        << "ENOENT";
        QTest::newRow("regular file") << scratch_.filePath("plain-file") << "ENOTTY";
        QTest::newRow("directory") << scratch_.filePath("a-directory") << "EISDIR";
        QTest::newRow("character device that is no port") << "/dev/null"
                                                          << "ENOTTY";
        if (::geteuid() != 0) // root opens the file regardless of its mode
            QTest::newRow("no permission") << scratch_.filePath("no-access") << "EACCES";
    }

    void unusableDeviceIsReportedOnce()
    {
        QFETCH(QString, device);
        QFETCH(QString, errorName);

        // The constructor tries the device at once, so the fault is ready before any register
        // access.
        PpdevPort port(device.toStdString());
        QVERIFY(!port.IsOpen());
        const QString fault = Text(port.TakeFault());
        QVERIFY2(fault.contains(device), qPrintable(fault));
        QVERIFY2(fault.contains(errorName), qPrintable(fault));
        // Beyond the path and errno name, the fault must contain Cyrillic letters, that is, be
        // written in Russian.
        QVERIFY2(fault.contains(QRegularExpression("[а-яА-Я]")), qPrintable(fault));
        // Taking the fault clears it, so a second take is empty.
        QVERIFY(!port.TakeFault());

        // A poll every 100 ms must not bring the same fault back.
        for (int i = 0; i < 10; ++i) {
            port.WritePort(PortData, 0x08);
            port.ReadPort(PortStatus);
        }
        QVERIFY(!port.TakeFault());
    }

    // A port that is missing is looked for again at most once a second, between transactions,
    // and the attempts that fail say nothing more.
    void missingPortIsLookedForOnceASecond()
    {
        auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        // The port reads the time through this lambda, so the test moves the captured time point
        // by hand instead of waiting.
        PpdevPort port("/nonexistent/parport5", [&] { return now; });
        // The failed open in the constructor is reported and does not count as a reopen attempt.
        QVERIFY(port.TakeFault());
        LptBusMaster bus(port, NoBusDelay);
        QVERIFY(!bus.DeviceOpen());
        // Reads at 0 to 800 ms after the failed open; none is a full second later, so none
        // retries.
        for (int i = 0; i < 9; ++i) { // 0.9 s of polling
            QVERIFY(!bus.Read(0x61).acknowledged);
            now += std::chrono::milliseconds(100);
        }
        QCOMPARE(port.reopenAttempts(), 0);
        // Now 1000 ms after the open, so this read starts one reopen attempt.
        now += std::chrono::milliseconds(100);
        QVERIFY(!bus.Read(0x61).acknowledged);
        QCOMPARE(port.reopenAttempts(), 1);
        // A second read at the same moment does not retry, since the last attempt was just made.
        QVERIFY(!bus.Read(0x61).acknowledged);
        QCOMPARE(port.reopenAttempts(), 1);
        now += std::chrono::seconds(5);
        // Five seconds on, a write triggers an attempt too; the failed retries leave no new fault
        // to take.
        bus.Write(0x61, std::vector<std::uint8_t>{0x0A, 0xC8});
        QCOMPARE(port.reopenAttempts(), 2);
        QVERIFY(!port.TakeFault());
    }

    void registersWithoutPort_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("readBack");

        // Without a device the port keeps its registers in memory, and the data register holds any
        // byte.
        QTest::newRow("data keeps all eight bits") << int{PortData} << 0xA5 << 0xA5;
        QTest::newRow("control keeps SDA pulled low") << int{PortControl} << 0x01 << 0x01;
        // Control keeps only its low four bits: 0x2B, binary 00101011, reads back 0x0B.
        QTest::newRow("control keeps only the four writable bits")
            << int{PortControl} << 0x2B << 0x0B;
        // An address the port does not model reads 0xFF whatever was written.
        QTest::newRow("address off the port") << 0x37B << 0x00 << 0xFF;
    }

    void registersWithoutPort()
    {
        QFETCH(int, address);
        QFETCH(int, written);
        QFETCH(int, readBack);

        PpdevPort port("/nonexistent/parport9");
        port.WritePort(address, static_cast<std::uint8_t>(written));
        QCOMPARE(int{port.ReadPort(address)}, readBack);
    }

    void busWithoutPortSeesReleasedLines()
    {
        PpdevPort port("/nonexistent/parport9");
        // Writing the status register must change nothing the bus reads afterwards.
        port.WritePort(PortStatus, 0x00); // read only: must not pull SDA low
        port.WritePort(PortData, 0xF0);
        port.WritePort(PortControl, 0x0C);

        LptBus bus(port, NoBusDelay);
        bus.BusStart();
        // No device acknowledges, so the write returns false, and with every line released the
        // read gives 0xFF.
        QVERIFY(!bus.BusWriteByte(0xC2));
        QCOMPARE(bus.BusReadByte(), std::uint8_t{0xFF});
        bus.BusStop();

        // The bus's read-modify-write left every other line as it was, both lines high.
        QCOMPARE(int{port.ReadPort(PortData)}, 0xF8);
        // The data register went from 0xF0 to 0xF8, only bit 3 set, and control kept its 0x0C.
        QCOMPARE(int{port.ReadPort(PortControl)}, 0x0C);
    }

    void realPortDataRoundTrip()
    {
        // Runs only on a bench that names a real device; elsewhere the test is skipped rather than
        // failed.
        const QByteArray device = qgetenv("TUNER_PPDEV_DEVICE");
        if (device.isEmpty())
            QSKIP("set TUNER_PPDEV_DEVICE=/dev/parportN to test a real port");

        PpdevPort port(device.toStdString());
        QVERIFY2(port.IsOpen(), qPrintable(Text(port.TakeFault())));
        // The data register is saved first and written back at the end, leaving the port's pins as
        // they were.
        const std::uint8_t saved = port.ReadPort(PortData);
        for (const std::uint8_t pattern : {0x00, 0xFF, 0x55, 0xAA, 0x08}) {
            port.WritePort(PortData, pattern);
            // Each pattern must read back unchanged from the data register.
            QCOMPARE(port.ReadPort(PortData), pattern);
        }
        port.WritePort(PortData, saved);
        QCOMPARE(port.ReadPort(PortData), saved);
        const auto fault = port.TakeFault();
        // Real accesses must leave no fault behind.
        QVERIFY2(!fault, qPrintable(Text(fault)));
    }

private:
    QTemporaryDir scratch_;
};

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestPpdevPort)
#include "tst_ppdev_port.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/device_list.h"
#include "tests/connection_fixture.h"
#include "tests/panel_test_main.h"
#include "window/connection_entries.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>

#include <map>

// The settings page's connection list: what it offers, and how it follows adapters plugged in
// and out without the user asking.
namespace {
// Device turns a short name into one of the device fixtures; known.at throws std::out_of_range for
// a name not in the table, so a mistyped data row stops the test instead of yielding an empty
// device. The parport2 and i2c-3 entries carry std::nullopt and no text, and the expected lines
// for them show only the path.
FoundDevice Device(const QString &name)
{
    static const std::map<QString, FoundDevice> known = {
        {"parport0", Port0()},
        {"parport1", Port1()},
        {"i2c-7", Cp2112()},
        {"i2c-0", I801()},
        {"parport2", {{BackendRequest::Kind::ParallelPort, "/dev/parport2"}, std::nullopt, {}}},
        {"i2c-3", {{BackendRequest::Kind::I2c, "/dev/i2c-3"}, std::nullopt, {}}},
    };
    return known.at(name);
}
// Keeps the order of names, so each data row decides the order in which the fake list reports its
// devices.
std::vector<FoundDevice> Devices(const QStringList &names)
{
    std::vector<FoundDevice> out;
    for (const QString &n : names)
        out.push_back(Device(n));
    return out;
}
// "model" is the only name that does not go through Device, so any other unknown name throws here
// too.
ConnectionChoice Choice(const QString &name)
{
    return name == u"model" ? Model() : Device(name).choice;
}
} // namespace

class TestConnectionList : public QObject
{
    Q_OBJECT

private slots:
    // The panel is built with its default arguments, and the model is what it reports in use. The
    // box is not editable, so only the lines it lists can be chosen.
    void group()
    {
        ConnectionPanel p;
        auto *group = p.get<QGroupBox>("Connection_GroupBox");
        QCOMPARE(group->title(), QString("Подключение"));
        QCOMPARE(group->parentWidget()->objectName(), QString("SetupSheet"));
        QCOMPARE(p.box()->parentWidget(), group);
        QVERIFY(!p.box()->isEditable());
        QCOMPARE(p.get<QLabel>("Connection_Label")->parentWidget(), group);
        QCOMPARE(p.state(), QString("Используется: модель селектора"));
    }

    // found names the devices the list reports, and inUse is the connection already chosen. lines
    // is the whole expected box, and current is the line shown selected. A chosen device that is
    // absent still gets a line, marked " (отключен)", placed among its own kind: in the last row
    // parport1 sits between parport0 and i2c-7.
    void lines_data()
    {
        QTest::addColumn<QStringList>("found");
        QTest::addColumn<QString>("inUse");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("current");
        QTest::newRow("nothing found, the model in use")
            << QStringList{} << "model" << QStringList{"Модель селектора"} << "Модель селектора";
        QTest::newRow("ports, then buses, then the model")
            << QStringList{"parport0", "parport1", "parport2", "i2c-0", "i2c-3", "i2c-7"}
            << "parport0" << QStringList{"LPT: /dev/parport0 (378h)",
                                         "LPT: /dev/parport1 (278h)",
                                         "LPT: /dev/parport2",
                                         "I2C: /dev/i2c-0 — SMBus I801 adapter at efa0",
                                         "I2C: /dev/i2c-3",
                                         "I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0",
                                         "Модель селектора"}
            << "LPT: /dev/parport0 (378h)";
        QTest::newRow("the bus in use is not there")
            << QStringList{"parport0"} << "i2c-7"
            << QStringList{"LPT: /dev/parport0 (378h)", "I2C: /dev/i2c-7 (отключен)",
                           "Модель селектора"}
            << "I2C: /dev/i2c-7 (отключен)";
        QTest::newRow("the port in use is not there")
            << QStringList{"parport0", "i2c-7"} << "parport1"
            << QStringList{"LPT: /dev/parport0 (378h)", "LPT: /dev/parport1 (отключен)",
                           "I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0", "Модель селектора"}
            << "LPT: /dev/parport1 (отключен)";
    }
    // An empty requests shows that filling the box and selecting the current line opened nothing.
    void lines()
    {
        QFETCH(QStringList, found);
        QFETCH(QString, inUse);
        QFETCH(QStringList, lines);
        QFETCH(QString, current);
        ConnectionPanel p(Devices(found), Choice(inUse));
        QCOMPARE(p.items(), lines);
        QCOMPARE(p.current(), current);
        QVERIFY(p.requests.empty());
    }

    // The refresh timer reads the list again once a second; plugging in and pulling out shows
    // at its next expiry, and never changes the connection in use.
    void hotPlug()
    {
        // The default panel starts with nothing found and the model in use.
        ConnectionPanel p;
        auto *timer = p.form->findChild<QTimer *>("Connection_Timer");
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);

        p.devices.devices = {Cp2112()};
        // refreshTick runs the work of one timer expiry without waiting the 1000 ms.
        p.refreshTick();
        QCOMPARE(p.items(), QStringList({"I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0",
                                         "Модель селектора"}));
        QCOMPARE(p.current(), QString("Модель селектора"));

        // Lines appear and vanish above the model's line, while the selection stays on the model
        // through every refresh.
        p.devices.devices = {Port0(), Cp2112()};
        p.refreshTick();
        QCOMPARE(p.items(), QStringList({"LPT: /dev/parport0 (378h)",
                                         "I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0",
                                         "Модель селектора"}));
        QCOMPARE(p.current(), QString("Модель селектора"));

        p.devices.devices = {Port0()};
        p.refreshTick();
        QCOMPARE(p.items(), QStringList({"LPT: /dev/parport0 (378h)", "Модель селектора"}));
        QCOMPARE(p.current(), QString("Модель селектора"));

        QVERIFY(p.requests.empty());
        QCOMPARE(p.state(), QString("Используется: модель селектора"));
    }

    // The adapter in use pulled out: its line stays, under the name it had, marked; it comes
    // back unmarked when plugged in again. Nothing is reopened meanwhile.
    void adapterInUseUnplugged()
    {
        ConnectionPanel p({Port0(), Cp2112()}, Cp2112().choice);
        const QString line = "I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0";
        QCOMPARE(p.current(), line);

        // An empty list stands for the adapter pulled out while it is the connection in use.
        p.devices.devices = {};
        p.refreshTick();
        QCOMPARE(p.items(), QStringList({line + " (отключен)", "Модель селектора"}));
        QCOMPARE(p.current(), line + " (отключен)");
        p.refreshTick(); // marked once, however long it stays away
        QCOMPARE(p.items(), QStringList({line + " (отключен)", "Модель селектора"}));

        p.devices.devices = {Cp2112()};
        p.refreshTick();
        // Once the adapter is found again, its line loses the mark and is still the selected one.
        QCOMPARE(p.items(), QStringList({line, "Модель селектора"}));
        QCOMPARE(p.current(), line);
        QVERIFY(p.requests.empty());
    }

    // The machine's own lists, from folders laid out as procfs and sysfs lay them out.
    void systemDeviceList()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // write creates the parent folders first. It returns false on a failed open or a short
        // write, so each QVERIFY below catches a broken setup.
        const auto write = [&](const QString &path, const QByteArray &text) {
            QDir(root.path()).mkpath(QFileInfo(root.filePath(path)).path());
            QFile f(root.filePath(path));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // base-addr holds decimal numbers: 632 is 0x278 and 888 is 0x378, giving "(278h)" and
        // "(378h)". Only the first number on a line shows; 1656 does not. parport1 is written
        // before parport0, yet the expected list puts parport0 first.
        QVERIFY(write("proc/parport1/base-addr", "632\t1656\n"));
        QVERIFY(write("proc/parport0/base-addr", "888\n"));
        // proc/default has no base-addr, and the expected list has no line for it.
        QVERIFY(QDir(root.path()).mkpath("proc/default"));
        QVERIFY(write("sys/i2c-7/name", "CP2112 SMBus Bridge on hidraw0\n"));
        QVERIFY(write("sys/i2c-0/name", "SMBus I801 adapter at efa0\n"));

        // Both device roots stay "/dev", so the lines name /dev/parportN and /dev/i2c-N, while
        // what is read comes from the temporary folders.
        DeviceRoots roots;
        roots.parportProc = root.filePath("proc").toStdString();
        roots.dev = "/dev";
        roots.i2c.sysfsRoot = root.filePath("sys").toStdString();
        roots.i2c.devRoot = "/dev";
        SystemDeviceList list(roots);
        QStringList lines;
        for (const FoundDevice &d : list.Find())
            lines << ConnectionText(d);
        QCOMPARE(lines, QStringList({"LPT: /dev/parport0 (378h)", "LPT: /dev/parport1 (278h)",
                                     "I2C: /dev/i2c-0 — SMBus I801 adapter at efa0",
                                     "I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"}));
    }
};

PANEL_TEST_MAIN(TestConnectionList)
#include "tst_connection_list.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_adapter_identity.h"
#include "bus/i2c_bus_list.h"
#include "bus/parport_list.h"
#include "tests/scripted_i2c_system.h"
#include "tests/sysfs_adapter_tree.h"

#include <QtTest>

#include <cerrno>

namespace {

// "name=text" makes root/name/name holding text and a newline, as the kernel writes it; a bare
// name makes an empty directory.
bool MakeTree(const QString &root, const QStringList &entries, const QString &file)
{
    // The directory is named by the part before the first '=', and mkpath makes any missing
    // parents; an entry without '=' stops after making the directory.
    for (const QString &entry : entries) {
        const QString dir = root + "/" + entry.section('=', 0, 0);
        if (!QDir().mkpath(dir))
            return false;
        if (!entry.contains('='))
            continue;
        QFile out(dir + "/" + file);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        // Everything after the first '=' is written verbatim, newline included; the QFile closes
        // when it leaves scope at the end of the iteration.
        out.write(entry.section('=', 1).toUtf8());
    }
    return true;
}

// The buses of a bench PC with two identical USB bridges plugged in.
// Where USB adapters hang in sysfs: a CP2112 on port 1-2 and on port 1-3 (HID instances 5 and
// 9), one made by uhid, and an i2c-tiny-usb's USB interface.
const QString Port12 = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:EA90.0005";
// It differs from Port12 only in its last HID instance, the same port after the adapter has been
// enumerated again.
const QString Port12Again = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:EA90.0007";
const QString Port13 = "pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/0003:10C4:EA90.0009";
const QString Uhid = "virtual/misc/uhid/0003:10C4:EA90.0001";
// This is the USB interface directory itself, which Port12's HID device also sits below.
const QString TinyUsb = "pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0";

// "N|name|parent" per adapter; an empty parent makes no device link.
bool MakeAdapters(const QString &root, const QStringList &adapters)
{
    // Each field is split on '|'. A number that does not parse becomes 0 through toUInt, and the
    // first adapter that cannot be made stops the loop.
    for (const QString &a : adapters) {
        if (!MakeAdapter(root, a.section('|', 0, 0).toUInt(), a.section('|', 1, 1),
                         a.section('|', 2, 2)))
            return false;
    }
    return true;
}

// The bus numbers are out of order, and 10 sorts before 3 as text. Two buses share one name, i2c-8
// has no name file, and "i2c-x" and "power" are not i2c-N entries and must be skipped.
const QStringList Bench{"i2c-0=SMBus I801 adapter at efa0\n",
                        "i2c-10=MCP2221 usb-i2c bridge\n",
                        "i2c-3=MCP2221 usb-i2c bridge\n",
                        "i2c-7=CP2112 SMBus Bridge on hidraw0\n",
                        "i2c-8",
                        "i2c-x=not a bus\n",
                        "power=not a bus\n"};

} // namespace

// Finding an i2c-dev bus the way i2c-tools does, telling the PC's own SMBus controllers from
// adapters meant for the bench, and asking an adapter what it can do.
class TestI2cBusList : public QObject
{
    Q_OBJECT

private slots:
    void listsBusesByNumber()
    {
        QTemporaryDir root;
        QVERIFY(MakeTree(root.path(), Bench, "name"));
        QStringList seen;
        // I2cPaths takes the sysfs root first and the device directory second; each bus's node is
        // that directory plus "/i2c-N".
        for (const I2cBusInfo &bus : ListI2cBuses({root.path().toStdString(), "/dev"})) {
            seen << QString("%1|%2|%3")
                        .arg(bus.number)
                        .arg(QString::fromStdString(bus.adapterName),
                             QString::fromStdString(bus.device));
        }
        // Sorted by number, not by name. The trailing newline is stripped from each name, and
        // i2c-8 is still listed with an empty name.
        QCOMPARE(seen, (QStringList{"0|SMBus I801 adapter at efa0|/dev/i2c-0",
                                    "3|MCP2221 usb-i2c bridge|/dev/i2c-3",
                                    "7|CP2112 SMBus Bridge on hidraw0|/dev/i2c-7", "8||/dev/i2c-8",
                                    "10|MCP2221 usb-i2c bridge|/dev/i2c-10"}));
    }

    // A sysfs directory that does not exist yields an empty list, not an error.
    void noSysfsTreeIsNoBuses() { QVERIFY(ListI2cBuses({"/nonexistent/i2c-dev", "/dev"}).empty()); }

    // Each row tries one way of naming a bus. A number maps straight to /dev/i2c-N, a path passes
    // through, and any other text must match one adapter's name exactly and uniquely.
    void resolve_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("device"); // empty when an error is expected
        QTest::addColumn<int>("number");     // -1: none known
        QTest::addColumn<QStringList>("errorNeedles");

        QTest::newRow("number") << "7"
                                << "/dev/i2c-7" << 7 << QStringList{};
        QTest::newRow("number zero") << "0"
                                     << "/dev/i2c-0" << 0 << QStringList{};
        // A number is taken without checking that the bus is present, so the node need not be
        // listed in sysfs.
        QTest::newRow("number of a bus not present is still that node")
            << "12"
            << "/dev/i2c-12" << 12 << QStringList{};
        QTest::newRow("adapter name, exactly") << "CP2112 SMBus Bridge on hidraw0"
                                               << "/dev/i2c-7" << 7 << QStringList{};
        QTest::newRow("device path") << "/dev/i2c-3"
                                     << "/dev/i2c-3" << 3 << QStringList{};
        // A path not of the form i2c-N is kept as typed, and no bus number can be read from it.
        QTest::newRow("device path of a udev link") << "/dev/tuner-i2c"
                                                    << "/dev/tuner-i2c" << -1 << QStringList{};
        // When two buses share the name, the error lists their numbers in numeric order and asks
        // for a bus number instead.
        QTest::newRow("name shared by two buses")
            << "MCP2221 usb-i2c bridge"
            << "" << -1 << QStringList{"«MCP2221 usb-i2c bridge»", "3, 10", "укажите номер шины"};
        // There is no prefix match; the error points the user to the program's list command.
        QTest::newRow("name must match whole")
            << "CP2112"
            << "" << -1 << QStringList{"«CP2112»", "tuner-cli list"};
        QTest::newRow("name must match case") << "cp2112 smbus bridge on hidraw0"
                                              << "" << -1 << QStringList{"не найден"};
        // i2cget's way of writing a bus number; a leading 0 alone stays decimal.
        QTest::newRow("hexadecimal number") << "0x7"
                                            << "/dev/i2c-7" << 7 << QStringList{};
        QTest::newRow("hexadecimal number, upper case") << "0X0A"
                                                        << "/dev/i2c-10" << 10 << QStringList{};
        // Here "010" is ten, not octal eight; only an 0x or 0X prefix changes the base.
        QTest::newRow("leading zero is decimal") << "010"
                                                 << "/dev/i2c-10" << 10 << QStringList{};
        // With no hex digits after the prefix, the text is treated as a name, which then is not
        // found.
        QTest::newRow("0x and no digits is a name") << "0x"
                                                    << "" << -1 << QStringList{"«0x»", "не найден"};
        // 0x100000 and 1048576 are the same value, so the range check applies whichever way the
        // number was parsed.
        QTest::newRow("hexadecimal beyond the kernel's range")
            << "0x100000"
            << "" << -1 << QStringList{"«0x100000»"};
        QTest::newRow("number beyond the kernel's range") << "1048576"
                                                          << "" << -1 << QStringList{"«1048576»"};
        QTest::newRow("nothing typed") << ""
                                       << "" << -1 << QStringList{"не указана"};
        // An adapter's name is cut like a device name, so that the message stays narrower
        // than the screen.
        QTest::newRow("very long name")
            << QString(1500, 'a') + QString(1500, 'b') << "" << -1
            << QStringList{"«" + QString(29, 'a') + "…" + QString(30, 'b') + "» не найден"};
    }

    void resolve()
    {
        QFETCH(QString, typed);
        QFETCH(QString, device);
        QFETCH(int, number);
        QFETCH(QStringList, errorNeedles);

        QTemporaryDir root;
        QVERIFY(MakeTree(root.path(), Bench, "name"));
        const I2cBusChoice choice =
            ResolveI2cBus(typed.toStdString(), {root.path().toStdString(), "/dev"});
        const QString error = QString::fromStdString(choice.error);
        QCOMPARE(QString::fromStdString(choice.device), device);
        // The bus number is optional: -1 in the table stands for none being known, as with a udev
        // link.
        QCOMPARE(choice.number ? int(*choice.number) : -1, number);
        // An error is expected exactly when there are needles, and every needle must appear in the
        // message.
        QCOMPARE(error.isEmpty(), errorNeedles.isEmpty());
        for (const QString &needle : errorNeedles)
            QVERIFY2(error.contains(needle), qPrintable(needle + "\n" + error));
    }

    // With no sysfs tree at all, a name cannot be looked up, and the message suggests loading the
    // i2c-dev module.
    void nameWithoutAnyBusSaysToLoadI2cDev()
    {
        const I2cBusChoice choice =
            ResolveI2cBus("CP2112 SMBus Bridge on hidraw0", {"/nonexistent/i2c-dev", "/dev"});
        const QString error = QString::fromStdString(choice.error);
        QVERIFY2(error.contains("sudo modprobe i2c-dev"), qPrintable(error));
        QVERIFY(choice.device.empty());
    }

    // Each row pairs an adapter name with whether it belongs to the PC's own chipset controllers.
    void pcSmbusController_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("controller");

        // The chipset drivers' names, as they print them.
        QTest::newRow("i801, I/O base") << "SMBus I801 adapter at efa0" << true;
        QTest::newRow("i801, PCI name") << "SMBus I801 adapter at 0000:00:1f.4" << true;
        QTest::newRow("i801 IDF") << "SMBus I801 IDF adapter at f040" << true;
        QTest::newRow("piix4 port") << "SMBus PIIX4 adapter port 0 at 0b00" << true;
        QTest::newRow("piix4") << "SMBus PIIX4 adapter at 0b00" << true;
        QTest::newRow("amd756 on nForce") << "SMBus nVidia nForce adapter at 5000" << true;
        QTest::newRow("amd8111") << "SMBus2 AMD8111 adapter at 4000" << true;
        QTest::newRow("nforce2") << "SMBus nForce2 adapter at 4d00" << true;
        QTest::newRow("sis630") << "SMBus SIS630 adapter at 8000" << true;
        // This driver puts the vendor before "SMBus", so a match on a fixed leading "SMBus " alone
        // would miss it.
        QTest::newRow("sis96x, its own word order") << "SiS96x SMBus adapter at 0x0c00" << true;
        QTest::newRow("viapro") << "SMBus Via Pro adapter at 0400" << true;
        QTest::newRow("ali1563") << "SMBus ALi 1563 Adapter @ e800" << true;
        QTest::newRow("ali15x3") << "SMBus ALI15X3 adapter at e800" << true;

        // The word "SMBus" in a name does not decide the outcome: this USB bridge and the stub
        // driver both carry it and are not controllers.
        QTest::newRow("CP2112 says SMBus, is a USB bridge")
            << "CP2112 SMBus Bridge on hidraw0" << false;
        QTest::newRow("MCP2221") << "MCP2221 usb-i2c bridge" << false;
        QTest::newRow("FT260") << "FT260 usb-i2c bridge on hidraw1" << false;
        QTest::newRow("i2c-tiny-usb") << "i2c-tiny-usb at bus 001 device 005" << false;
        QTest::newRow("i2c-stub holds nothing else") << "SMBus stub driver" << false;
        QTest::newRow("Raspberry Pi") << "bcm2835 (i2c@7e804000)" << false;
        QTest::newRow("no name") << "" << false;
    }

    void pcSmbusController()
    {
        QFETCH(QString, name);
        QFETCH(bool, controller);
        QCOMPARE(IsPcSmbusController(name.toStdString()), controller);
    }

    // Any mask with I2C_FUNC_I2C gives PlainI2c, whatever SMBus bits come with it. Without it,
    // SmbusOnly needs both the I2C-block write and the receive byte, and a mask lacking either is
    // Unusable.
    void probeTransfer_data()
    {
        QTest::addColumn<qulonglong>("functionality");
        QTest::addColumn<int>("transfer");

        QTest::newRow("i2c-tiny-usb: plain I2C")
            << qulonglong{I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL} << int(I2cTransfer::PlainI2c);
        QTest::newRow("CP2112: plain I2C, though it lacks quick writes")
            << qulonglong{I2C_FUNC_I2C | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_I2C_BLOCK}
            << int(I2cTransfer::PlainI2c);
        QTest::newRow("i801: I2C-block write and receive byte")
            << qulonglong{I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BLOCK_DATA |
                          I2C_FUNC_SMBUS_WRITE_I2C_BLOCK}
            << int(I2cTransfer::SmbusOnly);
        QTest::newRow("piix4: no I2C-block write")
            << qulonglong{I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE | I2C_FUNC_SMBUS_BYTE_DATA |
                          I2C_FUNC_SMBUS_WORD_DATA | I2C_FUNC_SMBUS_BLOCK_DATA}
            << int(I2cTransfer::Unusable);
        // I2C_FUNC_SMBUS_WRITE_BYTE lacks the read half of I2C_FUNC_SMBUS_BYTE, so no status can
        // be received.
        QTest::newRow("block write without receive byte")
            << qulonglong{I2C_FUNC_SMBUS_WRITE_I2C_BLOCK | I2C_FUNC_SMBUS_WRITE_BYTE}
            << int(I2cTransfer::Unusable);
        QTest::newRow("nothing at all") << qulonglong{0} << int(I2cTransfer::Unusable);
    }

    void probeTransfer()
    {
        QFETCH(qulonglong, functionality);
        QFETCH(int, transfer);

        // The scripted system records each call as a line in calls and answers I2C_FUNCS from
        // functionality.
        ScriptedI2cSystem system;
        system.functionality = functionality;
        const I2cProbe probe = ProbeI2cTransfer(system, "/dev/i2c-4");
        QCOMPARE(int(probe.transfer), transfer);
        QCOMPARE(probe.error, 0);
        // The probe opens, asks once and closes, so it leaves no descriptor behind.
        QCOMPARE(system.calls, (std::vector<std::string>{"open /dev/i2c-4", "I2C_FUNCS", "close"}));
    }

    void probeOfABusThatWillNotOpen()
    {
        ScriptedI2cSystem system;
        // openErrors maps a path to the errno values its next opens fail with, one per attempt.
        system.openErrors["/dev/i2c-4"] = {EACCES};
        const I2cProbe probe = ProbeI2cTransfer(system, "/dev/i2c-4");
        QCOMPARE(probe.error, EACCES);
        QCOMPARE(int(probe.transfer), int(I2cTransfer::Unusable));
        // A failed open makes no ioctl and no close call, and the errno is handed back in
        // probe.error.
        QCOMPARE(system.calls, std::vector<std::string>{"open /dev/i2c-4"});
    }

    void probeClosesWhenTheQueryFails()
    {
        ScriptedI2cSystem system;
        // functionalityErrors fails the I2C_FUNCS query, here with the ioctl errno a non-I2C
        // device such as /dev/null gives.
        system.functionalityErrors = {ENOTTY};
        const I2cProbe probe = ProbeI2cTransfer(system, "/dev/null");
        QCOMPARE(probe.error, ENOTTY);
        // The descriptor is still closed on the error path.
        QCOMPARE(system.openDescriptors, 0);
    }

    // Only a trailing instance number that changes on replug becomes '*'. Names without one, a
    // chipset address such as "efa0", and "hidraw" without digits stay as they are.
    void adapterNamePattern_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");

        QTest::newRow("CP2112: the hidraw number") << "CP2112 SMBus Bridge on hidraw12"
                                                   << "CP2112 SMBus Bridge on hidraw*";
        QTest::newRow("i2c-tiny-usb: the USB device number, not the bus")
            << "i2c-tiny-usb at bus 001 device 005"
            << "i2c-tiny-usb at bus 001 device *";
        QTest::newRow("MCP2221: nothing counts") << "MCP2221 usb-i2c bridge"
                                                 << "MCP2221 usb-i2c bridge";
        QTest::newRow("a PC's SMBus: its address stays") << "SMBus I801 adapter at efa0"
                                                         << "SMBus I801 adapter at efa0";
        QTest::newRow("hidraw with no number") << "on hidraw"
                                               << "on hidraw";
    }
    void adapterNamePattern()
    {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QCOMPARE(QString::fromStdString(AdapterNamePattern(name.toStdString())), pattern);
    }

    // The model is the parent's last path component, with a HID instance replaced by '*' like the
    // name's, while a USB interface keeps its port. Without a device link or a name there is no
    // identity.
    void adapterIdentity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("identity"); // "name|parent under devices/|model"; "" none

        QTest::newRow("CP2112 on USB port 1-2")
            << "CP2112 SMBus Bridge on hidraw0" << Port12
            << "CP2112 SMBus Bridge on hidraw*|pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/"
               "0003:10C4:EA90.*|0003:10C4:EA90.*";
        QTest::newRow("CP2112 made by uhid")
            << "CP2112 SMBus Bridge on hidraw1" << Uhid
            << "CP2112 SMBus Bridge on hidraw*|virtual/misc/uhid/0003:10C4:EA90.*|"
               "0003:10C4:EA90.*";
        QTest::newRow("i2c-tiny-usb: the USB interface")
            << "i2c-tiny-usb at bus 001 device 005" << TinyUsb
            << "i2c-tiny-usb at bus 001 device *|pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0|1-2:1.0";
        QTest::newRow("no device link: none") << "MCP2221 usb-i2c bridge"
                                              << ""
                                              << "";
        QTest::newRow("no name: none") << "" << Port12 << "";
    }
    void adapterIdentity()
    {
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, identity);

        QTemporaryDir dir;
        // The kernel's own paths are canonical; a temporary folder may sit behind a link.
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(MakeAdapter(root, 4, name, parent));
        const auto seen = ReadAdapterIdentity(4, {root.toStdString(), "/dev"});
        QString text;
        if (seen) {
            // Stripping the root and "/devices/" leaves the parent relative, so the rows can spell
            // it without the temporary path.
            text = QString::fromStdString(seen->name) + "|" +
                   QString::fromStdString(seen->parent).remove(root + "/devices/") + "|" +
                   QString::fromStdString(seen->model);
        }
        QCOMPARE(text, identity);
    }

    // The adapter was i2c-1 (the first entry of "before") and is pulled out; "now" is what is
    // plugged in when it is looked for again.
    void replugFoundByIdentity_data()
    {
        // Each row compares the identity read before the adapter was pulled with the adapters
        // present afterwards.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("now");
        QTest::addColumn<int>("found"); // bus number; -1: none

        const QString cp0 = "CP2112 SMBus Bridge on hidraw0";
        const QString cp1 = "CP2112 SMBus Bridge on hidraw1";
        const QString cp2 = "CP2112 SMBus Bridge on hidraw2";
        // The name pattern and the parent with its instance starred both match, so bus 4 is found
        // even though the number and hidraw changed.
        QTest::newRow("back on the same port with another number and hidraw")
            << QStringList{"1|" + cp0 + "|" + Port12} << QStringList{"4|" + cp1 + "|" + Port12Again}
            << 4;
        // The bus number alone does not decide: the adapter now on bus 1 has another name, and the
        // match is bus 2.
        QTest::newRow("its old number now another adapter's")
            << QStringList{"1|" + cp0 + "|" + Port12}
            << QStringList{"1|SMBus stub driver|", "2|" + cp1 + "|" + Port12Again} << 2;
        QTest::newRow("made by uhid again")
            << QStringList{"1|" + cp0 + "|" + Uhid}
            << QStringList{"0|SMBus stub driver|", "3|" + cp1 + "|" + Uhid} << 3;
        // Of two adapters with the same name, the one whose parent matches the old port wins.
        QTest::newRow("of two CP2112s, the one on its port")
            << QStringList{"1|" + cp0 + "|" + Port12, "2|" + cp1 + "|" + Port13}
            << QStringList{"2|" + cp1 + "|" + Port13, "5|" + cp2 + "|" + Port12Again} << 5;
        // The parent differs, but only one present adapter has the same name and model, so it is
        // taken.
        QTest::newRow("moved to another port, the only CP2112")
            << QStringList{"1|" + cp0 + "|" + Port12} << QStringList{"3|" + cp1 + "|" + Port13}
            << 3;
        // Two candidates with the same name and model elsewhere make the choice ambiguous, and
        // none is returned.
        QTest::newRow("moved, but two CP2112s elsewhere: neither")
            << QStringList{"1|" + cp0 + "|" + Port12}
            << QStringList{"2|" + cp1 + "|" + Port13, "3|" + cp2 + "|" + Uhid} << -1;
        // The same port with a different name pattern is not a match.
        QTest::newRow("another model on the same port: no")
            << QStringList{"1|" + cp0 + "|" + Port12}
            << QStringList{"1|i2c-tiny-usb at bus 001 device 007|" + TinyUsb} << -1;
        QTest::newRow("not back yet")
            << QStringList{"1|" + cp0 + "|" + Port12} << QStringList{"0|SMBus stub driver|"} << -1;
    }
    void replugFoundByIdentity()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, now);
        QFETCH(int, found);

        QTemporaryDir dir;
        const QString root = dir.path();
        const I2cPaths paths{root.toStdString(), "/dev"};
        QVERIFY(MakeAdapters(root, before));
        // The identity is read while the old tree still exists; FindAdapter must then work from
        // the copy alone.
        const auto identity = ReadAdapterIdentity(1, paths);
        QVERIFY(identity);
        // The tree is wiped and made again empty, so "now" holds only the adapters listed there.
        QVERIFY(QDir(root).removeRecursively() && QDir().mkpath(root));
        QVERIFY(MakeAdapters(root, now));

        const auto bus = FindAdapter(*identity, paths);
        // The node of a found bus must agree with its number.
        QCOMPARE(bus ? int(bus->number) : -1, found);
        if (bus)
            QCOMPARE(QString::fromStdString(bus->device), QString("/dev/i2c-%1").arg(found));
    }

    // The first field of base-addr, before the tab or newline, is decimal: 888 is 0x378, 956 is
    // 0x3bc and 632 is 0x278. parport2 has no file and so no address, and "default" is not a
    // parportN entry.
    void parallelPorts()
    {
        QTemporaryDir root;
        QVERIFY(MakeTree(
            root.path(),
            {"parport1=888\t0", "parport0=956\t0", "parport10=632\n", "parport2", "default=888"},
            "base-addr"));
        QStringList seen;
        for (const ParallelPortInfo &port : ListParallelPorts(root.path().toStdString(), "/dev")) {
            seen << QString("%1|%2|%3")
                        .arg(port.number)
                        .arg(QString::fromStdString(port.device),
                             port.baseAddress ? QString::number(*port.baseAddress, 16) : "-");
        }
        // Sorted by number, with 10 last; the address is shown in hex, or "-" when unknown.
        QCOMPARE(seen, (QStringList{"0|/dev/parport0|3bc", "1|/dev/parport1|378",
                                    "2|/dev/parport2|-", "10|/dev/parport10|278"}));
    }
};

// No GUI is needed, so the test runs on a core application.
QTEST_GUILESS_MAIN(TestI2cBusList)
#include "tst_i2c_bus_list.moc"

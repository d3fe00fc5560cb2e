// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_dev_master.h"
#include "tests/scripted_i2c_system.h"
#include "tests/sysfs_adapter_tree.h"

#include <QtTest>

#include <cerrno>

using namespace std::chrono_literals;

namespace {

// Functionality masks as the drivers report them.
constexpr unsigned long TinyUsbFunctions = I2C_FUNC_I2C | I2C_FUNC_SMBUS_EMUL;
// There is no I2C_FUNC_I2C here, but the I2C-block write and the receive byte are present, which
// gives SmbusOnly.
constexpr unsigned long I801Functions = I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                        I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                                        I2C_FUNC_SMBUS_BLOCK_DATA | I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
// This mask lacks the I2C-block write, so neither transfer is possible.
constexpr unsigned long Piix4Functions = I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                         I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                                         I2C_FUNC_SMBUS_BLOCK_DATA;

// A frame as the panel sends it: divider 0x0AC8, control byte 0x80, band byte 0x01.
const std::vector<std::uint8_t> Frame{0x0A, 0xC8, 0x80, 0x01};
// The 8-bit byte 0xC2 shifted right by one is the 7-bit address 0x61.
constexpr std::uint8_t Tuner = 0x61; // the chip's address byte 0xC2, as Linux writes it

// Starting from an index lets a test compare only the calls made after a mark.
QStringList ToList(const std::vector<std::string> &lines, std::size_t from = 0)
{
    QStringList list;
    for (std::size_t i = from; i < lines.size(); ++i)
        list << QString::fromStdString(lines[i]);
    return list;
}

// TakeFault is drained until it yields nothing, so each call consumes the faults told so far and a
// later call sees only new ones.
QStringList Faults(BusMaster &master)
{
    QStringList faults;
    while (const auto fault = master.TakeFault())
        faults << QString::fromStdString(*fault);
    return faults;
}

// The master reads time only through Function(), and tests move now by hand. The lambda captures
// this, so the TestClock must outlive any master built from it.
struct TestClock
{
    std::chrono::steady_clock::time_point now{1h};
    SteadyClock Function()
    {
        return [this] { return now; };
    }
};

} // namespace

// Needed for std::vector<std::uint8_t> to serve as a QTest data column.
Q_DECLARE_METATYPE(std::vector<std::uint8_t>)

// The i2c-dev bus master against a scripted kernel: the bytes each transaction hands the
// kernel, what each errno means, and how a lost adapter is told and found again.
class TestI2cDevMaster : public QObject
{
    Q_OBJECT

private slots:
    // This runs before every test function and data row, so each one gets a fresh sysfs tree and
    // earlier adapters do not leak into it.
    void init()
    {
        sysfs_.reset(new QTemporaryDir);
        QVERIFY(sysfs_->isValid());
        paths_ = {sysfs_->path().toStdString(), "/dev"};
    }

    void transactionsOnTheWire_data()
    {
        QTest::addColumn<qulonglong>("functionality");
        QTest::addColumn<bool>("reading");
        QTest::addColumn<std::vector<std::uint8_t>>("data");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("transfer");

        const int plain = int(I2cTransfer::PlainI2c);
        const int smbus = int(I2cTransfer::SmbusOnly);
        // A write is one I2C_RDWR message with flags 0 and all four bytes.
        QTest::newRow("plain I2C: the frame is one message of four bytes to 0x61")
            << qulonglong{TinyUsbFunctions} << false << Frame
            << QStringList{"I2C_RDWR addr=0x61 flags=0x0000 len=4 buf=0A C8 80 01"} << plain;
        // Flags 0x0001 is I2C_M_RD, the read flag: a one-byte read message.
        QTest::newRow("plain I2C: the status is one read message of one byte")
            << qulonglong{TinyUsbFunctions} << true << std::vector<std::uint8_t>{}
            << QStringList{"I2C_RDWR addr=0x61 flags=0x0001 len=1"} << plain;
        // I2C_SMBUS_WRITE = 0, I2C_SMBUS_READ = 1; sizes: QUICK 0, BYTE 1, I2C_BLOCK_DATA 8.
        QTest::newRow("SMBus only: the frame is an I2C-block write, command 0x0A")
            << qulonglong{I801Functions} << false << Frame
            << QStringList{"I2C_SLAVE 0x61",
                           "I2C_SMBUS read_write=0 command=0x0A size=8 block=03 C8 80 01"}
            << smbus;
        QTest::newRow("SMBus only: the status is a receive byte")
            << qulonglong{I801Functions} << true << std::vector<std::uint8_t>{}
            << QStringList{"I2C_SLAVE 0x61", "I2C_SMBUS read_write=1 command=0x00 size=1 "
                                             "data=given"}
            << smbus;
        // One byte is sent as the command of a send byte, not as a command with an empty block.
        QTest::newRow("SMBus only: a single byte is a send byte, not a block of none")
            << qulonglong{I801Functions} << false << std::vector<std::uint8_t>{0x8E}
            << QStringList{"I2C_SLAVE 0x61", "I2C_SMBUS read_write=0 command=0x8E size=1 "
                                             "data=none"}
            << smbus;
        // A frame with no bytes is a quick write.
        QTest::newRow("SMBus only: no data is a quick write")
            << qulonglong{I801Functions} << false << std::vector<std::uint8_t>{}
            << QStringList{"I2C_SLAVE 0x61", "I2C_SMBUS read_write=0 command=0x00 size=0 "
                                             "data=none"}
            << smbus;
    }

    void transactionsOnTheWire()
    {
        QFETCH(qulonglong, functionality);
        QFETCH(bool, reading);
        QFETCH(std::vector<std::uint8_t>, data);
        QFETCH(QStringList, expected);
        QFETCH(int, transfer);

        ScriptedI2cSystem system;
        system.functionality = functionality;
        // Every read the scripted system serves returns 0x5A, which Read must pass back.
        system.answer = 0x5A;
        // The constructor opens the bus at once and asks for its functionality, which decides the
        // transfer.
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        QCOMPARE(ToList(system.calls), (QStringList{"open /dev/i2c-3", "I2C_FUNCS"}));
        QCOMPARE(int(master.transfer()), transfer);

        // The mark leaves out the calls made while opening.
        const std::size_t mark = system.calls.size();
        if (reading) {
            const auto result = master.Read(Tuner);
            QVERIFY(result.acknowledged);
            QCOMPARE(int{result.value}, 0x5A);
        } else {
            QVERIFY(master.Write(Tuner, data));
        }
        QCOMPARE(ToList(system.calls, mark), expected);
        // A successful transaction tells no fault.
        QCOMPARE(Faults(master), QStringList{});
    }

    // The address is set when it changes, not before every transaction.
    void smbusSetsTheAddressOnlyWhenItChanges()
    {
        // The master remembers the address set on the descriptor: I2C_SLAVE is sent before the
        // first transaction and when 0x61 gives way to 0x60.
        ScriptedI2cSystem system;
        system.functionality = I801Functions;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        const std::size_t mark = system.calls.size();
        master.Write(Tuner, Frame);
        master.Read(Tuner);
        master.Read(0x60);
        QCOMPARE(
            ToList(system.calls, mark),
            (QStringList{"I2C_SLAVE 0x61",
                         "I2C_SMBUS read_write=0 command=0x0A size=8 block=03 C8 80 01",
                         "I2C_SMBUS read_write=1 command=0x00 size=1 data=given", "I2C_SLAVE 0x60",
                         "I2C_SMBUS read_write=1 command=0x00 size=1 data=given"}));

        // A reopened bus is a new descriptor with no address set on it.
        system.transferErrors = {ESHUTDOWN};
        // ESHUTDOWN marks the bus lost and closes it; the next second lets it be opened again.
        QVERIFY(!master.Read(0x60).acknowledged);
        clock_.now += 1s;
        const std::size_t reopened = system.calls.size();
        QVERIFY(master.Read(0x60).acknowledged);
        // I2C_SLAVE 0x60 is sent again although 0x60 was the last address, so the remembered
        // address has to be dropped when the descriptor is closed.
        QCOMPARE(ToList(system.calls, reopened),
                 (QStringList{"open /dev/i2c-3", "I2C_FUNCS", "I2C_SLAVE 0x60",
                              "I2C_SMBUS read_write=1 command=0x00 size=1 data=given"}));
    }

    void smbusWritesItCannotSend_data()
    {
        QTest::addColumn<qulonglong>("functionality");
        QTest::addColumn<std::vector<std::uint8_t>>("data");
        QTest::addColumn<QString>("length");

        // The SMBus block maximum is 32 bytes, and a command plus 32 covers only 33. With no quick
        // write, an empty frame cannot be sent at all.
        QTest::newRow("34 bytes: more than a command and a 32-byte block")
            << qulonglong{I801Functions} << std::vector<std::uint8_t>(34, 0x00) << "байтов: 34";
        QTest::newRow("no data on an adapter without quick writes")
            << qulonglong{I2C_FUNC_SMBUS_READ_BYTE | I2C_FUNC_SMBUS_WRITE_I2C_BLOCK}
            << std::vector<std::uint8_t>{} << "байтов: 0";
    }

    void smbusWritesItCannotSend()
    {
        QFETCH(qulonglong, functionality);
        QFETCH(std::vector<std::uint8_t>, data);
        QFETCH(QString, length);

        ScriptedI2cSystem system;
        system.functionality = functionality;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        const std::size_t mark = system.calls.size();
        // Both writes are refused before any call reaches the kernel, and the two refusals give
        // one fault.
        QVERIFY(!master.Write(Tuner, data));
        QVERIFY(!master.Write(Tuner, data));
        QCOMPARE(ToList(system.calls, mark), QStringList{}); // nothing half-sent
        const QStringList faults = Faults(master);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults[0].contains(length) && faults[0].contains("/dev/i2c-3"),
                 qPrintable(faults[0]));
        // A refusal does not close the bus, so a frame that fits goes out afterwards.
        QVERIFY(master.Write(Tuner, Frame)); // the frame still goes out
    }

    void adapterThatCanDoNeither()
    {
        // The name in sysfs lets the fault show the adapter next to its node.
        writeName(0, "SMBus PIIX4 adapter port 0 at 0b00");
        ScriptedI2cSystem system;
        system.functionality = Piix4Functions;
        I2cDevMaster master("0", system, clock_.Function(), paths_);
        // The probe at construction finds no usable transfer and closes the descriptor again.
        QVERIFY(!master.IsOpen());
        QCOMPARE(system.openDescriptors, 0);
        const QStringList faults = Faults(master);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults[0].contains("/dev/i2c-0 (SMBus PIIX4 adapter port 0 at 0b00)") &&
                     faults[0].contains("не подходит"),
                 qPrintable(faults[0]));

        const std::size_t mark = system.calls.size();
        QVERIFY(!master.Write(Tuner, Frame));
        // On a closed bus a read reports 0xFF and no acknowledgement, and nothing is asked of the
        // kernel.
        QCOMPARE(master.Read(Tuner).value, std::uint8_t{0xFF});
        QCOMPARE(ToList(system.calls, mark), QStringList{});
        // After a second one retry is made and ends the same way, and since the reason has not
        // changed, nothing is told.
        clock_.now += 1s;
        QVERIFY(!master.Write(Tuner, Frame)); // tried again, told no more
        QCOMPARE(ToList(system.calls, mark),
                 (QStringList{"open /dev/i2c-0", "I2C_FUNCS", "close"}));
        QCOMPARE(Faults(master), QStringList{});
    }

    // The outcome depends on the errno, and also on the adapter's name: EIO means no answer from
    // one bridge but a lost link from another. The transfer matters too, since ENODEV is no answer
    // on SMBus, and a vanished node or sysfs entry makes any error a loss.
    void errnoOfATransaction_data()
    {
        QTest::addColumn<qulonglong>("functionality");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("adapter");
        QTest::addColumn<QString>("vanished"); // a path Exists() no longer finds
        QTest::addColumn<QString>("meaning");  // "no answer", "lost" or "refused"

        const qulonglong plain = TinyUsbFunctions;
        const qulonglong smbus = I801Functions;
        const QString cp2112 = "CP2112 SMBus Bridge on hidraw0";
        const QString ft260 = "FT260 usb-i2c bridge";
        const QString tinyUsb = "i2c-tiny-usb at bus 001 device 005";
        const QString node = "/dev/i2c-3";
        const QString entry = "sysfs/i2c-3";
        // The lambda keeps the six columns in order for every row.
        const auto row = [](const char *title, qulonglong functionality, int error,
                            const char *name, const QString &adapter, const QString &vanished,
                            const char *meaning) {
            QTest::newRow(title) << functionality << error << QString(name) << adapter << vanished
                                 << QString(meaning);
        };

        row("ENXIO: address not acknowledged (MCP2221)", plain, ENXIO, "ENXIO",
            "MCP2221 usb-i2c bridge", "", "no answer");
        row("EREMOTEIO: not acknowledged (designware)", plain, EREMOTEIO, "EREMOTEIO",
            "Synopsys DesignWare I2C adapter", "", "no answer");
        row("EIO: not acknowledged (FT260)", plain, EIO, "EIO", ft260, "", "no answer");
        row("ETIMEDOUT: not acknowledged (CP2112)", plain, ETIMEDOUT, "ETIMEDOUT", cp2112, "",
            "no answer");
        row("EAGAIN: arbitration lost", plain, EAGAIN, "EAGAIN", cp2112, "", "no answer");
        // An empty adapter means no name file is written, so no name-based case applies.
        row("ENXIO on an SMBus controller", smbus, ENXIO, "ENXIO", "", "", "no answer");
        row("ENXIO from i2c-tiny-usb", plain, ENXIO, "ENXIO", tinyUsb, "", "no answer");
        row("EIO from i2c-tiny-usb is its USB link", plain, EIO, "EIO", tinyUsb, "", "lost");
        row("EIO with the device node gone", plain, EIO, "EIO", ft260, node, "lost");
        row("ETIMEDOUT with the sysfs entry gone", plain, ETIMEDOUT, "ETIMEDOUT", cp2112, entry,
            "lost");
        row("ENXIO on SMBus with the node gone", smbus, ENXIO, "ENXIO", "", node, "lost");
        row("ENODEV", plain, ENODEV, "ENODEV", cp2112, "", "lost");
        row("ESHUTDOWN", plain, ESHUTDOWN, "ESHUTDOWN", cp2112, "", "lost");
        row("EPROTO", plain, EPROTO, "EPROTO", cp2112, "", "lost");
        row("EPIPE", plain, EPIPE, "EPIPE", cp2112, "", "lost");
        row("EILSEQ", plain, EILSEQ, "EILSEQ", cp2112, "", "lost");
        row("ETIME", plain, ETIME, "ETIME", cp2112, "", "lost");
        row("EBADF", plain, EBADF, "EBADF", cp2112, "", "lost");
        // i2c-stub's answer at an address it does not serve.
        row("ENODEV on SMBus: nobody at the address", smbus, ENODEV, "ENODEV", "SMBus stub driver",
            "", "no answer");
        row("ENODEV on SMBus with the node gone", smbus, ENODEV, "ENODEV", "", node, "lost");
        row("EOPNOTSUPP: the adapter will not do it", plain, EOPNOTSUPP, "EOPNOTSUPP", ft260, "",
            "refused");
        row("EINVAL", plain, EINVAL, "EINVAL", cp2112, "", "refused");
        row("EOPNOTSUPP on SMBus", smbus, EOPNOTSUPP, "EOPNOTSUPP", "", "", "refused");
    }

    // A container may pass /dev/i2c-N through without /sys: a bus whose sysfs entry was never
    // there is not taken for lost when nobody answers.
    void sysfsEntryThatWasNeverThere()
    {
        ScriptedI2cSystem system;
        // missing holds paths the scripted system reports as absent; this entry is absent before
        // the master is built.
        system.missing.insert(paths_.sysfsRoot + "/i2c-3");
        I2cDevMaster master("/dev/i2c-3", system, clock_.Function(), paths_);
        QVERIFY(master.IsOpen());
        system.transferErrors = {ENXIO};
        QVERIFY(!master.Read(Tuner).acknowledged);
        QVERIFY(master.IsOpen());
        QCOMPARE(Faults(master), QStringList{});
    }

    void errnoOfATransaction()
    {
        QFETCH(qulonglong, functionality);
        QFETCH(int, error);
        QFETCH(QString, errorName);
        QFETCH(QString, adapter);
        QFETCH(QString, vanished);
        QFETCH(QString, meaning);

        if (!adapter.isEmpty())
            writeName(3, adapter);
        ScriptedI2cSystem system;
        system.functionality = functionality;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        QVERIFY(master.IsOpen());
        // Here "sysfs/i2c-3".mid(5) is "/i2c-3", so the sysfs root is joined with its own
        // separator; other paths are used as they are.
        std::string gone = vanished.toStdString();
        if (vanished.startsWith("sysfs/"))
            gone = paths_.sysfsRoot + vanished.mid(5).toStdString();
        if (!gone.empty())
            system.missing.insert(gone);

        // Round 0 shows how the first occurrence is handled, and round 1 shows what repeats do
        // without the clock moving.
        for (int round = 0; round < 2; ++round) {
            // Both transactions meet the same errno, read and write alike.
            system.transferErrors = {error, error};
            const std::size_t mark = system.calls.size();
            const bool written = master.Write(Tuner, Frame);
            const auto read = master.Read(Tuner);
            QVERIFY(!written);
            QVERIFY(!read.acknowledged);
            QCOMPARE(int{read.value}, 0xFF);
            const QStringList calls = ToList(system.calls, mark);
            const QStringList faults = Faults(master);

            if (meaning == "no answer") {
                QVERIFY(master.IsOpen());
                QVERIFY2(!calls.contains("close"), qPrintable(calls.join('\n')));
                QCOMPARE(faults, QStringList{});
            } else if (meaning == "refused") {
                QVERIFY(master.IsOpen());
                // A refusal is told on the first round only and leaves the bus open.
                QCOMPARE(faults.size(), round == 0 ? 1 : 0); // told once, not per poll
                if (round == 0) {
                    QVERIFY2(faults[0].contains(errorName) && faults[0].contains("/dev/i2c-3") &&
                                 faults[0].contains("0x61"),
                             qPrintable(faults[0]));
                }
            } else {
                QVERIFY(!master.IsOpen());
                QCOMPARE(system.openDescriptors, 0);
                if (round == 0) {
                    // Lost on the write: closed, and the read did not reach the kernel.
                    QCOMPARE(calls.size(), functionality == I801Functions ? 3 : 2);
                    QCOMPARE(calls.last(), "close");
                    QCOMPARE(faults.size(), 1);
                    QVERIFY2(faults[0].contains(errorName) && faults[0].contains("/dev/i2c-3") &&
                                 faults[0].contains("потеряна"),
                             qPrintable(faults[0]));
                } else {
                    // Within a second of the loss, both transactions fail without a call.
                    QCOMPARE(calls, QStringList{}); // away: no call within the second
                    QCOMPARE(faults, QStringList{});
                }
            }
        }
    }

    void addressHeldByAKernelDriver()
    {
        ScriptedI2cSystem system;
        system.functionality = I801Functions;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        // Both address sets fail with EBUSY, the errno I2C_SLAVE gives when a kernel driver holds
        // the address.
        system.slaveErrors = {EBUSY, EBUSY};
        QVERIFY(!master.Write(Tuner, Frame));
        QVERIFY(!master.Read(Tuner).acknowledged);
        const QStringList faults = Faults(master);
        QCOMPARE(faults.size(), 1);
        // The hint names the driver link for bus 3 at address 0x61, written as four hex digits:
        // "3-0061".
        QVERIFY2(faults[0].contains("0x61") && faults[0].contains("EBUSY") &&
                     faults[0].contains("/sys/bus/i2c/devices/3-0061/driver"),
                 qPrintable(faults[0]));
        // A held address does not close the bus, and a failed set is not remembered, so the next
        // write sets it again.
        QVERIFY(master.IsOpen());
        // Freed (the user unbound the driver): the next transaction goes out.
        QVERIFY(master.Write(Tuner, Frame));
    }

    // -f as i2c-tools mean it: the address a driver holds is taken with I2C_SLAVE_FORCE, once
    // per descriptor, and nothing is said.
    void forceTakesAnAddressHeldByAKernelDriver()
    {
        ScriptedI2cSystem system;
        system.functionality = I801Functions;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        // With force on, EBUSY from I2C_SLAVE is followed by I2C_SLAVE_FORCE, and the read after
        // it sets no address again.
        master.SetForce(true);
        system.slaveErrors = {EBUSY};
        system.calls.clear();
        QVERIFY(master.Write(Tuner, Frame));
        QVERIFY(master.Read(Tuner).acknowledged);
        QCOMPARE(ToList(system.calls),
                 (QStringList{"I2C_SLAVE 0x61", "I2C_SLAVE_FORCE 0x61",
                              "I2C_SMBUS read_write=0 command=0x0A size=8 block=03 C8 80 01",
                              "I2C_SMBUS read_write=1 command=0x00 size=1 data=given"}));
        QCOMPARE(Faults(master), QStringList{});
        // A forced take leaves LastError at 0.
        QCOMPARE(master.LastError(), 0);
    }

    // The errno of the last transaction, for a log that tells a stuck bus from a missing chip.
    void lastErrorIsTheLastTransactions_data()
    {
        QTest::addColumn<qulonglong>("functionality");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("lastError");
        QTest::newRow("plain I2C, address not acknowledged")
            << qulonglong(TinyUsbFunctions) << ENXIO << ENXIO;
        QTest::newRow("plain I2C, CP2112's timeout")
            << qulonglong(TinyUsbFunctions) << ETIMEDOUT << ETIMEDOUT;
        QTest::newRow("plain I2C, answered") << qulonglong(TinyUsbFunctions) << 0 << 0;
        QTest::newRow("SMBus, address not acknowledged")
            << qulonglong(I801Functions) << ENXIO << ENXIO;
        QTest::newRow("plain I2C, adapter gone")
            << qulonglong(TinyUsbFunctions) << ENODEV << ENODEV;
    }
    void lastErrorIsTheLastTransactions()
    {
        QFETCH(qulonglong, functionality);
        QFETCH(int, error);
        QFETCH(int, lastError);
        ScriptedI2cSystem system;
        system.functionality = functionality;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        system.transferErrors = {error};
        // One queued errno fails the read, or 0 lets it succeed, and LastError takes that errno.
        QCOMPARE(master.Read(Tuner).acknowledged, error == 0);
        QCOMPARE(master.LastError(), lastError);
        // While a lost bus waits to be looked for again, its transactions keep the loss's code.
        if (error == ENODEV) {
            QVERIFY(!master.Write(Tuner, Frame));
            QCOMPARE(master.LastError(), ENODEV);
            return;
        }
        // The queue is now empty, so the write succeeds and resets LastError to 0.
        QVERIFY(master.Write(Tuner, Frame));
        QCOMPARE(master.LastError(), 0);
    }

    void unopenableBus_data()
    {
        QTest::addColumn<int>("openError");
        QTest::addColumn<int>("functionalityError");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("needles");

        // Each row gives the errno of the open or of the query, and the needles the single fault
        // must hold.
        QTest::newRow("no such bus")
            << ENOENT << 0 << ""
            << QStringList{"ENOENT", "sudo modprobe i2c-dev", "tuner-cli list"};
        // With the node's group set to i2c, the advice is to join that group and log in again.
        QTest::newRow("no access, Debian's group i2c")
            << EACCES << 0 << "i2c"
            << QStringList{"EACCES", "группе i2c", "sudo usermod -aG i2c $USER",
                           "войдите в систему заново"};
        QTest::newRow("no access, another group")
            << EACCES << 0 << "plugdev"
            << QStringList{"группе plugdev", "sudo usermod -aG plugdev $USER",
                           "войдите в систему заново"};
        // When the node's group is root there is no group to join, so the message says to install
        // i2c-tools and join i2c.
        QTest::newRow("not permitted, node of root's: no group to join")
            << EPERM << 0 << "root"
            << QStringList{"EPERM", "sudo apt install i2c-tools", "sudo usermod -aG i2c $USER",
                           "войдите в систему заново"};
        QTest::newRow("node without an adapter")
            << ENODEV << 0 << "" << QStringList{"ENODEV", "tuner-cli list"};
        QTest::newRow("directory") << EISDIR << 0 << "" << QStringList{"EISDIR", "/dev/i2c-N"};
        // The open succeeds but I2C_FUNCS fails with ENOTTY, so the node is not an i2c-dev bus.
        QTest::newRow("not an i2c-dev node")
            << 0 << ENOTTY << "" << QStringList{"I2C_FUNCS: ENOTTY", "не является шиной I2C"};
    }

    void unopenableBus()
    {
        QFETCH(int, openError);
        QFETCH(int, functionalityError);
        QFETCH(QString, group);
        QFETCH(QStringList, needles);

        ScriptedI2cSystem system;
        if (openError)
            system.openErrors["/dev/i2c-3"] = std::deque<int>(5, openError);
        if (functionalityError)
            system.functionalityErrors = std::deque<int>(5, functionalityError);
        if (!group.isEmpty())
            system.groups["/dev/i2c-3"] = group.toStdString();

        I2cDevMaster master("3", system, clock_.Function(), paths_);
        QVERIFY(!master.IsOpen());
        QCOMPARE(system.openDescriptors, 0);
        const QStringList faults = Faults(master);
        QCOMPARE(faults.size(), 1);
        QVERIFY2(faults[0].contains("/dev/i2c-3"), qPrintable(faults[0]));
        for (const QString &needle : needles)
            QVERIFY2(faults[0].contains(needle), qPrintable(needle + "\n" + faults[0]));

        // Ten polls a second for two seconds: the same failure is not told again.
        for (int i = 0; i < 20; ++i) {
            clock_.now += 100ms;
            QVERIFY(!master.Write(Tuner, Frame));
            QVERIFY(!master.Read(Tuner).acknowledged);
        }
        QCOMPARE(Faults(master), QStringList{});
    }

    // The attempt at construction and the first retry meet ENOENT, the next two EACCES. Only the
    // first attempt and the first EACCES are told.
    void failedOpenIsToldAgainOnlyWhenTheReasonChanges()
    {
        ScriptedI2cSystem system;
        system.openErrors["/dev/i2c-3"] = {ENOENT, ENOENT, EACCES, EACCES};
        system.groups["/dev/i2c-3"] = "i2c";
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        QCOMPARE(Faults(master).size(), 1); // ENOENT

        // One entry per retry a second apart: the second, ENOENT again, is silent, the third
        // brings EACCES, and the fourth repeats it silently.
        const QStringList expected[] = {{}, {"EACCES"}, {}, {}};
        for (const QStringList &news : expected) {
            clock_.now += 1s;
            master.Read(Tuner);
            const QStringList faults = Faults(master);
            QCOMPARE(faults.size(), news.size());
            if (!news.isEmpty())
                QVERIFY2(faults[0].contains(news[0]), qPrintable(faults[0]));
        }
        // The queue is then empty, so the fifth attempt succeeds with no fault.
        QVERIFY(master.IsOpen()); // the fifth attempt opened it, silently
    }

    // The adapter is pulled out mid-run and plugged in again.
    void lostBusIsToldOnceAndComesBack()
    {
        writeName(3, "CP2112 SMBus Bridge on hidraw0");
        ScriptedI2cSystem system;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        QVERIFY(master.Write(Tuner, Frame));

        clock_.now += 100ms;
        // ENODEV on the read marks the bus lost: the descriptor is closed and the loss told once.
        system.transferErrors = {ENODEV};
        QVERIFY(!master.Read(Tuner).acknowledged);
        QCOMPARE(Faults(master).size(), 1);
        QCOMPARE(system.openDescriptors, 0);

        // Polls within the second after the loss: answered at once, nothing asked of the kernel.
        std::size_t mark = system.calls.size();
        for (int i = 0; i < 9; ++i) {
            clock_.now += 100ms;
            QVERIFY(!master.Write(Tuner, Frame));
            QCOMPARE(master.Read(Tuner).value, std::uint8_t{0xFF});
        }
        QCOMPARE(ToList(system.calls, mark), QStringList{});

        // A second after the loss: one attempt, the node is not back yet; quiet about it.
        system.openErrors["/dev/i2c-3"] = {ENOENT};
        // This is 100 ms × 10 after the loss, and exactly one second is enough for a retry.
        clock_.now += 100ms;
        QVERIFY(!master.Read(Tuner).acknowledged);
        QCOMPARE(ToList(system.calls, mark), QStringList{"open /dev/i2c-3"});

        // Not again within a second of that attempt.
        mark = system.calls.size();
        // The retry interval counts from the last attempt: 999 ms is too soon, and the next
        // millisecond makes a full second.
        clock_.now += 999ms;
        QVERIFY(!master.Read(Tuner).acknowledged);
        QCOMPARE(ToList(system.calls, mark), QStringList{});

        // Back: opened, asked, and the transaction that found it goes out.
        clock_.now += 1ms;
        QVERIFY(master.Read(Tuner).acknowledged);
        QCOMPARE(
            ToList(system.calls, mark),
            (QStringList{"open /dev/i2c-3", "I2C_FUNCS", "I2C_RDWR addr=0x61 flags=0x0001 len=1"}));
        QCOMPARE(Faults(master), QStringList{});
        // The name is read again when the bus reopens.
        QCOMPARE(QString::fromStdString(master.adapterName()), "CP2112 SMBus Bridge on hidraw0");
    }

    // A flaky cable: the bus opens, fails before it ever answers, opens again. That is still
    // the one loss; only after it has answered is the next loss news.
    void busThatComesAndGoesIsOneFault()
    {
        ScriptedI2cSystem system;
        I2cDevMaster master("3", system, clock_.Function(), paths_);
        // Each transaction takes the next queued errno, and 0 lets one succeed.
        system.transferErrors = {EPROTO, ENODEV, 0, ESHUTDOWN};
        QVERIFY(!master.Write(Tuner, Frame));
        QCOMPARE(Faults(master).size(), 1);

        clock_.now += 1s;
        QVERIFY(!master.Write(Tuner, Frame)); // reopened, lost at once
        // The reopened bus is lost before it ever answered, so this is still the first loss and
        // nothing is told.
        QCOMPARE(Faults(master), QStringList{});

        clock_.now += 1s;
        QVERIFY(master.Write(Tuner, Frame)); // reopened and answering
        QVERIFY(!master.Write(Tuner, Frame));
        // It has answered once, so the loss after that is told again.
        QCOMPARE(Faults(master).size(), 1); // a new loss
        QCOMPARE(system.openDescriptors, 0);
    }

    // writeName makes no device link, so no identity can be read, and the typed text alone decides
    // what is reopened.
    void reopenedByWhatTheUserTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reopened");

        // The adapter was i2c-3 and comes back as i2c-5.
        QTest::newRow("a name follows the adapter to its new number") << "MCP2221 usb-i2c bridge"
                                                                      << "/dev/i2c-5";
        QTest::newRow("a number stays that number") << "3"
                                                    << "/dev/i2c-3";
        QTest::newRow("a path stays that path") << "/dev/i2c-3"
                                                << "/dev/i2c-3";
    }

    void reopenedByWhatTheUserTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, reopened);

        writeName(3, "MCP2221 usb-i2c bridge");
        ScriptedI2cSystem system;
        I2cDevMaster master(typed.toStdString(), system, clock_.Function(), paths_);
        QCOMPARE(QString::fromStdString(master.device()), "/dev/i2c-3");
        QCOMPARE(QString::fromStdString(master.adapterName()), "MCP2221 usb-i2c bridge");
        system.transferErrors = {ENODEV};
        QVERIFY(!master.Write(Tuner, Frame));
        // Renaming the sysfs entry makes the adapter appear as bus 5. /dev/i2c-3 failing once with
        // ENOENT keeps a number or path from reopening there.
        QVERIFY(QDir(sysfs_->path()).rename("i2c-3", "i2c-5"));
        system.openErrors["/dev/i2c-3"] = {ENOENT};

        const std::size_t mark = system.calls.size();
        clock_.now += 1s;
        master.Read(Tuner);
        // value(0) is empty when no call was made, so the comparison still fails cleanly.
        QCOMPARE(ToList(system.calls, mark).value(0), "open " + reopened);
        // device() reports the node now in use, which only moves when the bus was named.
        QCOMPARE(QString::fromStdString(master.device()), reopened);
    }

    // A CP2112 (here one made by uhid, as in the test guest) pulled out and plugged in again
    // comes back on another bus and hidraw number, while its old number goes to another
    // adapter. Sysfs shows the device it hangs off, so it is found again by name and device,
    // however the user named the bus.
    void replugFoundByIdentity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("by number") << "1";
        QTest::newRow("by name") << "CP2112 SMBus Bridge on hidraw0";
        QTest::newRow("by path") << "/dev/i2c-1";
    }
    void replugFoundByIdentity()
    {
        QFETCH(QString, typed);
        const QString root = sysfs_->path();
        // With a device link an identity is read, so number, name and path all follow the adapter,
        // unlike in reopenedByWhatTheUserTyped.
        QVERIFY(MakeAdapter(root, 1, "CP2112 SMBus Bridge on hidraw0",
                            "virtual/misc/uhid/0003:10C4:EA90.0001"));
        ScriptedI2cSystem system;
        I2cDevMaster master(typed.toStdString(), system, clock_.Function(), paths_);
        QCOMPARE(QString::fromStdString(master.device()), "/dev/i2c-1");
        system.transferErrors = {ENODEV};
        QVERIFY(!master.Write(Tuner, Frame));
        QCOMPARE(Faults(master).size(), 1);

        // Away, and its number taken by another adapter: that one is left alone.
        QVERIFY(RemoveAdapter(root, 1));
        QVERIFY(MakeAdapter(root, 1, "SMBus stub driver", ""));
        std::size_t mark = system.calls.size();
        clock_.now += 1s;
        QVERIFY(!master.Read(Tuner).acknowledged);
        // The adapter now on bus 1 has another identity, so it is not even opened.
        QCOMPARE(ToList(system.calls, mark), QStringList{});

        // Back as i2c-2 on hidraw1.
        QVERIFY(MakeAdapter(root, 2, "CP2112 SMBus Bridge on hidraw1",
                            "virtual/misc/uhid/0003:10C4:EA90.0002"));
        mark = system.calls.size();
        clock_.now += 1s;
        QVERIFY(master.Read(Tuner).acknowledged);
        QCOMPARE(
            ToList(system.calls, mark),
            (QStringList{"open /dev/i2c-2", "I2C_FUNCS", "I2C_RDWR addr=0x61 flags=0x0001 len=1"}));
        // Both the device and the name now come from bus 2.
        QCOMPARE(QString::fromStdString(master.device()), "/dev/i2c-2");
        QCOMPARE(QString::fromStdString(master.adapterName()), "CP2112 SMBus Bridge on hidraw1");
        QCOMPARE(Faults(master), QStringList{});

        // Lost again: the node that vanishes now is i2c-2's.
        QVERIFY(RemoveAdapter(root, 2));
        // The loss check looks at the current node, i2c-2, so ETIMEDOUT with it gone counts as a
        // loss.
        system.missing.insert("/dev/i2c-2");
        system.transferErrors = {ETIMEDOUT};
        QVERIFY(!master.Read(Tuner).acknowledged);
        QVERIFY(!master.IsOpen());
        QCOMPARE(Faults(master).size(), 1);
    }

private:
    // Writes only sysfs's i2c-N/name with a trailing newline, without a device link; a failure
    // fails the running test through QVERIFY.
    void writeName(unsigned number, const QString &name)
    {
        const QString dir = sysfs_->filePath(QString("i2c-%1").arg(number));
        QVERIFY(QDir().mkpath(dir));
        QFile file(dir + "/name");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8() + "\n");
    }

    // init replaces the tree before each test, and the old directory is deleted along with its
    // QTemporaryDir.
    std::unique_ptr<QTemporaryDir> sysfs_;
    I2cPaths paths_;
    // init does not reset the clock, so its time carries over from one test to the next.
    TestClock clock_;
};

QTEST_GUILESS_MAIN(TestI2cDevMaster)
#include "tst_i2c_dev_master.moc"

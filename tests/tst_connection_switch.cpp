// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/connection_fixture.h"
#include "tests/panel_test_main.h"
#include "window/connection_group.h"
#include "window/connection_settings.h"

#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

// Choosing a connection on the settings page: the switch between two ticks, a device that
// does not open, and the question before the PC's own SMBus controller is used.
namespace {
constexpr std::uint8_t StatusReadAddress = 0xC3; // the chip at 0xC2 (AS not connected), read

// The address byte of every transaction the selector saw. Entries without a byte are left
// out: the monitor keeps one after a read that nobody answered.
QList<int> Addresses(const SimulatedSelector &s)
{
    QList<int> out;
    for (const auto &t : s.monitor().transactions())
        if (!t.bytes.empty())
            out << int{t.bytes[0].value};
    return out;
}
} // namespace

class TestConnectionSwitch : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // The tick before the switch reads over the old bus, the tick after over the new one; the
    // switch itself puts nothing on either bus.
    void switchBetweenTicks()
    {
        ConnectionPanel p({Port0(), Cp2112()}, Port0().choice);
        p.sim.chip().SetPresent(false); // nothing answers on the old bus
        p.tick();
        QCOMPARE(Addresses(p.sim), QList<int>({StatusReadAddress}));
        QCOMPARE(p.get<QLineEdit>("Status_Edit")->text(), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
        QVERIFY(p.form->NoLink);

        QVERIFY(p.choose("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        QCOMPARE(p.requests.size(), std::size_t{1});
        QVERIFY(p.requests[0].kind == BackendRequest::Kind::I2c);
        QCOMPARE(p.requests[0].device, std::string("/dev/i2c-7"));
        QVERIFY(!p.requests[0].force);
        QVERIFY(p.questions.isEmpty()); // an adapter is used without asking
        QVERIFY(p.opened());
        QCOMPARE(Addresses(*p.opened()), QList<int>());
        QCOMPARE(Addresses(p.sim), QList<int>({StatusReadAddress}));
        QCOMPARE(p.current(), QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));

        p.tick();
        QCOMPARE(Addresses(p.sim), QList<int>({StatusReadAddress}));
        QCOMPARE(Addresses(*p.opened()), QList<int>({StatusReadAddress}));
        QVERIFY(!p.form->NoLink);
        QCOMPARE(p.get<QLineEdit>("Status_Edit")->text(), QString("    СК: НЕТ ЗАХВАТА ФАПЧ!"));

        // A frame sent from the main page goes the same way.
        QTest::mouseClick(p.get<QPushButton>("Send_Button"), Qt::LeftButton);
        QCOMPARE(Addresses(*p.opened()), QList<int>({StatusReadAddress, 0xC2}));
        QCOMPARE(Addresses(p.sim), QList<int>({StatusReadAddress}));
        QVERIFY(p.messages.empty());
    }

    // A device that cannot be opened: one message, the reason the backend gives, as at start;
    // the status shows no connection and the label says the device is unavailable.
    void deviceThatDoesNotOpen()
    {
        QTemporaryDir dev;
        QVERIFY(dev.isValid());
        const std::string node = dev.filePath("parport0").toStdString(); // no such file
        const FoundDevice port{{BackendRequest::Kind::ParallelPort, node}, 0x378, {}};
        ConnectionPanel p({port}, Model(), /*realOpen=*/true);
        p.tick();
        QVERIFY(!p.form->NoLink);

        const QString line = QString("LPT: %1 (378h)").arg(dev.filePath("parport0"));
        QVERIFY(p.choose(line));
        QCOMPARE(p.messages.size(), std::size_t{1});
        QVERIFY(p.messages[0].kind == MessageKind::Error);
        QVERIFY2(p.messages[0].text.contains(dev.filePath("parport0")),
                 qPrintable(p.messages[0].text));
        QCOMPARE(p.state(), "Недоступно: параллельный порт " + dev.filePath("parport0"));
        QCOMPARE(p.current(), line);

        p.tick();
        p.tick();
        p.tick();
        QCOMPARE(p.messages.size(), std::size_t{1});
        QVERIFY(p.form->NoLink);
        QCOMPARE(p.get<QLineEdit>("Status_Edit")->text(), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
    }

    // Choosing the line in use opens it afresh: an adapter plugged back in is taken up again.
    void lineInUseReopened()
    {
        ConnectionPanel p({Cp2112()}, Model());
        QVERIFY(p.choose("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        SimulatedSelector *first = p.opened();
        QVERIFY(first);
        QVERIFY(p.choose("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        QCOMPARE(p.requests.size(), std::size_t{2});
        QCOMPARE(p.requests[1].device, std::string("/dev/i2c-7"));
        p.tick();
        QCOMPARE(Addresses(*p.opened()), QList<int>({StatusReadAddress}));
    }

    // The PC's own SMBus controller carries other devices: the window asks first, opens it
    // with force when told yes, and goes back to the line in use when told no.
    void smbusController_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void smbusController()
    {
        QFETCH(bool, answer);
        ConnectionPanel p({I801(), Cp2112()}, Model());
        p.answer = answer;
        const QString line = "I2C: /dev/i2c-0 — SMBus I801 adapter at efa0";
        QVERIFY(p.choose(line));

        QCOMPARE(p.questions.size(), 1);
        for (const char *word : {"/dev/i2c-0", "SMBus", "SPD", "датчики", "Подключиться?"})
            QVERIFY2(p.questions[0].contains(QString::fromUtf8(word)), word);
        QVERIFY(p.messages.empty());

        if (answer) {
            QCOMPARE(p.requests.size(), std::size_t{1});
            QVERIFY(p.requests[0].kind == BackendRequest::Kind::I2c);
            QCOMPARE(p.requests[0].device, std::string("/dev/i2c-0"));
            QVERIFY(p.requests[0].force);
            QCOMPARE(p.current(), line);
            QCOMPARE(QSettings().value("connection/device").toString(), QString("/dev/i2c-0"));
            p.tick();
            QCOMPARE(Addresses(*p.opened()), QList<int>({StatusReadAddress}));
            QCOMPARE(Addresses(p.sim), QList<int>());
        } else {
            QVERIFY(p.requests.empty());
            QCOMPARE(p.current(), QString("Модель селектора"));
            QVERIFY(!p.opened());
            QVERIFY(QSettings().allKeys().isEmpty());
            p.tick();
            QCOMPARE(Addresses(p.sim), QList<int>({StatusReadAddress}));
        }
    }

    // An adapter may call itself anything: a 3,000-character name is cut in the middle in the
    // question, which stays narrower than the screen.
    void smbusQuestionWithVeryLongName()
    {
        const FoundDevice smbus{{BackendRequest::Kind::I2c, "/dev/i2c-0"},
                                std::nullopt,
                                "SMBus " + std::string(2994, 'x')};
        ConnectionPanel p({smbus}, Model());
        QVERIFY(p.choose("I2C: /dev/i2c-0 — SMBus " + QString(2994, 'x')));
        QCOMPARE(p.questions.size(), 1);
        const QString head = "I2C: /dev/i2c-0 — SMBus " + QString(5, 'x') + "…" + QString(30, 'x') +
                             " — собственный контроллер SMBus компьютера.";
        QVERIFY2(p.questions[0].startsWith(head), qPrintable(p.questions[0]));
        QVERIFY(!p.questions[0].contains(QString(31, 'x')));
    }

    // The group needs no panel: on a window of its own controls it lists, switches and says
    // what is in use, and tells whoever listens that the connection changed.
    void groupOnAnotherWindow()
    {
        QWidget window;
        auto *box = new QComboBox(&window);
        auto *label = new QLabel(&window);
        SimulatedSelector sim;
        LptBusMaster bus(sim, NoBusDelay);
        FakeDeviceList devices;
        devices.devices = {Cp2112()};
        std::vector<BackendRequest> requests;
        TConnection connection(bus, Model(), {}, [&requests](const BackendRequest &r) {
            requests.push_back(r);
            return OpenBackend(ConnectionPanel::Base()); // the simulated selector
        });
        ConnectionGroup group(connection, devices, box, label, &window);
        QSignalSpy changed(&group, &ConnectionGroup::connectionChanged);
        QCOMPARE(box->count(), 2);
        QCOMPARE(box->itemText(0), QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        QCOMPARE(box->currentText(), QString("Модель селектора"));
        QCOMPARE(label->text(), QString("Используется: модель селектора"));

        box->setCurrentIndex(0);
        emit box->activated(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(requests.size(), std::size_t{1});
        QCOMPARE(requests[0].device, std::string("/dev/i2c-7"));
        QVERIFY(connection.choice() == Cp2112().choice);
        QCOMPARE(box->currentText(), QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        QCOMPARE(QSettings().value("connection/device").toString(), QString("/dev/i2c-7"));

        devices.devices = {};
        group.Connection_TimerTimer();
        QCOMPARE(box->currentText(),
                 QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0 (отключен)"));
    }
};

PANEL_TEST_MAIN(TestConnectionSwitch)
#include "tst_connection_switch.moc"

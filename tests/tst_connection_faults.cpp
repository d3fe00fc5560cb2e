// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_dev_master.h"
#include "tests/connection_fixture.h"
#include "tests/panel_test_main.h"
#include "tests/scripted_i2c_system.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdlib>

// A device lost while in use: the "Подключение" line while it is away and once it is back, and
// the fault messages of a device that keeps dropping out.
namespace {
// The port's fault (tests/losable_port.h) as the panel shows it: followed by what it does next.
const QString Lost = QStringLiteral("Параллельный порт потерян. Панель продолжает работу.");

// The window on an i2c-dev adapter whose kernel the test scripts: while the adapter is there,
// every transaction is acknowledged and a read gives 0x5A.
struct I2cPanel : WindowFixture
{
    QTemporaryDir sysfs;
    ScriptedI2cSystem system;
    I2cDevMaster adapter{
        "/dev/i2c-3", system, clock.Function(), {sysfs.path().toStdString(), "/dev"}};
    FakeDeviceList devices;
    TForm1 form{std::make_unique<TConnection>(
                    adapter, ConnectionChoice{BackendRequest::Kind::I2c, "/dev/i2c-3"}),
                devices};

    I2cPanel() { Watch(form); }
};
} // namespace

class TestConnectionFaults : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    // The port pulled out: "Недоступно" from the transaction that lost it. Plugged in again:
    // "Используется" from the first transaction that reaches it, a tick or a frame sent.
    void lostPortComesBack_data()
    {
        QTest::addColumn<QString>("button"); // empty: the next tick
        QTest::newRow("next tick") << QString();
        QTest::newRow("frame sent") << "Send_Button";
    }
    void lostPortComesBack()
    {
        QFETCH(QString, button);
        ConnectionPanel p({Port0()}, Port0().choice);
        p.tick();
        QCOMPARE(p.state(), QString("Используется: /dev/parport0"));
        QVERIFY(!p.form->NoLink);

        p.port.PullOut();
        p.tick();
        QCOMPARE(p.state(), QString("Недоступно: /dev/parport0"));
        QCOMPARE(p.get<QLabel>("Connection_Label")->toolTip(),
                 QString("Недоступно: /dev/parport0"));
        QVERIFY(p.form->NoLink);
        p.tick();
        p.tick();
        QCOMPARE(p.state(), QString("Недоступно: /dev/parport0"));
        QCOMPARE(p.edit("Status_Edit"), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));

        p.port.PlugIn();
        if (button.isEmpty())
            p.tick();
        else
            p.click(qPrintable(button));
        QCOMPARE(p.state(), QString("Используется: /dev/parport0"));
        QCOMPARE(p.get<QLabel>("Connection_Label")->toolTip(),
                 QString("Используется: /dev/parport0"));
        QVERIFY(!p.form->NoLink);
        QCOMPARE(p.messages.size(), std::size_t{1});
        QCOMPARE(p.messages[0].text, Lost);
        QVERIFY(p.requests.empty()); // it came back by itself, nothing was opened anew
    }

    // The same through the i2c-dev master, which looks for a lost adapter once a second.
    void lostI2cAdapterComesBack()
    {
        I2cPanel p;
        p.tick();
        const auto state = [&p] { return p.text("Connection_Label"); };
        QCOMPARE(state(), QString("Используется: /dev/i2c-3"));
        QVERIFY(!p.form.NoLink);

        p.system.transferErrors = {ENODEV};           // pulled out during this tick's read
        p.system.openErrors["/dev/i2c-3"] = {ENOENT}; // not back at the first look, 1 s later
        p.tick();
        QCOMPARE(state(), QString("Недоступно: /dev/i2c-3"));
        QVERIFY(p.form.NoLink);
        QCOMPARE(p.messages.size(), std::size_t{1});
        QVERIFY2(p.messages[0].text.contains("потеряна"), qPrintable(p.messages[0].text));

        p.ticks(19); // the first look finds nothing, the second is 2 s after the loss
        QCOMPARE(state(), QString("Недоступно: /dev/i2c-3"));
        QVERIFY(p.form.NoLink);
        p.tick();
        QCOMPARE(state(), QString("Используется: /dev/i2c-3"));
        QVERIFY(!p.form.NoLink);
        QCOMPARE(p.text("SB_Label"), QString("01011010"));
        QCOMPARE(p.messages.size(), std::size_t{1});
    }

    // An adapter lost in one transaction and back for the next, again and again: while its
    // message is waiting, queued behind the tick or on the screen with the polling going on
    // in the dialog's own event loop, no second one joins it. Once it is closed, the next loss
    // is told again.
    void oneDialogPerFault_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("queued") << false;
        QTest::newRow("on the screen") << true;
    }
    void oneDialogPerFault()
    {
        QFETCH(bool, onScreen);
        ConnectionPanel p({Port0()}, Port0().choice);
        const auto losses = [&p](int n) {
            for (int i = 0; i < n; ++i) {
                p.port.PullOut();
                p.ticks(1);
                p.port.PlugIn();
                p.ticks(1);
            }
        };
        int open = 0; // dialogs on the screen now, one inside another's event loop
        int mostOpen = 0;
        SetMessageSink([&](MessageKind kind, const QString &text) {
            p.messages.push_back({kind, text});
            mostOpen = std::max(mostOpen, ++open);
            if (onScreen && p.messages.size() == 1) {
                for (int i = 0; i < 100; ++i) {
                    losses(1);
                    QCoreApplication::processEvents();
                }
            }
            --open;
        });

        losses(onScreen ? 1 : 100);
        QCoreApplication::processEvents();
        QCOMPARE(p.messages.size(), std::size_t{1});
        QCOMPARE(p.messages[0].text, Lost);
        QVERIFY(p.messages[0].kind == MessageKind::Error);
        QCOMPARE(mostOpen, 1);

        losses(1);
        QCoreApplication::processEvents();
        QCOMPARE(p.messages.size(), std::size_t{2});
        QCOMPARE(p.messages[1].text, Lost);
        QCOMPARE(p.state(), QString("Используется: /dev/parport0"));
    }

    // A different fault is no repeat: it gets its own message even while the first waits.
    void differentFaultIsToldToo()
    {
        ConnectionPanel p({Port0()}, Port0().choice);
        p.port.PullOut();
        p.ticks(1);
        p.port.PlugIn();
        p.ticks(1);
        p.port.lossText = "Параллельный порт потерян снова.";
        p.port.PullOut();
        p.ticks(1);
        QCoreApplication::processEvents();
        QCOMPARE(p.messages.size(), std::size_t{2});
        QCOMPARE(p.messages[0].text, Lost);
        QCOMPARE(p.messages[1].text,
                 QString("Параллельный порт потерян снова. Панель продолжает работу."));
    }

    // The libraries' texts are the window's Russian whatever the locale (window/panel_words.h):
    // a missing bus chosen in the C locale, with no language asked for, is said as before.
    void busFaultInRussianInTheCLocale()
    {
        setenv("LC_ALL", "C", 1);
        unsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
        const ConnectionChoice bus{BackendRequest::Kind::I2c, "/nonexistent/i2c-7"};
        ConnectionPanel p({}, bus, /*realOpen=*/true);
        QVERIFY(p.choose("I2C: /nonexistent/i2c-7 (отключен)"));
        QCOMPARE(p.messages.size(), std::size_t{1});
        QVERIFY2(p.messages[0].text.startsWith(
                     "Шина I2C /nonexistent/i2c-7 не найдена (ENOENT): такой шины нет, адаптер не "
                     "подключён или не загружен модуль i2c-dev. Загрузите модуль (sudo modprobe "
                     "i2c-dev) и проверьте номер шины. Список шин и адаптеров покажет команда "
                     "tuner-cli list."),
                 qPrintable(p.messages[0].text));
    }

    // A bus remembered or typed under a 3,000-character name, chosen again: the message names
    // it cut in the middle, so the dialog stays narrower than the screen.
    void veryLongBusNameIsCut()
    {
        const QString name = QString(1500, 'a') + QString(1500, 'b');
        const ConnectionChoice bus{BackendRequest::Kind::I2c, name.toStdString()};
        ConnectionPanel p({}, bus, /*realOpen=*/true);
        QVERIFY(p.choose("I2C: " + name + " (отключен)"));
        QCOMPARE(p.messages.size(), std::size_t{1});
        const QString &text = p.messages[0].text;
        QVERIFY2(text.contains("«" + QString(29, 'a') + "…" + QString(30, 'b') + "»"),
                 qPrintable(text));
        QVERIFY2(!text.contains(QString(31, 'a')), qPrintable(text));
    }
};

PANEL_TEST_MAIN(TestConnectionFaults)
#include "tst_connection_faults.moc"

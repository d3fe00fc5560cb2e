// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/connection_settings.h"
#include "tests/connection_fixture.h"
#include "tests/panel_test_main.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

// The connection is remembered for the next start, and only it; an option on the command
// line wins for its run.
namespace {
QString KindName(BackendRequest::Kind kind)
{
    switch (kind) {
    case BackendRequest::Kind::ParallelPort:
        return "port";
    case BackendRequest::Kind::I2c:
        return "i2c";
    case BackendRequest::Kind::Simulated:
        break;
    }
    return "simulated";
}
} // namespace

class TestConnectionSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir roots_;

    // An empty parport folder (no port at 0x378 listed, so the default is parport0) and one
    // I2C adapter, i2c-5, by name.
    DeviceRoots Roots()
    {
        DeviceRoots r;
        r.parportProc = roots_.filePath("proc").toStdString();
        r.dev = "/dev";
        r.i2c.sysfsRoot = roots_.filePath("sys").toStdString();
        r.i2c.devRoot = "/dev";
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(roots_.isValid());
        QVERIFY(QDir(roots_.path()).mkpath("proc"));
        QVERIFY(QDir(roots_.path()).mkpath("sys/i2c-5"));
        QFile name(roots_.filePath("sys/i2c-5/name"));
        QVERIFY(name.open(QIODevice::WriteOnly));
        name.write("CP2112 SMBus Bridge on hidraw0\n");
    }
    void init() { QSettings().clear(); }

    // The user's pick is written at once, as two keys and nothing else; the next start
    // begins on it, and every other control starts from its default.
    void choiceRememberedForTheNextStart()
    {
        {
            ConnectionPanel p({Port0(), Cp2112()}, Model());
            p.get<QRadioButton>("AS_RadioGroup_0")->setChecked(true);
            p.get<QLineEdit>("Divider_Edit")->setText("2345");
            p.get<QCheckBox>("AutoBS_CheckBox")->setChecked(false);
            QVERIFY(p.choose("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        }
        QSettings settings;
        QCOMPARE(settings.allKeys(), QStringList({"connection/device", "connection/kind"}));
        QCOMPARE(settings.value("connection/kind").toString(), QString("i2c"));
        QCOMPARE(settings.value("connection/device").toString(), QString("/dev/i2c-7"));

        const ConnectionChoice start = StartingChoice(PanelOptions{}, settings, Roots());
        QCOMPARE(KindName(start.kind), QString("i2c"));
        QCOMPARE(start.device, std::string("/dev/i2c-7"));

        ConnectionPanel next({Port0(), Cp2112()}, start);
        QCOMPARE(next.current(), QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        QVERIFY(next.get<QRadioButton>("AS_RadioGroup_1")->isChecked());
        QCOMPARE(next.get<QLineEdit>("Divider_Edit")->text(), QString("2000"));
        QVERIFY(next.get<QCheckBox>("AutoBS_CheckBox")->isChecked());
    }

    void startingChoice_data()
    {
        QTest::addColumn<QString>("remembered"); // kind and device, "" for nothing
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("device");
        QTest::newRow("nothing: the parallel port, as always") << "" << QStringList{} << "port"
                                                               << "/dev/parport0";
        QTest::newRow("remembered bus") << "i2c /dev/i2c-7" << QStringList{} << "i2c"
                                        << "/dev/i2c-7";
        QTest::newRow("remembered port") << "port /dev/parport1" << QStringList{} << "port"
                                         << "/dev/parport1";
        QTest::newRow("remembered model") << "simulate" << QStringList{} << "simulated"
                                          << "";
        QTest::newRow("--simulate wins")
            << "i2c /dev/i2c-7" << QStringList{"--simulate"} << "simulated"
            << "";
        QTest::newRow("--port wins")
            << "i2c /dev/i2c-7" << QStringList{"--port", "/dev/parport2"} << "port"
            << "/dev/parport2";
        QTest::newRow("--i2c by number wins") << "simulate" << QStringList{"--i2c", "3"} << "i2c"
                                              << "/dev/i2c-3";
        QTest::newRow("--i2c by adapter name")
            << "port /dev/parport1" << QStringList{"--i2c", "CP2112 SMBus Bridge on hidraw0"}
            << "i2c"
            << "/dev/i2c-5";
        QTest::newRow("--i2c naming no bus keeps the text")
            << "" << QStringList{"--i2c", "no such adapter"} << "i2c"
            << "no such adapter";
        QTest::newRow("damaged file: a port without its device")
            << "port" << QStringList{} << "port"
            << "/dev/parport0";
        QTest::newRow("damaged file: an unknown kind")
            << "modem /dev/ttyS0" << QStringList{} << "port"
            << "/dev/parport0";
    }
    void startingChoice()
    {
        QFETCH(QString, remembered);
        QFETCH(QStringList, arguments);
        QFETCH(QString, kind);
        QFETCH(QString, device);
        QSettings settings;
        if (!remembered.isEmpty()) {
            settings.setValue("connection/kind", remembered.section(' ', 0, 0));
            settings.setValue("connection/device", remembered.section(' ', 1));
        }
        PanelOptions options;
        for (int i = 0; i < arguments.size(); ++i) {
            if (arguments[i] == u"--simulate")
                options.simulate = true;
            else if (arguments[i] == u"--port")
                options.port = arguments[++i];
            else if (arguments[i] == u"--i2c")
                options.i2c = arguments[++i];
        }
        const ConnectionChoice start = StartingChoice(options, settings, Roots());
        QCOMPARE(KindName(start.kind), kind);
        QCOMPARE(QString::fromStdString(start.device), device);
    }

    // An option is this run's only: shown as the line in use, and the remembered choice is
    // still there for the next start without it.
    void optionShownAndNotRemembered()
    {
        QSettings settings;
        settings.setValue("connection/kind", "i2c");
        settings.setValue("connection/device", "/dev/i2c-7");
        PanelOptions options;
        options.simulate = true;
        ConnectionPanel p({Port0(), Cp2112()}, StartingChoice(options, settings, Roots()));
        QCOMPARE(p.current(), QString("Модель селектора"));
        p.tick();
        QCOMPARE(QSettings().value("connection/kind").toString(), QString("i2c"));
        QCOMPARE(QSettings().value("connection/device").toString(), QString("/dev/i2c-7"));
    }
};

PANEL_TEST_MAIN(TestConnectionSettings)
#include "tst_connection_settings.moc"

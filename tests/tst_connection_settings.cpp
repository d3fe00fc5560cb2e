// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/connection_fixture.h"
#include "tests/panel_test_main.h"
#include "window/command_line.h"
#include "window/connection_settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>

// The connection is remembered for the next start, and only it; an option on the command
// line wins for its run.
namespace {
// Gives each backend kind a readable name so that QCOMPARE can compare kinds as strings and print
// them when they differ.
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
    // Reached by Simulated, which breaks out of the switch, and by any value outside the three
    // cases.
    return "simulated";
}

// The panel's command line as main() takes it apart.
struct CommandLine
{
    explicit CommandLine(const QStringList &arguments)
    {
        // The program name comes first, as in main()'s argv; restLeftForQt expects it to stay
        // first among what is left for Qt.
        args.push_back("tuner-panel");
        for (const QString &a : arguments)
            args.push_back(a.toStdString());
        // Pointers are taken only once args is complete, since adding to args afterwards could
        // reallocate it and leave argv pointing into freed strings.
        for (std::string &a : args)
            argv.push_back(a.data());
        line = std::make_unique<PanelCommandLine>(int(argv.size()), argv.data());
    }
    // Declaration order matters: members are destroyed in reverse, so line goes before the argv
    // array and the strings it was built from.
    std::vector<std::string> args;
    std::vector<char *> argv;
    std::unique_ptr<PanelCommandLine> line;
};
} // namespace

// Each test function starts from empty settings through init(), while roots_ is one temporary tree
// built once in initTestCase and read by every StartingChoice call.
class TestConnectionSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir roots_;

    // An empty parport folder (no port at 0x378 listed, so the default is parport0) and one
    // I2C adapter, i2c-5, by name.
    DeviceRoots Roots()
    {
        DeviceRoots r;
        // The proc folder is left empty, so no port is listed and the default falls to
        // /dev/parport0.
        r.parportProc = roots_.filePath("proc").toStdString();
        r.dev = "/dev";
        // Only the sysfs side is temporary; device nodes are looked up under the real /dev, which
        // is why every expected device path begins with /dev.
        r.i2c.sysfsRoot = roots_.filePath("sys").toStdString();
        r.i2c.devRoot = "/dev";
        return r;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(roots_.isValid());
        QVERIFY(QDir(roots_.path()).mkpath("proc"));
        // mkpath creates sys and sys/i2c-5 in one call.
        QVERIFY(QDir(roots_.path()).mkpath("sys/i2c-5"));
        QFile name(roots_.filePath("sys/i2c-5/name"));
        QVERIFY(name.open(QIODevice::WriteOnly));
        // The name ends in a newline, as sysfs name files do, so lookup by adapter name must still
        // match "CP2112 SMBus Bridge on hidraw0" without it.
        name.write("CP2112 SMBus Bridge on hidraw0\n");
    }
    // Runs before every test function and data row, so a choice remembered by one case cannot
    // decide another's start.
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
        // p was destroyed when the inner scope closed, so these keys are what choose() wrote; the
        // radio, divider and checkbox changes left none.
        QSettings settings;
        QCOMPARE(settings.allKeys(), QStringList({"connection/device", "connection/kind"}));
        QCOMPARE(settings.value("connection/kind").toString(), QString("i2c"));
        QCOMPARE(settings.value("connection/device").toString(), QString("/dev/i2c-7"));

        // Empty options mean nothing on the command line, so the remembered pair alone decides.
        const ConnectionChoice start = StartingChoice(PanelOptions{}, settings, Roots());
        QCOMPARE(KindName(start.kind), QString("i2c"));
        QCOMPARE(start.device, std::string("/dev/i2c-7"));

        ConnectionPanel next({Port0(), Cp2112()}, start);
        QCOMPARE(next.current(), QString("I2C: /dev/i2c-7 — CP2112 SMBus Bridge on hidraw0"));
        // Group 1 is checked again, not the group 0 picked before, because that pick was not
        // remembered.
        QVERIFY(next.get<QRadioButton>("AS_RadioGroup_1")->isChecked());
        // 2000 is the divider's default, not the 2345 typed into the first panel.
        QCOMPARE(next.get<QLineEdit>("Divider_Edit")->text(), QString("2000"));
        QVERIFY(next.get<QCheckBox>("AutoBS_CheckBox")->isChecked());
    }

    void startingChoice_data()
    {
        // Kind and device are separated by one space; startingChoice splits the text at it.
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
        // Only a kind is stored here; section(' ', 1) of "simulate" is empty, and the simulated
        // choice carries no device.
        QTest::newRow("remembered model") << "simulate" << QStringList{} << "simulated"
                                          << "";
        QTest::newRow("--simulate wins")
            << "i2c /dev/i2c-7" << QStringList{"--simulate"} << "simulated"
            << "";
        QTest::newRow("--port wins")
            << "i2c /dev/i2c-7" << QStringList{"--port", "/dev/parport2"} << "port"
            << "/dev/parport2";
        // A bare number is expanded to its device node: 3 becomes /dev/i2c-3.
        QTest::newRow("--i2c by number wins") << "simulate" << QStringList{"--i2c", "3"} << "i2c"
                                              << "/dev/i2c-3";
        // The name is matched against the sysfs name files under Roots(), giving i2c-5.
        QTest::newRow("--i2c by adapter name")
            << "port /dev/parport1" << QStringList{"--i2c", "CP2112 SMBus Bridge on hidraw0"}
            << "i2c"
            << "/dev/i2c-5";
        // When no adapter has that name, the text itself becomes the device.
        QTest::newRow("--i2c naming no bus keeps the text")
            << "" << QStringList{"--i2c", "no such adapter"} << "i2c"
            << "no such adapter";
        // "port" alone stores an empty device, and the start falls back to the default port rather
        // than an empty path.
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
            // section(' ', 0, 0) is the text before the first space and section(' ', 1) everything
            // after it, so "i2c /dev/i2c-7" gives kind "i2c" and device "/dev/i2c-7".
            settings.setValue("connection/kind", remembered.section(' ', 0, 0));
            settings.setValue("connection/device", remembered.section(' ', 1));
        }
        const CommandLine given(arguments);
        // Every row must parse cleanly first; a usage error would make the options it returns
        // meaningless.
        QCOMPARE(QString::fromStdString(given.line->error()), QString());
        const ConnectionChoice start = StartingChoice(given.line->options(), settings, Roots());
        QCOMPARE(KindName(start.kind), kind);
        QCOMPARE(QString::fromStdString(start.device), device);
    }

    // The connection options follow tuner-cli's rules: several connections, or --force without
    // --i2c, are a usage error instead of one of them winning.
    void connectionOptionsUsageError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // The messages are compared word for word, so any change to their wording must be made
        // here as well.
        const QString several = "ключи --port, --i2c и --simulate исключают друг друга";
        const QString force = "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--simulate and --i2c") << QStringList{"--simulate", "--i2c", "3"} << several;
        QTest::newRow("--i2c and --port")
            << QStringList{"--i2c", "3", "--port", "/dev/parport2"} << several;
        // --force without --i2c is an error even though the remembered connection is a bus; the
        // check looks only at the command line.
        QTest::newRow("--force for the remembered bus") << QStringList{"--force"} << force;
        QTest::newRow("-f with the model") << QStringList{"--simulate", "-f"} << force;
    }
    void connectionOptionsUsageError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const CommandLine given(arguments);
        QCOMPARE(QString::fromStdString(given.line->error()), error);
    }

    // Qt's own options and the rest stay for the application object, in their order.
    void restLeftForQt()
    {
        // Qt's own options and their values are mixed with the panel's to prove that the split
        // keeps the order of the rest.
        const CommandLine given({"-platform", "offscreen", "--i2c", "3", "-f", "--trace", "bus.vcd",
                                 "-style", "windows"});
        QCOMPARE(QString::fromStdString(given.line->error()), QString());
        QStringList rest;
        for (int i = 0; i < given.line->argc(); ++i)
            rest << QString::fromLocal8Bit(given.line->argv()[i]);
        // The panel's options, their values included, are removed.
        QCOMPARE(rest, QStringList({"tuner-panel", "-platform", "offscreen", "-style", "windows"}));
        // The shortened argv stays null-terminated at argc, as a C argument vector must.
        QCOMPARE(given.line->argv()[given.line->argc()], nullptr);
        const BackendRequest &request = given.line->options().connection.request;
        QCOMPARE(KindName(request.kind), QString("i2c"));
        // The device is kept as typed; the expansion to /dev/i2c-3 happens later, in
        // StartingChoice.
        QCOMPARE(request.device, std::string("3"));
        QVERIFY(request.force);
        QCOMPARE(request.tracePath, std::string("bus.vcd"));
    }

    // --help and --version are answered before the window system starts.
    void helpOrVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("asks");
        QTest::newRow("-V") << QStringList{"-V"} << true;
        QTest::newRow("--version") << QStringList{"--simulate", "--version"} << true;
        QTest::newRow("-h") << QStringList{"-h"} << true;
        QTest::newRow("--help-all") << QStringList{"--help-all"} << true;
        // Only -V asks for the version; lowercase -v is not one of the panel's options.
        QTest::newRow("-v is not ours") << QStringList{"-v"} << false;
        // --help is taken as the value of --trace here, not as a request for help.
        QTest::newRow("--help as the trace file") << QStringList{"--trace", "--help"} << false;
        // After -- nothing more is read as an option.
        QTest::newRow("--help after --") << QStringList{"--", "--help"} << false;
    }
    void helpOrVersion()
    {
        QFETCH(QStringList, arguments);
        // QTEST compares the result with the "asks" column of the current row.
        QTEST(CommandLine(arguments).line->asksForHelpOrVersion(), "asks");
    }

    // An option is this run's only: shown as the line in use, and the remembered choice is
    // still there for the next start without it.
    void optionShownAndNotRemembered()
    {
        QSettings settings;
        settings.setValue("connection/kind", "i2c");
        settings.setValue("connection/device", "/dev/i2c-7");
        const CommandLine given({"--simulate"});
        ConnectionPanel p({Port0(), Cp2112()},
                          StartingChoice(given.line->options(), settings, Roots()));
        // The model's line is shown because --simulate decides this run.
        QCOMPARE(p.current(), QString("Модель селектора"));
        // One poll cycle runs, so the check below also covers anything written while ticking.
        p.tick();
        // A fresh QSettings reads what is stored, and the remembered I2C pair is unchanged.
        QCOMPARE(QSettings().value("connection/kind").toString(), QString("i2c"));
        QCOMPARE(QSettings().value("connection/device").toString(), QString("/dev/i2c-7"));
    }
};

PANEL_TEST_MAIN(TestConnectionSettings)
#include "tst_connection_settings.moc"

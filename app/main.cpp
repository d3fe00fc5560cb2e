// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/command_line.h"
#include "app/connection.h"
#include "app/connection_settings.h"
#include "app/main_window.h"
#include "app/quit_on_signal.h"
#include "backend/backend.h"
#include "backend/device_list.h"

#include <QByteArray>
#include <QSettings>

#include <cstdio>

namespace {
bool AsksForHelpOrVersion(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-v" ||
            arg == "--version" || arg == "-?")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[])
{
    CatchTerminationSignals(); // before anything slow
    // The remembered connection lives in ~/.config/tuner-panel/tuner-panel.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNER_PANEL_VERSION));
    if (AsksForHelpOrVersion(argc, argv)) {
        // Answered without touching the window system, so that they work with no display.
        QCoreApplication console(argc, argv);
        ParseCommandLine(console);
        return 0;
    }
    TApplication app(argc, argv); // takes Qt's own options (-platform ...) off the line
    QuitOnTerminationSignals();
    const PanelOptions options = ParseCommandLine(app);

    BackendRequest base;
    base.tracePath = options.trace.toStdString();
    const ConnectionChoice choice = StartingChoice(options, QSettings());
    // --force only ever applies to the bus named on the same command line: a remembered
    // SMBus controller is refused at start, and the settings page asks again.
    const bool force =
        options.force && choice.kind == BackendRequest::Kind::I2c && !options.i2c.isEmpty();
    auto connection = std::make_unique<TConnection>(choice, force, base);
    std::fprintf(stderr, "tuner-panel: подключение: %s\n", connection->description().c_str());

    SystemDeviceList devices;
    TForm1 Form1(std::move(connection), devices);
    Form1.show();
    return app.exec();
}

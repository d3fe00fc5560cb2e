// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/command_line.h"
#include "app/connection.h"
#include "app/connection_settings.h"
#include "app/main_window.h"
#include "app/panel_words.h"
#include "app/quit_on_signal.h"
#include "backend/backend.h"
#include "backend/device_list.h"

#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    CatchTerminationSignals(); // before anything slow
    // The libraries' texts (faults, device descriptions, the connection options' errors and
    // help) in Russian, whatever the locale: before the command line is read.
    UsePanelWords();
    // The remembered connection lives in ~/.config/tuner-panel/tuner-panel.conf.
    QCoreApplication::setOrganizationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationName(QStringLiteral("tuner-panel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNER_PANEL_VERSION));
    // The connection options first, by tuner-cli's rules; like --help and --version, a usage
    // error in them is answered without touching the window system, so with no display too.
    PanelCommandLine line(argc, argv);
    if (!line.error().empty()) {
        std::fprintf(stderr, "tuner-panel: %s\nСправка: tuner-panel --help\n",
                     line.error().c_str());
        return 1;
    }
    if (line.asksForHelpOrVersion()) {
        QCoreApplication console(line.argc(), line.argv());
        ProcessCommandLine(console);
        return 0;
    }
    TApplication app(line.argc(), line.argv()); // takes Qt's own options (-platform ...) off
    QuitOnTerminationSignals();
    ProcessCommandLine(app);
    const PanelOptions &options = line.options();

    BackendRequest base;
    base.tracePath = options.connection.request.tracePath;
    base.simulatedFaults = options.connection.request.simulatedFaults;
    const ConnectionChoice choice = StartingChoice(options, QSettings());
    // --force comes only with --i2c, which wins over the remembered choice: it applies to the
    // bus named on the same command line only. A remembered SMBus controller is refused at
    // start, and the settings page asks again.
    const bool force = options.connection.request.force;
    auto connection = std::make_unique<TConnection>(choice, force, base);
    std::fprintf(stderr, "tuner-panel: подключение: %s\n", connection->description().c_str());

    SystemDeviceList devices;
    TForm1 Form1(std::move(connection), devices);
    Form1.show();
    return app.exec();
}

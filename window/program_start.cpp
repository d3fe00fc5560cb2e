// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/program_start.h"

#include "backend/backend.h"
#include "backend/device_list.h"
#include "window/application.h"
#include "window/command_line.h"
#include "window/connection.h"
#include "window/connection_settings.h"
#include "window/panel_words.h"
#include "window/quit_on_signal.h"

#include <QSettings>
#include <QWidget>

#include <cstdio>

int RunWindowProgram(int argc, char *argv[], const WindowProgram &program)
{
    CatchTerminationSignals(); // before anything slow
    // The libraries' texts (faults, device descriptions, the connection options' errors and
    // help) in Russian, whatever the locale: before the command line is read.
    UsePanelWords();
    // Each program remembers its own, in ~/.config/NAME/NAME.conf.
    QCoreApplication::setOrganizationName(program.name);
    QCoreApplication::setApplicationName(program.name);
    QCoreApplication::setApplicationVersion(program.version);
    const QByteArray name = program.name.toUtf8();
    // The connection options first, by tuner-cli's rules; like --help and --version, a usage
    // error in them is answered without touching the window system, so with no display too.
    PanelCommandLine line(argc, argv);
    if (!line.error().empty()) {
        std::fprintf(stderr, "%s: %s\nСправка: %s --help\n", name.constData(), line.error().c_str(),
                     name.constData());
        return 1;
    }
    if (line.asksForHelpOrVersion()) {
        QCoreApplication console(line.argc(), line.argv());
        ProcessCommandLine(console, program.description);
        return 0;
    }
    TApplication app(line.argc(), line.argv()); // takes Qt's own options (-platform ...) off
    QuitOnTerminationSignals();
    ProcessCommandLine(app, program.description);
    const PanelOptions &options = line.options();

    BackendRequest base;
    base.tracePath = options.connection.request.tracePath;
    base.simulatedFaults = options.connection.request.simulatedFaults;
    if (!base.simulatedFaults.repowerMs)
        base.simulatedFaults.repowerMs = program.simulatedRepowerMs;
    const ConnectionChoice choice = StartingChoice(options, QSettings());
    // --force comes only with --i2c, which wins over the remembered choice: it applies to the
    // bus named on the same command line only. A remembered SMBus controller is refused at
    // start, and the window's connection list asks again.
    auto connection = std::make_unique<TConnection>(choice, options.connection.request.force, base);
    std::fprintf(stderr, "%s: подключение: %s\n", name.constData(),
                 connection->description().c_str());

    SystemDeviceList devices;
    const std::unique_ptr<QWidget> window = program.makeWindow(std::move(connection), devices);
    return app.exec();
}

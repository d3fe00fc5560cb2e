// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-test: the operator's window of a production test station (docs/operator-window.md).
#include "app/application.h"
#include "app/command_line.h"
#include "app/connection.h"
#include "app/connection_settings.h"
#include "app/panel_words.h"
#include "app/quit_on_signal.h"
#include "backend/backend.h"
#include "backend/device_list.h"
#include "report/file_size_signal.h"
#include "station/station_window.h"

#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
    CatchTerminationSignals(); // before anything slow
    IgnoreFileSizeSignal();    // a write past ulimit -f fails with EFBIG and is said
    // The plan, the operator, the report folder and the connection are remembered in
    // ~/.config/tuner-test/tuner-test.conf, apart from the panel's.
    QCoreApplication::setOrganizationName(QStringLiteral("tuner-test"));
    QCoreApplication::setApplicationName(QStringLiteral("tuner-test"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNER_VERSION));
    UsePanelWords(); // the libraries' texts in Russian, the usage errors below too
    const QString about = QStringLiteral(
        "Проверка селекторов каналов ТВ на базе TDA6508(9) на производстве по плану проверки");
    // The panel's connection options, by the same rules (--simulate --sim-fault for training).
    PanelCommandLine line(argc, argv);
    if (!line.error().empty()) {
        std::fprintf(stderr, "tuner-test: %s\nСправка: tuner-test --help\n", line.error().c_str());
        return 1;
    }
    if (line.asksForHelpOrVersion()) {
        QCoreApplication console(line.argc(), line.argv());
        ProcessCommandLine(console, about);
        return 0;
    }
    TApplication app(line.argc(), line.argv());
    QuitOnTerminationSignals();
    ProcessCommandLine(app, about);
    const PanelOptions &options = line.options();

    BackendRequest base;
    base.tracePath = options.connection.request.tracePath;
    base.simulatedFaults = options.connection.request.simulatedFaults;
    // Training on the simulated selector: each unit scanned is a fresh one, powered up as the
    // fixture powers a real unit, once the bus has been idle between two units. Longer than the
    // example plans' pauses, shorter than taking a unit out and scanning the next.
    constexpr long long kTrainingRepowerMs = 2000;
    if (!base.simulatedFaults.repowerMs)
        base.simulatedFaults.repowerMs = kTrainingRepowerMs;
    const ConnectionChoice choice = StartingChoice(options, QSettings());
    auto connection = std::make_unique<TConnection>(choice, options.connection.request.force, base);
    std::fprintf(stderr, "tuner-test: подключение: %s\n", connection->description().c_str());

    SystemDeviceList devices;
    StationWindow window(std::move(connection), devices);
    // The station's screen is the operator's: the window fills it.
    window.showMaximized();
    return app.exec();
}

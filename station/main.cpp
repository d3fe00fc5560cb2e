// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-test: the operator's window of a production test station (docs/operator-window.md).
#include "report/file_size_signal.h"
#include "station/station_window.h"
#include "window/program_start.h"

int main(int argc, char *argv[])
{
    IgnoreFileSizeSignal(); // a write past ulimit -f fails with EFBIG and is said
    // The plan, the operator, the report folder and the connection are remembered in
    // ~/.config/tuner-test/tuner-test.conf, apart from the panel's.
    WindowProgram program;
    program.name = QStringLiteral("tuner-test");
    program.version = QStringLiteral(TUNER_VERSION);
    program.description = QStringLiteral(
        "Проверка селекторов каналов ТВ на базе TDA6508(9) на производстве по плану проверки");
    // Training on the simulated selector: each unit scanned is a fresh one, powered up as the
    // fixture powers a real unit, once the bus has been idle between two units. Longer than the
    // example plans' pauses, shorter than taking a unit out and scanning the next.
    program.simulatedRepowerMs = 2000;
    program.makeWindow = [](std::unique_ptr<TConnection> connection, DeviceList &devices) {
        auto window = std::make_unique<StationWindow>(std::move(connection), devices);
        // The station's screen is the operator's: the window fills it.
        window->showMaximized();
        return std::unique_ptr<QWidget>(std::move(window));
    };
    return RunWindowProgram(argc, argv, program);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-panel: the control panel (docs/architecture.md).
#include "app/main_window.h"
#include "window/program_start.h"

int main(int argc, char *argv[])
{
    WindowProgram program;
    program.name = QStringLiteral("tuner-panel");
    program.version = QStringLiteral(TUNER_PANEL_VERSION);
    program.description =
        QStringLiteral("Панель управления селектором каналов ТВ на базе TDA6508(9)");
    program.makeWindow = [](std::unique_ptr<TConnection> connection, DeviceList &devices) {
        auto window = std::make_unique<TForm1>(std::move(connection), devices);
        window->show();
        return std::unique_ptr<QWidget>(std::move(window));
    };
    return RunWindowProgram(argc, argv, program);
}

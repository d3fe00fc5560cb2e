// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class DeviceList;
class QWidget;
class TConnection;

// What one window program brings to the start both share (RunWindowProgram).
struct WindowProgram
{
    QString name;        // "tuner-panel": its settings' folder and file, its messages' prefix
    QString version;     // for --version
    QString description; // the line under "Использование:" in --help
    // The simulated selector's power-up after this long idle, unless --sim-fault gives one:
    // tuner-test trains on a fresh unit after each scan. Empty: the simulation's own default.
    std::optional<long long> simulatedRepowerMs;
    // Builds the window on the starting connection, choosing among `devices` (which outlive
    // it), and shows it as the program wants it shown.
    std::function<std::unique_ptr<QWidget>(std::unique_ptr<TConnection> connection,
                                           DeviceList &devices)>
        makeWindow;
};

// The start both windows share, in this order: SIGINT and SIGTERM noted at once (before Qt's
// slow start), the libraries' texts in Russian, the program's name for its settings, the
// connection options off the command line (a usage error, --help and --version answered without
// a display), the application object, the starting connection (the command line's, else the
// remembered one, else the port at 0x378), said on standard error, then the window and the
// event loop. Returns the exit code for main.
int RunWindowProgram(int argc, char *argv[], const WindowProgram &program);

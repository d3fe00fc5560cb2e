// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/device_list.h"
#include "window/command_line.h"

#include <optional>

class QSettings;

// The connection a window remembers between runs: the one the user last chose in its list
// (keys connection/kind and connection/device, in each program's own settings).
// docs/decisions.md says why the panel remembers nothing else.

std::optional<ConnectionChoice> RememberedChoice(const QSettings &settings);
void RememberChoice(QSettings &settings, const ConnectionChoice &choice);

// What a window starts on: the command line's --simulate, --i2c or --port for this run (at
// most one is given: backend/backend_options.h), else the remembered choice, else the parallel
// port at 0x378 as always. Ports and buses come back as device nodes, as the device list names
// them, so that the connection list can show the one in use.
ConnectionChoice StartingChoice(const PanelOptions &options, const QSettings &settings,
                                const DeviceRoots &roots = {});

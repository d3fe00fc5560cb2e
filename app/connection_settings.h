// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/command_line.h"
#include "backend/device_list.h"

#include <optional>

class QSettings;

// The one thing the panel remembers between runs: the connection the user last chose on the
// settings page (keys connection/kind and connection/device). docs/decisions.md says why.

std::optional<ConnectionChoice> RememberedChoice(const QSettings &settings);
void RememberChoice(QSettings &settings, const ConnectionChoice &choice);

// What the panel starts on: the command line's --simulate, --i2c or --port for this run (at
// most one is given: backend/backend_options.h), else the remembered choice, else the parallel
// port at 0x378 as always. Ports and buses come back as device nodes, as the device list names
// them, so that the settings page can show the one in use.
ConnectionChoice StartingChoice(const PanelOptions &options, const QSettings &settings,
                                const DeviceRoots &roots = {});

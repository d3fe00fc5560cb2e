// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/device_list.h"

#include <QString>

#include <vector>

// The lines of the settings page's connection list, made from the devices found and the
// connection in use.
struct ConnectionEntry
{
    ConnectionChoice choice;
    QString text; // "LPT: /dev/parport0 (378h)", "Модель селектора"; absent: " (отключен)"
    bool present = true;  // false: the connection in use, whose device has gone
    bool pcSmbus = false; // the PC's own SMBus controller: ask before using it

    bool operator==(const ConnectionEntry &) const = default;
};

// Ports, then I2C buses, in the order found, then the simulated selector. The connection in
// use is always there: when its device is gone it stays, marked absent, under the text it had
// in `previous` (the list shown before), so the user still sees which adapter it was.
std::vector<ConnectionEntry> MakeConnectionEntries(const std::vector<FoundDevice> &found,
                                                   const ConnectionChoice &inUse,
                                                   const std::vector<ConnectionEntry> &previous);

// The entry's line as it reads while the device is present.
QString ConnectionText(const FoundDevice &device);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QCoreApplication;

// What the command line asks for. With no options the panel works on the real parallel
// port at 0x378, exactly as it always has.
struct PanelOptions
{
    bool simulate = false; // the simulated selector instead of a port
    QString port;          // /dev/parportN; empty: the one at 0x378
    QString i2c;           // an I2C bus: number, adapter name or /dev/i2c-N; empty: none
    bool force = false;    // an I2C bus even when it is the PC's own SMBus controller
    QString trace;         // VCD file to record the bus into; empty: none
};

// Handles --help and --version itself (printing and exiting).
PanelOptions ParseCommandLine(const QCoreApplication &app);

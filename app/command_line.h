#pragma once

#include <QString>

class QCoreApplication;

// What the command line asks for. With no options the panel works on the real parallel
// port at 0x378, exactly as it always has.
struct PanelOptions
{
    bool simulate = false; // the simulated selector instead of a port
    QString port;          // /dev/parportN; empty: the one at 0x378
    QString trace;         // VCD file to record the bus into; empty: none
};

// Handles --help and --version itself (printing and exiting).
PanelOptions ParseCommandLine(const QCoreApplication &app);

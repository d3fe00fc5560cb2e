// SPDX-License-Identifier: GPL-3.0-or-later
// Soak: the panel on the simulated selector, ticked as fast as it goes, must not grow.
//   tick_soak [TICKS]      (default 100000)
// Prints the resident size after a warm-up and at the end; exits 1 when it grew by more than
// 1 MiB. The bus runs with no pause, so 100,000 ticks (almost three hours of polling) take
// seconds; every tick is a real status read through the bus code and the simulated chip, with
// a write and a change of state every so often, as a user would cause.
#include "app/main_window.h"
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"
#include "window/application.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>

namespace {

long ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const long ticks = argc > 1 ? std::atol(argv[1]) : 100000;
    constexpr long WarmUp = 10000;
    constexpr long AllowedGrowthKiB = 1024;

    SimulatedSelector sim;
    LptBusMaster bus(sim, NoBusDelay);
    TForm1 form(bus);
    form.Timer1->setInterval(24 * 3600 * 1000);
    form.show();
    auto *set = form.findChild<QPushButton *>("Button1");

    long before = 0;
    for (long i = 0; i < ticks + WarmUp; ++i) {
        if (i == WarmUp)
            before = ResidentKiB();
        if (i % 1000 == 0)
            set->click(); // a write: the chip locks
        if (i % 1000 == 500)
            sim.chip().SetPresent(i % 2000 != 500); // no connection for a while, then back
        form.Timer1Timer();
        QApplication::processEvents();
    }
    const long after = ResidentKiB();
    std::printf("ticks %ld, resident %ld KiB after warm-up, %ld KiB at the end, growth %ld KiB "
                "(allowed %ld)\n",
                ticks, before, after, after - before, AllowedGrowthKiB);
    return after - before <= AllowedGrowthKiB ? 0 : 1;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// CPU cost of one polling tick of the window, beyond its bus delays: the bus runs with no
// pause against the simulated selector, and every tick is followed by the repaint it causes
// (the offscreen platform paints into memory as a screen would).
//   tick_bench [--benchmark_repetitions=N]
// Targets: a tick that changes nothing <= 100 us; one that flips locked/not locked <= 400 us.
#include "app/main_window.h"
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"
#include "window/application.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

struct Window
{
    SimulatedSelector sim;
    LptBusMaster bus{sim, NoBusDelay};
    TForm1 form{bus};

    Window()
    {
        form.Timer1->setInterval(24 * 3600 * 1000); // only the ticks the benchmark runs
        form.show();
        Tick();
    }
    void Tick()
    {
        form.Timer1Timer();
        QApplication::processEvents(); // the repaint that follows
    }
};

void BM_TickNoChange(benchmark::State &state)
{
    Window w;
    w.sim.chip().ForceStatus(0x42); // locked, ADC 2, every time
    w.Tick();
    for (auto _ : state)
        w.Tick();
}
BENCHMARK(BM_TickNoChange)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

void BM_TickLockedToNotLocked(benchmark::State &state)
{
    Window w;
    bool locked = false;
    for (auto _ : state) {
        // Every tick shows the other state: texts, colours, check box and picture change.
        locked = !locked;
        w.sim.chip().ForceStatus(locked ? 0x42 : 0x02);
        w.Tick();
    }
}
BENCHMARK(BM_TickLockedToNotLocked)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

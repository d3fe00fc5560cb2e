// SPDX-License-Identifier: GPL-3.0-or-later
// Timing of the bus on this machine: the pause between line changes (the chip's bus must not
// be clocked faster than 100 kHz, so one BusDelay must last at least 5 us), the two
// transactions as the program runs them, and the bus code's own cost per port access.
#include "bus/lpt_bus_master.h"
#include "sim/recording_port.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include <benchmark/benchmark.h>

namespace {

void BM_BusDelay(benchmark::State &state)
{
    for (auto _ : state)
        BusDelay();
}
BENCHMARK(BM_BusDelay)->Unit(benchmark::kMicrosecond);

void BM_ReadStatus(benchmark::State &state)
{
    SimulatedSelector sim;
    LptBusMaster bus(sim, BusDelay);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadStatus(bus, 0xC2));
}
BENCHMARK(BM_ReadStatus)->Unit(benchmark::kMillisecond);

void BM_WriteFrame(benchmark::State &state)
{
    SimulatedSelector sim;
    LptBusMaster bus(sim, BusDelay);
    for (auto _ : state)
        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
}
BENCHMARK(BM_WriteFrame)->Unit(benchmark::kMillisecond);

// With no pause: what the bus and the simulated port cost per register access.
void BM_PortAccessNoDelay(benchmark::State &state)
{
    SimulatedSelector sim;
    RecordingPort port(sim, false);
    LptBusMaster bus(port, NoBusDelay);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadStatus(bus, 0xC2));
        WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x80, 0x00);
    }
    state.counters["seconds_per_access"] =
        benchmark::Counter(static_cast<double>(port.accesses),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["accesses_per_iteration"] =
        static_cast<double>(port.accesses) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PortAccessNoDelay);

} // namespace

BENCHMARK_MAIN();

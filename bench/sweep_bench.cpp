// SPDX-License-Identifier: GPL-3.0-or-later
// What one sweep point costs beyond what it must: its bus transactions' delays, the settle
// time and the poll intervals it needed. Runs the real tuner-cli point (write, settle, poll)
// on the simulated selector with the real bus delay, and times the delays themselves as they
// run, so the figure is the point's own overhead whatever the machine's load.
//   sweep_bench [--benchmark_repetitions=N]
// Target: overhead_pct <= 2 (the point takes at most 2% longer than delays + settle + polls).
#include "bus/bus_delay.h"
#include "bus/lpt_bus_master.h"
#include "cli/interrupt.h"
#include "tuner/lock_wait.h"
#include "sim/simulated_selector.h"
#include "tuner/receiver.h"
#include "tuner/tune.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

Clock::duration delayTime{};

void TimedBusDelay()
{
    const auto start = Clock::now();
    BusDelay();
    delayTime += Clock::now() - start;
}

// Alternates between two receiver frequencies; settle and poll in ms from the arguments.
void BM_SweepPoint(benchmark::State &state)
{
    CatchInterrupts(); // also cuts the timer slack, as tuner-cli does
    SimulatedSelector sim;
    LptBusMaster bus(sim, TimedBusDelay);
    const std::int32_t a = static_cast<std::int32_t>(state.range(2));
    const std::int32_t b = static_cast<std::int32_t>(state.range(3));
    LockTiming timing;
    timing.settle = std::chrono::milliseconds(state.range(0));
    timing.poll = std::chrono::milliseconds(state.range(1));
    const ReceiverSettings settings;

    double pointSeconds = 0, neededSeconds = 0, reads = 0;
    int band = BandLow;
    bool flip = false;
    for (auto _ : state) {
        const TunePlan plan = PlanTune(flip ? a : b, settings, band);
        flip = !flip;
        band = plan.band;
        delayTime = {};
        const auto start = Clock::now();
        const LockResult r = TuneAndWait(bus, 0xC2, plan.frame, timing, SleepUntil);
        const auto took = Clock::now() - start;
        if (!r.locked)
            state.SkipWithError("the simulated chip did not lock");
        const auto needed = delayTime + timing.settle + (r.reads - 1) * timing.poll;
        pointSeconds += std::chrono::duration<double>(took).count();
        neededSeconds += std::chrono::duration<double>(needed).count();
        reads += r.reads;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["point_ms"] = 1000 * pointSeconds / n;
    state.counters["needed_ms"] = 1000 * neededSeconds / n;
    state.counters["reads"] = reads / n;
    state.counters["overhead_pct"] = 100 * (pointSeconds - neededSeconds) / neededSeconds;
}
// The defaults (settle 10, poll 10) on 1 MHz steps: locked at the first poll.
BENCHMARK(BM_SweepPoint)
    ->Args({10, 10, 100000, 101000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
// No settle, 1 ms polls, 400 MHz jumps across bands: several polls per point.
BENCHMARK(BM_SweepPoint)
    ->Args({0, 1, 100000, 500000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// What one sweep point costs beyond what it must: its bus transactions' delays, the settle
// time and the poll intervals it needed. Runs the real tuner-cli point (write, settle, poll)
// on the simulated selector with the real bus delay, and times the delays themselves as they
// run, so the figure is the point's own overhead whatever the machine's load.
//   sweep_bench [--benchmark_repetitions=N]
// Target: overhead_pct <= 2 (the point takes at most 2% longer than delays + settle + polls).
//
// BM_PointAgainstFloor: a point at tuner-cli's default timing against what it cannot go below,
// its write frame, the chip's lock time (docs/simulated-selector.md) and one status read that
// sees the lock. A poller may miss the lock by one more read, so the target is
// ratio <= budget_ratio = (floor + one read) / floor, for jumps of 1, 10 and 100 MHz at both
// charge-pump currents, on the median point (the mean, which a busy or virtual machine
// inflates, is mean_ms). within = 1 when it holds.
#include "bus/bus_delay.h"
#include "bus/lpt_bus_master.h"
#include "cli/interrupt.h"
#include "tuner/lock_wait.h"
#include "sim/simulated_selector.h"
#include "tuner/receiver.h"
#include "tuner/transactions.h"
#include "tuner/tune.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <vector>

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
// The old defaults (settle 10, poll 10) on 1 MHz steps: locked at the first poll.
BENCHMARK(BM_SweepPoint)
    ->Args({10, 10, 100000, 101000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(200);
// No settle, 1 ms polls, 400 MHz jumps across bands: several polls per point.
BENCHMARK(BM_SweepPoint)
    ->Args({0, 1, 100000, 500000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

// The shortest of a few runs of a transaction: its own length, free of the machine's pauses.
template <typename F> Clock::duration Shortest(F f)
{
    Clock::duration best = Clock::duration::max();
    for (int i = 0; i < 20; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, Clock::now() - start);
    }
    return best;
}

// Arguments: the oscillator's jump in MHz, and 1 for 100 uA (0 for 20 uA).
void BM_PointAgainstFloor(benchmark::State &state)
{
    CatchInterrupts();
    SimulatedSelector sim;
    LptBusMaster bus(sim, BusDelay);
    const int jumpMHz = static_cast<int>(state.range(0));
    const bool fast = state.range(1) != 0;
    ReceiverSettings settings;
    settings.cb = fast ? 0xC0 : 0x80; // CB bit 6: the 100 uA charge pump
    const LockTiming timing; // tuner-cli's defaults: read back to back from the write's end
    const std::int32_t a = 100000, b = a + jumpMHz * 1000;

    int band = BandLow;
    const TunePlan first = PlanTune(a, settings, band);
    const auto read = Shortest([&] { ReadStatus(bus, 0xC2); });
    const auto write = Shortest([&] {
        WriteFrame(bus, 0xC2, first.frame.DB1, first.frame.DB2, first.frame.CB, first.frame.BSB);
    });
    TuneAndWait(bus, 0xC2, first.frame, timing, SleepUntil); // settled at a
    band = first.band;
    const auto lock = Tda6508Model::SettlingTime(jumpMHz, fast);
    const auto floor = write + lock + read;

    std::vector<double> pointSeconds;
    double reads = 0;
    bool flip = true;
    for (auto _ : state) {
        const TunePlan plan = PlanTune(flip ? b : a, settings, band);
        flip = !flip;
        band = plan.band;
        const auto start = Clock::now();
        const LockResult r = TuneAndWait(bus, 0xC2, plan.frame, timing, SleepUntil);
        pointSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (!r.locked)
            state.SkipWithError("the simulated chip did not lock");
        reads += r.reads;
    }
    const double n = static_cast<double>(state.iterations());
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    // The median point: what a point costs. The floor's write and read are their shortest
    // times, so a mean would also charge the point with every time the machine (a virtual one
    // shares its host) took the processor away in the middle of one; that is shown apart.
    const double meanMs =
        1000 * std::accumulate(pointSeconds.begin(), pointSeconds.end(), 0.0) / n;
    std::sort(pointSeconds.begin(), pointSeconds.end());
    const double pointMs = 1000 * pointSeconds[pointSeconds.size() / 2];
    state.counters["point_ms"] = pointMs;
    state.counters["mean_ms"] = meanMs;
    state.counters["floor_ms"] = ms(floor);
    state.counters["read_ms"] = ms(read);
    state.counters["write_ms"] = ms(write);
    state.counters["lock_ms"] = ms(lock);
    state.counters["reads"] = reads / n;
    state.counters["ratio"] = pointMs / ms(floor);
    state.counters["budget_ratio"] = ms(floor + read) / ms(floor);
    state.counters["within"] = pointMs <= ms(floor + read) ? 1 : 0;
}
BENCHMARK(BM_PointAgainstFloor)
    ->ArgsProduct({{1, 10, 100}, {0, 1}})
    ->ArgNames({"jump_MHz", "cp100uA"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// What a production test plan costs beyond its points: a full-band sweep step (46 to 860 MHz
// every 2 MHz, 408 points, the 100 uA charge pump as docs/examples/full-band.toml has it) run
// by RunPlan on the simulated selector with the real bus delay, against the sum over its points
// of sweep_bench's bound for one point: its write frame, the chip's lock time for the jump from
// the point before (docs/simulated-selector.md), one status read that sees the lock, and one
// more read a poller may need.
//   plan_bench [--benchmark_repetitions=N]
// Target: ratio <= 1.01 on the median run (the plan adds at most 1% to its points' bound);
// within = 1 when it holds, and the run is marked as an error when it does not (unless
// PLAN_BENCH_NO_FAIL is set, to see the counters). The status is read back to back, so no wait
// of the run sleeps: SleepUntilPlain returns at once for a moment already past.
#include "bus/bus_delay.h"
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"
#include "testrun/runner.h"
#include "tuner/lock_wait.h"
#include "tuner/transactions.h"
#include "tuner/tune.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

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

TestPlan FullBandPlan()
{
    TestPlan plan;
    plan.name = "Full band";
    plan.receiver.cb = 0xC0; // the 100 uA charge pump
    SweepStep sweep;
    sweep.fromKHz = 46000;
    sweep.toKHz = 860000;
    sweep.stepKHz = 2000;
    sweep.lockLimit = 100ms;
    PlanStep step;
    step.name = "Full band sweep";
    step.what = sweep;
    plan.steps.push_back(step);
    return plan;
}

void BM_FullBandPlan(benchmark::State &state)
{
    SimulatedSelector sim;
    LptBusMaster bus(sim, BusDelay);
    const TestPlan plan = FullBandPlan();
    const SweepStep &sweep = std::get<SweepStep>(plan.steps[0].what);

    // The bound, point by point; each run starts settled at the first point.
    int band = BandLow;
    const TunePlan first = PlanTune(sweep.fromKHz, plan.receiver, band);
    const auto read = Shortest([&] { ReadStatus(bus, plan.ab); });
    const auto write = Shortest([&] {
        WriteFrame(bus, plan.ab, first.frame.DB1, first.frame.DB2, first.frame.CB,
                   first.frame.BSB);
    });
    Clock::duration bound{};
    std::int32_t previous = first.oscillatorKHz;
    int points = 0;
    for (std::int32_t f = sweep.fromKHz; f <= sweep.toKHz; f += sweep.stepKHz) {
        const TunePlan p = PlanTune(f, plan.receiver, band);
        band = p.band;
        const double jumpMHz = std::abs(p.oscillatorKHz - previous) / 1000.0;
        bound += write + Tda6508Model::SettlingTime(jumpMHz, true) + read + read;
        previous = p.oscillatorKHz;
        ++points;
    }

    RunObserver quiet;
    std::vector<double> runSeconds, loopSeconds;
    for (auto _ : state) {
        state.PauseTiming();
        TuneAndWait(bus, plan.ab, first.frame, {}, SleepUntilPlain); // settled at the first point
        state.ResumeTiming();
        const auto start = Clock::now();
        const UnitResult u = RunPlan(bus, plan, {"bench", "", "plan_bench", "model"}, quiet,
                                     SleepUntilPlain);
        runSeconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        if (u.verdict != Verdict::Pass)
            state.SkipWithError("the simulated selector did not pass the plan");
        // The same points as a plain loop of tunes: what the machine makes of the bound today.
        state.PauseTiming();
        TuneAndWait(bus, plan.ab, first.frame, {}, SleepUntilPlain);
        int b = BandLow;
        const auto loopStart = Clock::now();
        for (std::int32_t f = sweep.fromKHz; f <= sweep.toKHz; f += sweep.stepKHz) {
            const TunePlan p = PlanTune(f, plan.receiver, b);
            b = p.band;
            TuneAndWait(bus, plan.ab, p.frame, {0us, 0us, sweep.lockLimit}, SleepUntilPlain);
        }
        loopSeconds.push_back(std::chrono::duration<double>(Clock::now() - loopStart).count());
        state.ResumeTiming();
    }
    std::sort(loopSeconds.begin(), loopSeconds.end());
    state.counters["loop_ms"] = 1000 * loopSeconds[loopSeconds.size() / 2];
    std::sort(runSeconds.begin(), runSeconds.end());
    const double runMs = 1000 * runSeconds[runSeconds.size() / 2];
    const double boundMs = std::chrono::duration<double, std::milli>(bound).count();
    const double ratio = runMs / boundMs;
    state.counters["points"] = points;
    state.counters["run_ms"] = runMs;
    state.counters["bound_ms"] = boundMs;
    state.counters["read_ms"] = std::chrono::duration<double, std::milli>(read).count();
    state.counters["write_ms"] = std::chrono::duration<double, std::milli>(write).count();
    state.counters["ratio"] = ratio;
    state.counters["within"] = ratio <= 1.01 ? 1 : 0;
    if (ratio > 1.01 && std::getenv("PLAN_BENCH_NO_FAIL") == nullptr)
        state.SkipWithError(("the plan took " + std::to_string(ratio) +
                             " times its points' bound, more than 1.01")
                                .c_str());
}
BENCHMARK(BM_FullBandPlan)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's printable page against the number of steps: a unit ends only when its page is
// drawn, so drawing must grow about linearly with the plan. 50, 800 and 2000 tune steps (every
// ninth failed, with a message) and one sweep of 40 points, drawn to PDF bytes in memory.
//   page_bench [--benchmark_repetitions=N]
// Read the time per step (the counter "per_step"): about the same for every size when the page
// is linear in the steps.
#include "report/unit_page.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;

UnitResult Unit(int stepCount)
{
    UnitResult r;
    r.serial = "SN-2026-0042";
    r.operatorName = "Ivanova A.";
    r.planName = "TDA6508 long inspection";
    r.planPath = "/srv/plans/tda6508-long.toml";
    r.planSha256 = std::string(64, 'a');
    r.program = "tuner-cli 2.0.0.0";
    r.connection = "Simulated selector";
    r.start = std::chrono::system_clock::time_point{} + std::chrono::seconds(1797257537);
    r.end = r.start + 60s;
    r.verdict = Verdict::Fail;
    for (int i = 0; i + 1 < stepCount; ++i) {
        StepResult s;
        s.name = "lock at the band edge number " + std::to_string(i + 1);
        s.kind = "tune";
        s.verdict = i % 9 == 4 ? Verdict::Fail : Verdict::Pass;
        s.measured = "12.5 ms, ADC 4";
        s.limit = "lock ≤ 50 ms, ADC 2..5";
        if (s.verdict == Verdict::Fail)
            s.message = "the ADC read 6, above the limit of 5, at 476.00 MHz";
        s.start = r.start + std::chrono::milliseconds(10 * i);
        s.end = s.start + 10ms;
        s.points.push_back({100000, 138000, 0, true, true, 1.2, 0.05, 4, 0x44});
        r.steps.push_back(s);
    }
    StepResult sweep;
    sweep.name = "sweep VHF";
    sweep.kind = "sweep";
    sweep.verdict = Verdict::Pass;
    sweep.measured = "40 of 40 locked";
    sweep.limit = "lock ≤ 50 ms";
    for (int i = 0; i < 40; ++i)
        sweep.points.push_back(
            {50000 + 5000 * i, 88000 + 5000 * i, 0, true, true, 0.9, 0.05, 3, 0x43});
    r.steps.push_back(sweep);
    return r;
}

void BM_UnitPage(benchmark::State &state)
{
    const UnitResult unit = Unit(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string pdf, error;
        if (!UnitPagePdf(unit, "SN-2026-0042_20261214T141217Z.pdf", &pdf, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(pdf);
    }
    state.counters["per_step"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitPage)->Arg(50)->Arg(800)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/runner.h"

#include "testrun/bus_steps.h"
#include "testrun/step_limits.h"
#include "testrun/step_run.h"
#include "testrun/tune_steps.h"
#include "text/words.h"

#include <type_traits>

namespace {

const char *KindId(const PlanStep &step)
{
    return std::visit(
        [](const auto &s) -> const char * {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AnswersStep>)
                return "answers";
            else if constexpr (std::is_same_v<S, TuneStep>)
                return "tune";
            else if constexpr (std::is_same_v<S, SweepStep>)
                return "sweep";
            else
                return "write";
        },
        step.what);
}

StepEnd RunStep(StepRun &run, const PlanStep &step, StepResult &result)
{
    result.limits = StepLimitsOf(step);
    result.limit = StepLimitText(step, run.plan.ab);
    return std::visit(
        [&](const auto &s) -> StepEnd {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, AnswersStep>)
                return RunAnswers(run, s, result);
            else if constexpr (std::is_same_v<S, TuneStep>)
                return RunTune(run, s, result);
            else if constexpr (std::is_same_v<S, SweepStep>)
                return RunSweep(run, s, result);
            else
                return RunWrite(run, s, result);
        },
        step.what);
}

} // namespace

UnitResult RunPlan(BusMaster &bus, const TestPlan &plan, const UnitIdentity &unit,
                   RunObserver &observer, const WaitUntil &waitUntil)
{
    UnitResult u;
    u.runId = unit.runId;
    u.serial = unit.serial;
    u.operatorName = unit.operatorName;
    u.planName = plan.name;
    u.planPath = plan.path;
    u.planSha256 = plan.sha256;
    u.program = unit.program;
    u.connection = unit.connection;
    u.ab = plan.ab;
    for (const PlanStep &step : plan.steps) {
        StepResult s;
        s.name = step.name;
        s.kind = KindId(step);
        u.steps.push_back(s); // NOT RUN until run
    }

    RunBus watched(bus, plan.ab);
    u.start = std::chrono::system_clock::now();
    bool anyFailed = false;
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
        StepResult &s = u.steps[i];
        observer.StepStarted(i, plan.steps[i]);
        StepRun run{watched, plan, observer, waitUntil, i};
        s.start = std::chrono::system_clock::now();
        StepEnd end = Going(run) ? RunStep(run, plan.steps[i], s) : StoppedEnd();
        s.end = std::chrono::system_clock::now();
        // Each step looks after its own transactions; this only makes sure that no fault a step
        // left behind ends in a verdict.
        if (end.how == StepEnd::Judged)
            if (auto fault = BusEnd(watched)) {
                end = *fault;
                s.measured.clear();
                s.value.reset();
                s.measurements = {};
            }
        if (end.how != StepEnd::Judged) {
            s.verdict = Verdict::Incomplete;
            s.message = end.reason;
            // The device's words are in the reason; its errno is kept on its own too.
            if (end.how == StepEnd::BusFault)
                s.adapterError = AdapterError(watched);
            u.verdict = Verdict::Incomplete;
            u.stopReason = end.reason;
            u.stopped = end.how == StepEnd::Stopped;
            observer.StepFinished(i, s);
            break; // the steps after it stay NOT RUN
        }
        anyFailed |= s.verdict == Verdict::Fail;
        observer.StepFinished(i, s);
    }
    u.end = std::chrono::system_clock::now();
    // A failure already measured stands whatever stopped the run after it: stopping must not
    // turn a FAIL into a unit counted nowhere. The stop reason is kept with it.
    if (anyFailed)
        u.verdict = Verdict::Fail;
    else if (u.verdict != Verdict::Incomplete)
        u.verdict = Verdict::Pass;
    // Only a run that went to its end can say so: one that stopped may have stopped before the
    // chip's turn.
    u.chipSilent = u.stopReason.empty() && watched.reached() > 0 && !watched.anyAcknowledged();
    return u;
}

int UnitExitCode(const UnitResult &result)
{
    if (result.verdict == Verdict::Incomplete)
        return result.stopped ? 130 : 1;
    if (result.chipSilent)
        return 2;
    return result.verdict == Verdict::Pass ? 0 : 3;
}

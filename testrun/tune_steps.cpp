// SPDX-License-Identifier: GPL-3.0-or-later
// The steps that tune: one frequency, or every point of a range, each judged on its lock
// within the step's limit. A point costs its write and its status reads, nothing more: the
// lock is read back to back unless the plan sets a settle or poll time.
#include "bus/words.h"
#include "testrun/step_run.h"
#include "testrun/step_texts.h"
#include "tuner/lock_wait.h"
#include "tuner/receiver.h"
#include "tuner/tune.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>

namespace {

double Ms(std::chrono::microseconds t) { return t.count() / 1000.0; }

LockTiming Timing(const TestPlan &plan, std::chrono::microseconds limit)
{
    return {plan.settle, plan.poll, limit};
}

MeasuredPoint PointOf(const TunePlan &p, std::int32_t ifKHz, const LockResult &r)
{
    const std::int32_t oscillatorKHz = p.divider * ReceiverStepKHz;
    return {oscillatorKHz - ifKHz, oscillatorKHz,    p.band,          r.answered, r.locked,
            Ms(r.timeToLock),      Ms(r.resolution), StatusAdc(r.sb), r.sb};
}

// The lock time is an upper bound: the end of the status read that saw it. A lock passes when
// that bound is within the limit, so a pass is never claimed on a lock that may have come late.
bool LockedWithin(const LockResult &r, std::chrono::microseconds limit)
{
    return r.answered && r.locked && r.timeToLock <= limit;
}

// The readings allowed: "1..4", "≥ 1", "≤ 4"; empty when the ADC is not judged.
std::string AdcRange(const TuneStep &step)
{
    if (step.adcMin && step.adcMax)
        return TrFormat("%d..%d", *step.adcMin, *step.adcMax);
    if (step.adcMin)
        return TrFormat("\u2265 %d", *step.adcMin);
    if (step.adcMax)
        return TrFormat("\u2264 %d", *step.adcMax);
    return {};
}

// "400.000-450.000 MHz, 600.000 MHz"
std::string RangesText(const std::vector<SweepStep::KHzRange> &ranges)
{
    std::string text;
    for (const auto &r : ranges) {
        if (!text.empty())
            text += ", ";
        text +=
            r.fromKHz == r.toKHz ? MHzText(r.fromKHz) : MHzText(r.fromKHz) + "-" + MHzText(r.toKHz);
    }
    return TrFormat(Tr("%s MHz"), text.c_str());
}

bool Allowed(const SweepStep &step, std::int32_t kHz)
{
    return std::any_of(step.allowedUnlocked.begin(), step.allowedUnlocked.end(),
                       [kHz](const SweepStep::KHzRange &r) {
                           return std::min(r.fromKHz, r.toKHz) <= kHz &&
                                  kHz <= std::max(r.fromKHz, r.toKHz);
                       });
}

// From the first frequency to the last, both included, as tuner-cli's sweep takes them.
std::vector<std::int32_t> SweepPoints(const SweepStep &step)
{
    std::vector<std::int32_t> out;
    if (step.stepKHz <= 0)
        return out;
    const std::int64_t direction = step.toKHz >= step.fromKHz ? 1 : -1;
    for (std::int64_t f = step.fromKHz; direction > 0 ? f <= step.toKHz : f >= step.toKHz;
         f += direction * step.stepKHz)
        out.push_back(static_cast<std::int32_t>(f));
    return out;
}

} // namespace

StepEnd RunTune(StepRun &run, const TuneStep &step, StepResult &result)
{
    const std::string limitMs = LimitMsText(step.lockLimit);
    const std::string adcRange = AdcRange(step);
    result.limit = adcRange.empty()
                       ? TrFormat(Tr("lock ≤ %s ms"), limitMs.c_str())
                       : TrFormat(Tr("lock ≤ %s ms, ADC %s"), limitMs.c_str(), adcRange.c_str());
    const ReceiverSettings &rx = run.plan.receiver;
    const TunePlan p = PlanTune(step.frequencyKHz, rx, BandLow);
    const LockResult r =
        TuneAndWait(run.bus, run.plan.ab, p.frame, Timing(run.plan, step.lockLimit), run.waitUntil);
    // A refused transaction ends the wait as a missing answer would: the bus tells them apart.
    if (auto end = BusEnd(run.bus))
        return *end;
    if (r.interrupted)
        return StoppedEnd(); // a wait cut short is no measurement
    const MeasuredPoint point = PointOf(p, rx.ifKHz, r);
    result.points.push_back(point);
    run.observer.PointMeasured(run.index, point);

    result.verdict = Verdict::Fail;
    if (!r.answered) {
        result.measured = Tr("no answer");
        result.message =
            TrFormat(Tr("the chip did not answer at %s MHz"), MHzText(point.frequencyKHz).c_str());
        return {};
    }
    const std::string lockMs = MsText(point.lockTimeMs);
    result.measured = r.locked ? TrFormat(Tr("locked in %s ms, ADC %d"), lockMs.c_str(), point.adc)
                               : TrFormat(Tr("not locked, ADC %d"), point.adc);
    if (r.locked)
        result.value = point.lockTimeMs;
    std::string why;
    if (!r.locked)
        why = TrFormat(Tr("not locked within %s ms"), limitMs.c_str());
    else if (!LockedWithin(r, step.lockLimit))
        why = TrFormat(Tr("locked in %s ms, longer than the %s ms allowed"), lockMs.c_str(),
                       limitMs.c_str());
    if ((step.adcMin && point.adc < *step.adcMin) || (step.adcMax && point.adc > *step.adcMax))
        why += (why.empty() ? "" : "; ") +
               TrFormat(Tr("ADC %d, allowed %s"), point.adc, adcRange.c_str());
    if (why.empty())
        result.verdict = Verdict::Pass;
    result.message = why;
    return {};
}

StepEnd RunSweep(StepRun &run, const SweepStep &step, StepResult &result)
{
    const std::string limitMs = LimitMsText(step.lockLimit);
    const auto most = static_cast<unsigned long>(step.maxUnlocked);
    result.limit =
        step.allowedUnlocked.empty()
            ? TrFormat(TrN("lock ≤ %s ms, at most %d point unlocked",
                           "lock ≤ %s ms, at most %d points unlocked", most),
                       limitMs.c_str(), step.maxUnlocked)
            : TrFormat(TrN("lock ≤ %s ms, at most %d point unlocked outside %s",
                           "lock ≤ %s ms, at most %d points unlocked outside %s", most),
                       limitMs.c_str(), step.maxUnlocked, RangesText(step.allowedUnlocked).c_str());

    const ReceiverSettings &rx = run.plan.receiver;
    const std::vector<std::int32_t> frequencies = SweepPoints(step);
    const int total = static_cast<int>(frequencies.size());
    int locked = 0, unanswered = 0, counted = 0; // counted: unlocked outside the allowed ranges
    std::optional<std::int32_t> firstUnanswered, firstCounted;
    double slowestMs = 0;
    int band = BandLow; // the receiver page starts at LOW; each point keeps the last one's band
    for (const std::int32_t f : frequencies) {
        const TunePlan p = PlanTune(f, rx, band);
        const LockResult r = TuneAndWait(run.bus, run.plan.ab, p.frame,
                                         Timing(run.plan, step.lockLimit), run.waitUntil);
        std::optional<StepEnd> end = BusEnd(run.bus);
        if (end || r.interrupted) {
            // The points measured stay in the result; the step is judged on none of them.
            result.measured = TrFormat(TrN("%d of %d point measured", "%d of %d points measured",
                                           static_cast<unsigned long>(total)),
                                       static_cast<int>(result.points.size()), total);
            return end ? *end : StoppedEnd();
        }
        band = p.band;
        const MeasuredPoint point = PointOf(p, rx.ifKHz, r);
        result.points.push_back(point);
        run.observer.PointMeasured(run.index, point);
        if (!r.answered) {
            ++unanswered;
            if (!firstUnanswered)
                firstUnanswered = point.frequencyKHz;
        } else if (LockedWithin(r, step.lockLimit)) {
            ++locked;
            slowestMs = std::max(slowestMs, point.lockTimeMs);
        } else if (!Allowed(step, point.frequencyKHz)) {
            ++counted;
            if (!firstCounted)
                firstCounted = point.frequencyKHz;
        }
    }

    result.measured = locked > 0 ? TrFormat(Tr("%d of %d locked, slowest %s ms"), locked, total,
                                            MsText(slowestMs).c_str())
                                 : TrFormat(Tr("%d of %d locked"), locked, total);
    result.value = counted;
    std::string why;
    if (unanswered > 0)
        why = TrFormat(TrN("no answer at %d point, at %s MHz",
                           "no answer at %d points, first at %s MHz",
                           static_cast<unsigned long>(unanswered)),
                       unanswered, MHzText(*firstUnanswered).c_str());
    if (counted > step.maxUnlocked)
        why += (why.empty() ? "" : "; ") +
               TrFormat(TrN("%d point not locked within %s ms (at most %d allowed), at %s MHz",
                            "%d points not locked within %s ms (at most %d allowed), first at "
                            "%s MHz",
                            static_cast<unsigned long>(counted)),
                        counted, limitMs.c_str(), step.maxUnlocked, MHzText(*firstCounted).c_str());
    result.verdict = why.empty() ? Verdict::Pass : Verdict::Fail;
    result.message = why;
    return {};
}

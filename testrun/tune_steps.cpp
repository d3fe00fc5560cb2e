// SPDX-License-Identifier: GPL-3.0-or-later
// The steps that tune: one frequency, or every point of a range, each judged on its lock
// within the step's limit. A point costs its write and its status reads, nothing more: the
// lock is read back to back unless the plan sets a settle or poll time.
#include "testrun/tune_steps.h"

#include "testrun/step_limits.h"
#include "testrun/step_texts.h"
#include "text/mhz_text.h"
#include "text/words.h"
#include "tuner/lock_wait.h"
#include "tuner/receiver.h"
#include "tuner/sweep_walk.h"
#include "tuner/tune.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>

namespace {

double Ms(std::chrono::microseconds t) { return t.count() / 1000.0; }

// A lock is judged by reads that prove it: the chip latches its status during a read, so
// "locked" proves the lock by the read's end, and "not locked" proves none at the read's start.
enum class LockProof
{
    Within, // a read that ended within the limit saw the lock
    Late,   // a read that began at or after the limit saw none
    Unproven
};

// Tries of one point while its reads leave the lock unproven (docs/test-runner.md).
constexpr int LockTries = 3;
// Where a tune tried again starts from when the run wrote no frame before it.
constexpr std::int32_t AwayKHz = 8000;

LockProof Proof(const LockResult &r, std::chrono::microseconds limit)
{
    if (r.locked && r.timeToLock <= limit)
        return LockProof::Within;
    if (r.unlockedReadStart && *r.unlockedReadStart >= limit)
        return LockProof::Late;
    return LockProof::Unproven;
}

// One point tuned and its lock waited for, tried again while unproven.
struct PointLock
{
    TunePlan plan{};
    LockResult r;
    LockProof proof = LockProof::Unproven;
    int tries = 0;
    bool resetSeen = false; // any status read of the point saw the power-on flag
};

// Tunes to the frequency and reads the lock until a read begins at or after the limit. While
// the reads leave the lock unproven (a read that began before the limit saw it only after), the
// tune is tried again from where the loop was before it: the frame the run wrote last, waited
// for up to the limit, then the point's own frame. A stop, a lost device or a refused
// transaction ends it with the run's end.
std::optional<StepEnd> MeasurePoint(StepRun &run, std::int32_t kHz, int band,
                                    std::chrono::microseconds limit, bool retry, PointLock &out)
{
    const ReceiverSettings &rx = run.plan.receiver;
    out.plan = PlanTune(kHz, rx, band);
    const std::optional<ReceiverFrame> before = run.bus.lastFrame();
    const ReceiverFrame away = before ? *before : PlanTune(kHz - AwayKHz, rx, out.plan.band).frame;
    for (out.tries = 1;; ++out.tries) {
        if (!Going(run))
            return StoppedEnd();
        out.r = TuneAndWait(run.bus, run.plan.ab, out.plan.frame,
                            {run.plan.settle, run.plan.poll, limit, true}, run.waitUntil);
        // A refused transaction ends the wait as a missing answer would: the bus tells them
        // apart.
        if (auto end = BusEnd(run.bus))
            return end;
        if (out.r.interrupted)
            return StoppedEnd(); // a wait cut short is no measurement
        out.resetSeen |= out.r.resetSeen;
        if (!out.r.answered)
            return std::nullopt;
        out.proof = Proof(out.r, limit);
        if (out.proof != LockProof::Unproven || !retry || out.tries == LockTries)
            return std::nullopt;
        if (!Going(run))
            return StoppedEnd();
        const LockResult left = TuneAndWait(run.bus, run.plan.ab, away,
                                            {run.plan.settle, run.plan.poll, limit}, run.waitUntil);
        if (auto end = BusEnd(run.bus))
            return end;
        if (left.interrupted)
            return StoppedEnd();
        out.resetSeen |= left.resetSeen;
    }
}

MeasuredPoint PointOf(const PointLock &m, std::int32_t ifKHz)
{
    const TunePlan &p = m.plan;
    const LockResult &r = m.r;
    const std::int32_t oscillatorKHz = p.TunedOscillatorKHz();
    return {oscillatorKHz - ifKHz, oscillatorKHz,    p.band,          r.answered, r.locked,
            Ms(r.timeToLock),      Ms(r.resolution), StatusAdc(r.sb), r.sb,       m.resetSeen};
}

std::string TriesText(int tries)
{
    return TrFormat(TrN("%d try", "%d tries", static_cast<unsigned long>(tries)), tries);
}

// What the reads of an unproven lock showed.
std::string UnprovenReads(const LockResult &r, std::chrono::microseconds limit)
{
    if (r.locked && (r.lockReadStart < limit || !r.unlockedReadStart))
        return TrFormat(
            Tr("the first status read that saw the lock began at %s ms and ended at %s ms"),
            MsText(Ms(r.lockReadStart)).c_str(), MsText(Ms(r.timeToLock)).c_str());
    return TrFormat(Tr("the last status read that saw no lock began at %s ms, and the first "
                       "that saw it ended at %s ms"),
                    MsText(Ms(r.unlockedReadStart.value_or(std::chrono::microseconds{0}))).c_str(),
                    MsText(Ms(r.timeToLock)).c_str());
}

bool Allowed(const SweepStep &step, std::int32_t kHz)
{
    return std::any_of(step.allowedUnlocked.begin(), step.allowedUnlocked.end(),
                       [kHz](const SweepStep::KHzRange &r) {
                           return std::min(r.fromKHz, r.toKHz) <= kHz &&
                                  kHz <= std::max(r.fromKHz, r.toKHz);
                       });
}

} // namespace

StepEnd RunTune(StepRun &run, const TuneStep &step, StepResult &result)
{
    const std::string limitMs = LimitMsText(step.lockLimit);
    const std::string adcRange = AdcRangeText(step.adcMin, step.adcMax);
    PointLock m;
    if (auto end = MeasurePoint(run, step.frequencyKHz, BandLow, step.lockLimit, true, m))
        return *end;
    const LockResult &r = m.r;
    const MeasuredPoint point = PointOf(m, run.plan.receiver.ifKHz);
    result.points.push_back(point);
    run.observer.PointMeasured(run.index, point);

    result.measurements.frequencyKHz = point.frequencyKHz;
    result.verdict = Verdict::Fail;
    if (!r.answered) {
        result.measured = Tr("no answer");
        result.message =
            TrFormat(Tr("the chip did not answer at %s MHz"), MHzText(point.frequencyKHz).c_str());
        result.adapterError = AdapterError(run.bus);
        if (!result.adapterError.empty())
            result.message += TrFormat(Tr("; the adapter said %s"), result.adapterError.c_str());
        return {};
    }
    result.measurements.adc = point.adc;
    if (r.locked)
        result.measurements.lockTimeMs = point.lockTimeMs;
    const std::string lockMs = MsText(point.lockTimeMs);
    result.measured = r.locked ? TrFormat(Tr("locked in %s ms, ADC %d"), lockMs.c_str(), point.adc)
                               : TrFormat(Tr("not locked, ADC %d"), point.adc);
    if (r.locked && m.proof != LockProof::Unproven)
        result.value = point.lockTimeMs;
    std::string why;
    // The wait reads on until a read begins at the limit, and stops at the first that sees no
    // lock then: a late lock is proven by that read, never by a lock seen afterwards.
    if (m.proof == LockProof::Late)
        why = TrFormat(Tr("not locked within %s ms: the status read begun at %s ms saw no lock"),
                       limitMs.c_str(), MsText(Ms(*r.unlockedReadStart)).c_str());
    if ((step.adcMin && point.adc < *step.adcMin) || (step.adcMax && point.adc > *step.adcMax))
        why += (why.empty() ? "" : "; ") +
               TrFormat(Tr("ADC %d, allowed %s"), point.adc, adcRange.c_str());
    const std::string unproven =
        m.proof == LockProof::Unproven
            ? TrFormat(Tr("the lock within %s ms is not proven after %s: %s"), limitMs.c_str(),
                       TriesText(m.tries).c_str(), UnprovenReads(r, step.lockLimit).c_str())
            : std::string();
    if (!why.empty()) {
        // The ADC failed the step whatever the lock: the unproven lock is said beside it.
        result.message = unproven.empty() ? why : why + "; " + unproven;
        return {};
    }
    if (!unproven.empty()) {
        result.verdict = Verdict::Incomplete;
        return {StepEnd::Unproven, unproven};
    }
    result.verdict = Verdict::Pass;
    return {};
}

StepEnd RunSweep(StepRun &run, const SweepStep &step, StepResult &result)
{
    const std::string limitMs = LimitMsText(step.lockLimit);

    // From the first frequency to the last, both included, as tuner-cli's sweep takes them.
    SweepWalk walk(step.fromKHz, step.toKHz, step.stepKHz);
    const std::vector<std::int32_t> &frequencies = walk.frequencies();
    const int total = static_cast<int>(frequencies.size());
    // counted: unlocked outside the allowed ranges; unproven: outside them, neither way proven
    int locked = 0, unanswered = 0, counted = 0, unproven = 0;
    std::optional<std::int32_t> firstUnanswered, firstCounted;
    std::optional<PointLock> firstUnproven;
    std::string adapterError;
    double slowestMs = 0;
    for (const std::int32_t f : frequencies) {
        PointLock m;
        // A point in an allowed range counts neither way: no reason to try it again.
        const bool counts = !Allowed(step, f);
        if (auto end = MeasurePoint(run, f, walk.band(), step.lockLimit, counts, m)) {
            // The points measured stay in the result; the step is judged on none of them.
            result.measured = TrFormat(TrN("%d of %d point measured", "%d of %d points measured",
                                           static_cast<unsigned long>(total)),
                                       static_cast<int>(result.points.size()), total);
            return *end;
        }
        walk.Keep(m.plan);
        const MeasuredPoint point = PointOf(m, run.plan.receiver.ifKHz);
        result.points.push_back(point);
        run.observer.PointMeasured(run.index, point);
        if (!m.r.answered) {
            ++unanswered;
            if (!firstUnanswered)
                firstUnanswered = point.frequencyKHz;
            if (adapterError.empty())
                adapterError = AdapterError(run.bus);
        } else if (m.proof == LockProof::Within) {
            ++locked;
            slowestMs = std::max(slowestMs, point.lockTimeMs);
        } else if (!Allowed(step, point.frequencyKHz)) {
            if (m.proof == LockProof::Late) {
                ++counted;
                if (!firstCounted)
                    firstCounted = point.frequencyKHz;
            } else {
                ++unproven;
                if (!firstUnproven)
                    firstUnproven = m;
            }
        }
    }

    result.measurements.lockedPoints = locked;
    if (locked > 0)
        result.measurements.slowestLockMs = slowestMs;
    result.measured = locked > 0 ? TrFormat(Tr("%d of %d locked, slowest %s ms"), locked, total,
                                            MsText(slowestMs).c_str())
                                 : TrFormat(Tr("%d of %d locked"), locked, total);
    std::string why;
    if (unanswered > 0) {
        why = TrFormat(TrN("no answer at %d point, at %s MHz",
                           "no answer at %d points, first at %s MHz",
                           static_cast<unsigned long>(unanswered)),
                       unanswered, MHzText(*firstUnanswered).c_str());
        result.adapterError = adapterError;
        if (!adapterError.empty())
            why += TrFormat(Tr("; the adapter said %s"), adapterError.c_str());
    }
    if (counted > step.maxUnlocked)
        why += (why.empty() ? "" : "; ") +
               TrFormat(TrN("%d point not locked within %s ms (at most %d allowed), at %s MHz",
                            "%d points not locked within %s ms (at most %d allowed), first at "
                            "%s MHz",
                            static_cast<unsigned long>(counted)),
                        counted, limitMs.c_str(), step.maxUnlocked, MHzText(*firstCounted).c_str());
    // A point left unproven may have locked in time or not: the step is judged only when
    // either way gives the same verdict. Proven failures fail it; otherwise it passes only if
    // it would even with every unproven point unlocked.
    const std::string unprovenText =
        unproven > 0
            ? TrFormat(TrN("%d point with its lock within %s ms not proven after %s, at %s MHz: "
                           "%s",
                           "%d points with their lock within %s ms not proven after %s, first at "
                           "%s MHz: %s",
                           static_cast<unsigned long>(unproven)),
                       unproven, limitMs.c_str(), TriesText(firstUnproven->tries).c_str(),
                       MHzText(firstUnproven->plan.frequencyKHz).c_str(),
                       UnprovenReads(firstUnproven->r, step.lockLimit).c_str())
            : std::string();
    if (why.empty() && counted + unproven > step.maxUnlocked)
        return {StepEnd::Unproven, unprovenText};
    result.value = counted;
    result.measurements.unlockedPoints = counted;
    result.verdict = why.empty() ? Verdict::Pass : Verdict::Fail;
    result.message = why;
    if (!why.empty() && !unprovenText.empty())
        result.message += "; " + unprovenText;
    return {};
}

// SPDX-License-Identifier: GPL-3.0-or-later
// sweep: tune to each frequency of a range in turn, a record per point, a summary at the end
// and, with --plot, a picture.
#include "cli/commands/commands.h"
#include "cli/commands/device_wait.h"
#include "cli/commands/run_log.h"
#include "cli/commands/run_plot.h"
#include "cli/commands/shared.h"
#include "cli/commands/sweep_progress.h"
#include "cli/commands/sweep_summary.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "text/mhz_text.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/sweep_walk.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdio>
#include <optional>

bool CheckSweep(const CliOptions &o, CheckedArguments &)
{
    // Both ends are receiving frequencies with a lower bound of 0.
    if (!Frequency(o.args[0], 0) || !Frequency(o.args[1], 0)) {
        Message(Format(_("tuner-cli: sweep: the receiving frequencies, kHz, are whole numbers from "
                         "0 to %d"),
                       MaxFrequencyEditKHz));
        return false;
    }
    const auto step = TryStrToInt(o.args[2]);
    if (!step || *step <= 0) {
        Message(_("tuner-cli: sweep: the step, kHz, is a whole number greater than zero"));
        return false;
    }
    // Reached only with a positive step.
    if (!IsValidReceiverStep(*step)) {
        // The panel's warning (tuner/rule_texts.h) in the user's language.
        Message(_("tuner-cli: sweep: Warning! The step is not valid. The step must be a multiple "
                  "of 50 kHz."));
        return false;
    }
    // Every output is checked before the device, its trace and the first transaction.
    std::string error;
    // The plot path is checked here, before the device is opened or anything is written.
    if (!o.plot.empty() && !CheckRunsPlotPath(o.plot, &error)) {
        Message("tuner-cli: " + error + " " + _("The command was not carried out."));
        return false;
    }
    return true;
}

int RunSweep(CommandContext &c)
{
    const CliOptions &o = c.options;
    // CheckSweep has found them good.
    const std::int32_t from = *Frequency(o.args[0], 0);
    const std::int32_t to = *Frequency(o.args[1], 0);
    const std::int32_t step = *TryStrToInt(o.args[2]);
    // The walk supplies the list of frequencies and the plan for each one.
    SweepWalk walk(from, to, step);
    const std::vector<std::int32_t> &frequencies = walk.frequencies();
    const ReceiverSettings settings = Receiver(o);
    const LockTiming timing = Timing(o);

    std::string error;
    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    if (!out.Begin()) {
        ReportWriteFailure(out, _("The command was not carried out."));
        return ExitUsageOrDevice;
    }

    SweepProgress progress(c.progress);
    std::vector<SweepPointOutcome> outcomes; // the points written, and only those
    std::vector<PlotPoint> plot;
    bool faulted = false;
    bool interrupted = false;
    bool roundingTold = false;
    // Set only when the device did not come back, for the summary's note.
    std::optional<std::int32_t> lostAt;
    // Why the sweep ended before its last point, and the first point it did not measure.
    RunLog::Stop stop = RunLog::Stop::None;
    std::optional<std::int32_t> stoppedAt;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const TunePlan p = walk.Plan(frequencies[i], settings);
        const std::int32_t tunedKHz = Tuned(p, o.ifKHz).receiverKHz;
        // Set before every check, so after any break it names the point not measured; after a
        // complete sweep it holds the last point, passed to End with Stop::None.
        stoppedAt = tunedKHz;
        if (Interrupted()) {
            interrupted = true;
            break;
        }
        const std::string time = UtcTimestamp();
        // The timestamp is taken before tuning, so it marks when the point's tune began.
        const LockResult r = TuneAndWait(c.bus, o.ab, p.frame, timing, SleepUntil);
        if (r.interrupted) {
            interrupted = true;
            break; // a point cut short is no measurement
        }
        if (r.deviceLost) {
            // Nothing was measured here: wait for the device, then measure this point again.
            progress.Clear();
            const DeviceWait back = AwaitDevice(c.bus, o.ab, o.reconnectWait);
            if (back == DeviceWait::Back) {
                Message(Format(_("tuner-cli: the device is back; the point at %s MHz is "
                                 "measured again."),
                               MHzText(tunedKHz).c_str()));
                // Decrementing before continue makes the loop's ++i return to this same index; at
                // index 0 the unsigned i wraps to its maximum and back to 0, which is well
                // defined.
                --i;
                continue;
            }
            if (back == DeviceWait::Interrupted) {
                interrupted = true;
                break;
            }
            Message(Format(_("tuner-cli: the device did not come back within %s; the sweep is "
                             "stopped."),
                           Seconds(o.reconnectWait).c_str()));
            lostAt = tunedKHz;
            stop = RunLog::Stop::DeviceLost;
            faulted = true;
            break;
        }
        // Keep is reached only for points that were measured, never after a device loss or an
        // interruption.
        walk.Keep(p);
        // Only the first rounded point prints the note; roundingTold keeps it from repeating at
        // later points.
        if (!roundingTold && !RoundingNote(p, o.ifKHz).empty()) {
            progress.Clear();
            Message(RoundingNote(p, o.ifKHz));
            roundingTold = true;
        }
        // Clears the progress line first when standard output is the same terminal.
        progress.BeforeRecord();
        if (!out.Write(PointValues(time, o.ab, p, o.ifKHz, r))) {
            progress.Clear();
            ReportWriteFailure(out, _("The sweep is stopped."));
            stop = RunLog::Stop::OutputFailed;
            faulted = true;
            break;
        }
        // A fault reported after the record still leaves the point counted; it only changes the
        // exit code.
        faulted |= ReportFault(c.bus);
        outcomes.push_back({tunedKHz, r.answered, r.locked});
        plot.push_back(PlotPointOf(p, o.ifKHz, r));
        // i + 1 so the first point shows as 1 of the total.
        progress.Show(i + 1, frequencies.size(), tunedKHz,
                      !r.answered ? _("no answer")
                      : r.locked  ? _("locked")
                                  : _("not locked"));
    }
    progress.Clear();
    if (interrupted)
        stop = RunLog::Stop::Interrupted;
    // Every way out of the loop reaches End, with the reason and the point it stopped at.
    run.End(stop, stoppedAt);
    // The summary is printed on every way out of the loop, covering only the points that were
    // written.
    Message(SweepSummary(outcomes, lostAt) +
            (interrupted ? std::string("\n") + _("The sweep was interrupted.") : ""));

    // Titled from the run's details, its end included, as `plot` titles the saved run.
    if (!o.plot.empty()) {
        if (!WriteRunsPlot(o.plot, {{o.label, run.Texts(), plot}}, &error)) {
            Message("tuner-cli: " + error);
            faulted = true;
        }
    }

    // Exit codes in order of precedence: interrupted, then any fault, then no answer, then not
    // locked, then success.
    if (interrupted)
        return ExitInterrupted;
    if (faulted)
        return ExitUsageOrDevice;
    // E.g. one unanswered point and one unlocked point give ExitNoAcknowledge, since no answer
    // outranks not locked.
    bool anySilent = false, anyUnlocked = false;
    for (const auto &p : outcomes) {
        anySilent |= !p.answered;
        anyUnlocked |= p.answered && !p.locked;
    }
    return anySilent ? ExitNoAcknowledge : anyUnlocked ? ExitNotLocked : ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// tune: one receiver frequency, as the receiver page tunes it, and the wait for the lock.
#include "cli/commands/commands.h"
#include "cli/commands/device_wait.h"
#include "cli/commands/run_log.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "tuner/chip_fields.h"
#include "tuner/receiver.h"

bool CheckTune(const CliOptions &o, CheckedArguments &)
{
    if (!Frequency(o.args[0], 0)) {
        Message(Format(_("tuner-cli: tune: the receiving frequency, kHz, is a whole number from 0 "
                         "to %d"),
                       MaxFrequencyEditKHz));
        return false;
    }
    return true;
}

int RunTune(CommandContext &c)
{
    const std::int32_t f = *Frequency(c.options.args[0], 0); // CheckTune has found it good
    const TunePlan plan = PlanTune(f, Receiver(c.options), BandLow);
    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    if (!out.Begin()) {
        ReportWriteFailure(out, _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    if (const std::string note = RoundingNote(plan, c.options.ifKHz); !note.empty())
        Message(note);
    std::string time;
    LockResult r;
    for (;;) {
        time = UtcTimestamp();
        r = TuneAndWait(c.bus, c.options.ab, plan.frame, Timing(c.options), SleepUntil);
        if (!r.deviceLost)
            break;
        // A lost device is no chip that did not answer: wait for it, then tune again.
        const DeviceWait back = AwaitDevice(c.bus, c.options.ab, c.options.reconnectWait);
        if (back == DeviceWait::Interrupted)
            return ExitInterrupted;
        if (back == DeviceWait::Gone) {
            run.End(RunLog::Stop::DeviceLost, Tuned(plan, c.options.ifKHz).receiverKHz);
            Message(Format(_("tuner-cli: the device did not come back within %s; the frequency "
                             "is not tuned. The command was not carried out."),
                           Seconds(c.options.reconnectWait).c_str()));
            return ExitUsageOrDevice;
        }
        Message(_("tuner-cli: the device is back; the tune is done again."));
    }
    if (r.interrupted)
        return ExitInterrupted;
    if (!out.Write(PointValues(time, c.options.ab, plan, c.options.ifKHz, r))) {
        ReportWriteFailure(out, _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    run.End();
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (!r.answered) {
        Message(std::string("tuner-cli: ") +
                _("the chip did not answer (no connection to the selector)"));
        return ExitNoAcknowledge;
    }
    if (!r.locked) {
        Message(_("tuner-cli: the chip answered, but the PLL did not lock"));
        return ExitNotLocked;
    }
    return ExitOk;
}

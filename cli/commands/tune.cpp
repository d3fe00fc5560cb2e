// SPDX-License-Identifier: GPL-3.0-or-later
// tune: one receiver frequency, as the receiver page tunes it, and the wait for the lock.
#include "cli/commands/commands.h"
#include "cli/commands/run_log.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "tuner/receiver.h"

int RunTune(CommandContext &c)
{
    const auto f = Frequency(c.options.args[0], 0);
    if (!f) {
        Message("tuner-cli: tune: частота приема, кГц, — целое число от 0 до 999999");
        return ExitUsageOrDevice;
    }
    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    const TunePlan plan = PlanTune(*f, Receiver(c.options), BandLow);
    const std::string time = UtcTimestamp();
    const LockResult r = TuneAndWait(c.bus, c.options.ab, plan.frame, Timing(c.options), SleepUntil);
    out.Write(PointValues(time, c.options.ab, plan, r));
    run.End();
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (r.interrupted)
        return ExitInterrupted;
    if (!r.answered) {
        Message("tuner-cli: микросхема не ответила (нет связи с селектором)");
        return ExitNoAcknowledge;
    }
    return r.locked ? ExitOk : ExitNotLocked;
}

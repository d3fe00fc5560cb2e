// SPDX-License-Identifier: GPL-3.0-or-later
// tune: one receiver frequency, as the receiver page tunes it, and the wait for the lock.
#include "cli/commands/commands.h"
#include "cli/commands/device_wait.h"
#include "cli/commands/run_log.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "tuner/receiver.h"

int RunTune(CommandContext &c)
{
    const auto f = Frequency(c.options.args[0], 0);
    if (!f) {
        Message("tuner-cli: tune: частота приема, кГц, — целое число от 0 до 999999");
        return ExitUsageOrDevice;
    }
    const TunePlan plan = PlanTune(*f, Receiver(c.options), BandLow);
    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    if (!out.Begin()) {
        ReportWriteFailure(out, "Команда не выполнена.");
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
            Message("tuner-cli: устройство не вернулось за " + Seconds(c.options.reconnectWait) +
                    "; частота не настроена. Команда не выполнена.");
            return ExitUsageOrDevice;
        }
        Message("tuner-cli: устройство снова доступно; настройка повторяется.");
    }
    if (r.interrupted)
        return ExitInterrupted;
    if (!out.Write(PointValues(time, c.options.ab, plan, c.options.ifKHz, r))) {
        ReportWriteFailure(out, "Команда не выполнена.");
        return ExitUsageOrDevice;
    }
    run.End();
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (!r.answered) {
        Message("tuner-cli: микросхема не ответила (нет связи с селектором)");
        return ExitNoAcknowledge;
    }
    if (!r.locked) {
        Message(_("tuner-cli: the chip answered, but the PLL did not lock"));
        return ExitNotLocked;
    }
    return ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// status: the status byte, once or (--watch) at every change until Ctrl+C.
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int RunStatus(CommandContext &c)
{
    RecordWriter out(stdout, c.format,
                     {{"time", 24},
                      {"address", 4},
                      {"answered", 1},
                      {"status", 8},
                      {"power_on_reset", 1},
                      {"locked", 1},
                      {"adc", 1}});
    auto write = [&](const StatusRead &r) {
        return out.Write({Value::Text(UtcTimestamp()), Address7(c.options.ab), Value::Bool(r.acknowledged),
                   r.acknowledged ? Value::Text(ByteToBinaryText(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Bool(StatusPowerOnReset(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Bool(StatusLocked(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Int(StatusAdc(r.SB)) : Value::Null()});
    };
    if (!out.Begin()) {
        ReportWriteFailure(out, "Команда не выполнена.");
        return ExitUsageOrDevice;
    }
    StatusRead last = ReadStatus(c.bus, c.options.ab);
    if (!write(last)) {
        ReportWriteFailure(out, "Команда не выполнена.");
        return ExitUsageOrDevice;
    }
    bool faulted = ReportFault(c.bus);
    if (!c.options.watch) {
        if (faulted)
            return ExitUsageOrDevice;
        if (!last.acknowledged)
            Message("tuner-cli: микросхема не ответила (нет связи с селектором)");
        return last.acknowledged ? ExitOk : ExitNoAcknowledge;
    }
    // Until Ctrl+C, which is how a watch ends: exit code 0.
    Clock::time_point next = Clock::now() + StatusPollInterval;
    while (SleepUntil(next)) {
        next += StatusPollInterval;
        const StatusRead r = ReadStatus(c.bus, c.options.ab);
        ReportFault(c.bus);
        if ((r.acknowledged != last.acknowledged || (r.acknowledged && r.SB != last.SB)) &&
            !write(r)) {
            ReportWriteFailure(out, "Наблюдение остановлено.");
            return ExitUsageOrDevice;
        }
        last = r;
    }
    return ExitOk;
}

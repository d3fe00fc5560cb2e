// SPDX-License-Identifier: GPL-3.0-or-later
// status: the status byte, once or (--watch) at every change until Ctrl+C.
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

#include <chrono>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

int RunStatus(CommandContext &c)
{
    // The write lambda below must give one value per column, in this order.
    RecordWriter out(stdout, c.format,
                     {{"time", 24},
                      {"address", 4},
                      {"answered", 1},
                      {"status", 8},
                      {"power_on_reset", 1},
                      {"locked", 1},
                      {"adc", 1}});
    auto write = [&](const StatusRead &r) {
        // When the chip did not answer, the status-derived fields are null rather than bits of a
        // byte never received.
        return out.Write({Value::Text(UtcTimestamp()), Address7(c.options.ab),
                          Value::Bool(r.acknowledged),
                          r.acknowledged ? Value::Text(ByteToBinaryText(r.SB)) : Value::Null(),
                          r.acknowledged ? Value::Bool(StatusPowerOnReset(r.SB)) : Value::Null(),
                          r.acknowledged ? Value::Bool(StatusLocked(r.SB)) : Value::Null(),
                          r.acknowledged ? Value::Int(StatusAdc(r.SB)) : Value::Null()});
    };
    // Begin comes before the first ReadStatus, so an output that cannot be written stops the
    // command before any bus transaction.
    if (!out.Begin()) {
        ReportWriteFailure(out, _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    StatusRead last = ReadStatus(c.bus, c.options.ab);
    // A read the device refused is no reading: no record that would look like a missing chip.
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (!write(last)) {
        ReportWriteFailure(out, _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    // Taken right after the first read, for the no-answer message of a single read or of a watch
    // that never got an answer.
    const int firstError = c.bus.LastError();
    if (!c.options.watch) {
        if (!last.acknowledged)
            Message("tuner-cli: " + NoAnswerMessage(firstError));
        return last.acknowledged ? ExitOk : ExitNoAcknowledge;
    }
    // Until Ctrl+C, which is how a watch ends: exit code 0 once the chip has answered.
    bool answered = last.acknowledged;
    int lastError = firstError;
    // The next deadline moves on by a fixed interval rather than from the current time, so a slow
    // read does not shift the polling cadence.
    Clock::time_point next = Clock::now() + StatusPollInterval;
    while (SleepUntil(next)) {
        next += StatusPollInterval;
        const StatusRead r = ReadStatus(c.bus, c.options.ab);
        // Faults while watching are printed but do not stop the watch.
        ReportFault(c.bus);
        // A record is written only when the answer state flips or, while the chip answers, the
        // status byte changes; identical polls write nothing.
        if ((r.acknowledged != last.acknowledged || (r.acknowledged && r.SB != last.SB)) &&
            !write(r)) {
            ReportWriteFailure(out, _("Watching stopped."));
            return ExitUsageOrDevice;
        }
        answered = answered || r.acknowledged;
        if (!r.acknowledged)
            lastError = c.bus.LastError();
        last = r;
    }
    if (!answered) {
        Message("tuner-cli: " + NoAnswerMessage(lastError));
        return ExitNoAcknowledge;
    }
    return ExitOk;
}

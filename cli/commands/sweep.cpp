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
#include "cli/interrupt.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/rule_texts.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdio>
#include <optional>

int RunSweep(CommandContext &c)
{
    const CliOptions &o = c.options;
    const auto from = Frequency(o.args[0], 0);
    const auto to = Frequency(o.args[1], 0);
    const auto step = TryStrToInt(o.args[2]);
    if (!from || !to) {
        Message("tuner-cli: sweep: частоты приема, кГц, — целые числа от 0 до 999999");
        return ExitUsageOrDevice;
    }
    if (!step || *step <= 0 || !IsValidReceiverStep(*step)) {
        Message("tuner-cli: sweep: " + OneLine(BadStepText) + " Шаг должен быть больше нуля.");
        return ExitUsageOrDevice;
    }
    const std::vector<std::int32_t> frequencies = SweepFrequencies(*from, *to, *step);
    const ReceiverSettings settings = Receiver(o);
    const LockTiming timing = Timing(o);

    // Every output is checked before the first transaction.
    std::string error;
    if (!o.plot.empty() && !CheckRunsPlotPath(o.plot, &error)) {
        Message("tuner-cli: " + error + " Команда не выполнена.");
        return ExitUsageOrDevice;
    }
    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    if (!out.Begin()) {
        ReportWriteFailure(out, "Команда не выполнена.");
        return ExitUsageOrDevice;
    }

    SweepProgress progress(c.progress);
    std::vector<SweepPointOutcome> outcomes; // the points written, and only those
    std::vector<PlotPoint> plot;
    bool faulted = false;
    bool interrupted = false;
    bool roundingTold = false;
    std::optional<std::int32_t> lostAt;
    int band = BandLow; // the receiver page starts at LOW
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (Interrupted()) {
            interrupted = true;
            break;
        }
        const TunePlan p = PlanTune(frequencies[i], settings, band);
        const std::int32_t tunedKHz = Tuned(p, o.ifKHz).receiverKHz;
        const std::string time = UtcTimestamp();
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
                Message("tuner-cli: устройство снова доступно; точка " +
                        FixedPoint(tunedKHz / 1000.0, 3) + " МГц измеряется заново.");
                --i;
                continue;
            }
            if (back == DeviceWait::Interrupted) {
                interrupted = true;
                break;
            }
            Message("tuner-cli: устройство не вернулось за " + Seconds(o.reconnectWait) +
                    "; развертка остановлена.");
            lostAt = tunedKHz;
            faulted = true;
            break;
        }
        band = p.band;
        if (!roundingTold && !RoundingNote(p, o.ifKHz).empty()) {
            progress.Clear();
            Message(RoundingNote(p, o.ifKHz));
            roundingTold = true;
        }
        progress.BeforeRecord();
        if (!out.Write(PointValues(time, o.ab, p, o.ifKHz, r))) {
            progress.Clear();
            ReportWriteFailure(out, "Развертка остановлена.");
            faulted = true;
            break;
        }
        faulted |= ReportFault(c.bus);
        outcomes.push_back({tunedKHz, r.answered, r.locked});
        plot.push_back(PlotPointOf(p, o.ifKHz, r));
        progress.Show(i + 1, frequencies.size(), tunedKHz,
                      !r.answered ? "нет ответа"
                      : r.locked  ? "захват"
                                  : "нет захвата");
    }
    progress.Clear();
    run.End();
    Message(SweepSummary(outcomes, lostAt) + (interrupted ? "\nРазвертка прервана." : ""));

    if (!o.plot.empty()) {
        const std::string title =
            SweepPlotTitle(outcomes, {*from, *to, *step, o.ifKHz, lostAt, interrupted});
        if (!WriteRunsPlot(o.plot, {{o.label, run.Texts(), plot}}, &error, title)) {
            Message("tuner-cli: " + error);
            faulted = true;
        }
    }

    if (interrupted)
        return ExitInterrupted;
    if (faulted)
        return ExitUsageOrDevice;
    bool anySilent = false, anyUnlocked = false;
    for (const auto &p : outcomes) {
        anySilent |= !p.answered;
        anyUnlocked |= p.answered && !p.locked;
    }
    return anySilent ? ExitNoAcknowledge : anyUnlocked ? ExitNotLocked : ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// sweep: tune to each frequency of a range in turn, a record per point, a summary at the end
// and, with --plot, a picture.
#include "cli/commands/commands.h"
#include "cli/commands/run_log.h"
#include "cli/commands/run_plot.h"
#include "cli/commands/shared.h"
#include "cli/commands/sweep_summary.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/rule_texts.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdio>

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

    RecordWriter out(stdout, c.format, PointColumns());
    RunLog run(c, out);
    std::vector<SweepPointOutcome> outcomes;
    std::vector<PlotPoint> plot;
    bool faulted = false;
    bool interrupted = false;
    int band = BandLow; // the receiver page starts at LOW
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        if (Interrupted()) {
            interrupted = true;
            break;
        }
        const TunePlan p = PlanTune(frequencies[i], settings, band);
        band = p.band;
        const std::string time = UtcTimestamp();
        const LockResult r = TuneAndWait(c.bus, o.ab, p.frame, timing, SleepUntil);
        if (r.interrupted) {
            interrupted = true;
            break; // a point cut short is no measurement
        }
        out.Write(PointValues(time, o.ab, p, r));
        faulted |= ReportFault(c.bus);
        outcomes.push_back({p.frequencyKHz, r.answered, r.locked});
        plot.push_back(PlotPointOf(p, r));
        if (c.progress) {
            std::fprintf(stderr, "\r\033[K%zu/%zu  %s МГц  %s", i + 1, frequencies.size(),
                         FixedPoint(p.frequencyKHz / 1000.0, 3).c_str(),
                         !r.answered ? "нет ответа"
                         : r.locked  ? "захват"
                                     : "нет захвата");
        }
    }
    if (c.progress)
        std::fprintf(stderr, "\r\033[K");
    run.End();
    Message(SweepSummary(outcomes) + (interrupted ? "\nРазвертка прервана." : ""));

    if (!o.plot.empty()) {
        std::string error;
        if (!WriteRunsPlot(o.plot, {{o.label, run.Texts(), plot}}, &error)) {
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

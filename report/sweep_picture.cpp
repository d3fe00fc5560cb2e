// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/sweep_picture.h"

#include "report/report_text.h"
#include "text/words.h"
#include "tuner/chip_fields.h"

// Turns a unit's sweep steps into plot runs and gathers the plot's translated words. SweepRuns
// skips steps of other kinds and sweeps without points, so the result is empty when no sweep
// measured anything. Each run's details hold the measured text and the limit when present, then
// always the verdict. Names and those two detail lines pass through PrintableUtf8, but the verdict
// text is added as VerdictText returns it.
std::vector<PlotRun> SweepRuns(const UnitResult &result)
{
    std::vector<PlotRun> runs;
    for (const StepResult &s : result.steps) {
        if (s.kind != "sweep" || s.points.empty())
            continue;
        PlotRun run;
        run.name = PrintableUtf8(s.name);
        for (const MeasuredPoint &p : s.points)
            run.points.push_back({p.frequencyKHz, p.answered, p.answered && p.locked, p.lockTimeMs,
                                  p.adc, p.band, p.oscillatorKHz});
        if (!s.measured.empty())
            run.details.push_back(PrintableUtf8(TrFormat(Tr("measured: %s"), s.measured.c_str())));
        if (!s.limit.empty())
            run.details.push_back(PrintableUtf8(TrFormat(Tr("limit: %s"), s.limit.c_str())));
        run.details.push_back(VerdictText(s.verdict));
        runs.push_back(std::move(run));
    }
    return runs;
}

PlotLabels SweepLabels()
{
    PlotLabels l;
    l.title = Tr("Sweep steps");
    l.frequencyAxis = Tr("Receiving frequency, MHz");
    l.receiverRow = Tr("receiving");
    l.oscillatorRow = Tr("oscillator");
    l.oscillatorNote = Tr("oscillator = receiving + {} MHz");
    l.lockAxis = Tr("PLL lock");
    l.lockYes = Tr("yes");
    l.lockNo = Tr("no");
    l.timeAxis = Tr("Time to lock, ms");
    l.noLockTime = Tr("No point locked");
    l.adcAxis = Tr("ADC");
    l.adcNote = Tr("ADC: code 0-7 of the voltage at the chip's ADC pin (bits 2-0 of the status "
                   "byte), the last read at the point");
    l.legendLocked = Tr("locked");
    l.legendUnlocked = Tr("not locked");
    l.legendNoAnswer = Tr("the chip did not answer");
    l.emptyNote = Tr("No measured points: nothing to draw");
    // Only bands 0 to 2 get names from BandWord.
    for (int band = 0; band < 3; ++band)
        l.bandNames[band] = BandWord(band);
    // TRANSLATORS: the decimal separator of the numbers on the sweep picture's axes ("38.9").
    l.decimalSeparator = Tr(".");
    return l;
}

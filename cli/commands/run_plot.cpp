// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/run_plot.h"

#include "bus/fault_text.h"
#include "cli/commands/shared.h"
#include "cli/i18n.h"
#include "cli/output/record_writer.h"
#include "report/sweep_picture.h"
#include "text/mhz_text.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>

namespace {

using Details = std::map<std::string, std::string>;

// A missing key reads as the empty string, so every caller below treats an absent detail and one
// written empty alike: both leave their phrase or title part out.
std::string Get(const Details &d, const std::string &key)
{
    const auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
}

// A kHz value of the details as MHz; empty when it is missing or not a number.
std::string MHzOf(const Details &d, const std::string &key)
{
    // TryStrToInt keeps a detail that is not a whole number, such as "abc", from becoming a wrong
    // MHz value. The kHz-to-MHz text itself comes from ShortMHzText.
    const auto v = TryStrToInt(Get(d, key));
    return v ? ShortMHzText(*v) : std::string();
}

// What a reader needs to trust or repeat the run, in short phrases.
std::vector<std::string> Phrases(const Details &d)
{
    // The phrases come in a fixed order, from the program through the settings to the times and
    // how the run ended. Each one is added only when its detail is there, so an older file with
    // fewer keys simply gives fewer phrases.
    std::vector<std::string> out;
    // A detail's value in its phrase (format holds one %s), when the run has it.
    const auto add = [&](const std::string &key, const char *format) {
        if (const std::string v = Get(d, key); !v.empty())
            out.push_back(Format(format, v.c_str()));
    };
    add("version", "tuner-cli %s");
    add("connection", "%s");
    add("address", _("address %s"));
    if (const std::string v = MHzOf(d, "if_khz"); !v.empty())
        out.push_back(Format(_("IF %s MHz"), v.c_str()));
    // A band given on the command line replaces the oscillator split, since the low/mid limits did
    // not choose it. The split needs both limits: with only one of them, no phrase is written.
    if (const std::string band = Get(d, "forced_band"); !band.empty())
        out.push_back(Format(_("band %s given"), band.c_str()));
    else if (const std::string low = MHzOf(d, "low_max_khz"), mid = MHzOf(d, "mid_max_khz");
             !low.empty() && !mid.empty())
        out.push_back(Format(_("oscillator %s/%s %s MHz, %s/%s %s MHz"),
                             std::string(BandWord(BandLow)).c_str(),
                             std::string(BandWord(BandMid)).c_str(), low.c_str(),
                             std::string(BandWord(BandMid)).c_str(),
                             std::string(BandWord(BandHigh)).c_str(), mid.c_str()));
    add("charge_pump_ua", _("charge pump %s uA"));
    if (const std::string bits = Get(d, "test_bits"); !bits.empty())
        out.push_back(bits == "none" ? _("no test bits") : Format(_("test bits %s"), bits.c_str()));
    if (const std::string b = Get(d, "booster"); !b.empty())
        out.push_back(b == "1" ? _("booster on") : _("booster off"));
    // Only settle_ms is tested. A missing poll_ms or timeout_ms still gives the phrase, with an
    // empty number in its place.
    if (!Get(d, "settle_ms").empty())
        out.push_back(Format(_("settle %s ms, poll %s ms, timeout %s ms"),
                             Get(d, "settle_ms").c_str(), Get(d, "poll_ms").c_str(),
                             Get(d, "timeout_ms").c_str()));
    add("trace_file", _("trace %s"));
    // A start time without an end time still gives the range, with the end said to be not
    // recorded.
    if (const std::string start = Get(d, "start_time"); !start.empty()) {
        const std::string end = Get(d, "end_time");
        out.push_back(start + " – " + (end.empty() ? _("end not recorded") : end) + " (UTC)");
    }
    // stop_reason wins over the interrupted flag. The flag counts only when there is no reason at
    // all. device_lost without a stopped_at_khz that is a number drops the frequency. Any other
    // reason, such as output_failed, is shown only as "stopped".
    const std::string reason = Get(d, "stop_reason"), at = MHzOf(d, "stopped_at_khz");
    if (reason == "device_lost")
        out.push_back(at.empty() ? std::string(_("connection lost"))
                                 : Format(_("connection lost at %s MHz"), at.c_str()));
    else if (reason == "interrupted" || (reason.empty() && Get(d, "interrupted") == "1"))
        out.push_back(_("interrupted"));
    else if (!reason.empty())
        out.push_back(_("stopped"));
    return out;
}

// One run's title: the range its points cover, in the order swept (the range asked for only
// when there is none: a saved run stopped early is never titled as the whole range), why it
// ended early when its end record says so, the step and the IF. A sweep as it ends and its
// saved run read back give the same title.
std::string Title(const std::vector<RunToPlot> &runs)
{
    // Zero runs take this branch too, and the title then counts 0. Several runs get only a count,
    // as their ranges and settings may differ.
    if (runs.size() != 1)
        return Format(
            ngettext("Sweep comparison (%zu run)", "Sweep comparison (%zu runs)", runs.size()),
            runs.size());
    const Details &d = runs.front().details;
    const auto &pts = runs.front().points;
    // Both ends are taken from the first and last stored points, so a downward sweep keeps its
    // direction, with the higher frequency shown first. Only a run with no points falls back to
    // the range asked for.
    const std::string from =
        pts.empty() ? MHzOf(d, "from_khz") : ShortMHzText(pts.front().frequencyKHz);
    const std::string to = pts.empty() ? MHzOf(d, "to_khz") : ShortMHzText(pts.back().frequencyKHz);
    const std::string reason = Get(d, "stop_reason");
    std::string title;
    // When either end is missing, the title is the bare word, with no stop reason even if the run
    // ended early. Step and IF are still appended below.
    if (from.empty() || to.empty())
        title = _("Sweep");
    else if (const std::string at = MHzOf(d, "stopped_at_khz");
             reason == "device_lost" && !at.empty())
        title = Format(_("Sweep %s–%s MHz (connection lost at %s MHz)"), from.c_str(), to.c_str(),
                       at.c_str());
    else if (reason == "interrupted" || (reason.empty() && Get(d, "interrupted") == "1"))
        title = Format(_("Sweep %s–%s MHz (interrupted)"), from.c_str(), to.c_str());
    else if (!reason.empty())
        title = Format(_("Sweep %s–%s MHz (stopped)"), from.c_str(), to.c_str());
    else
        title = Format(_("Sweep %s–%s MHz"), from.c_str(), to.c_str());
    if (const std::string step = MHzOf(d, "step_khz"); !step.empty())
        title += ", " + Format(_("step %s MHz"), step.c_str());
    if (const std::string ifMHz = MHzOf(d, "if_khz"); !ifMHz.empty())
        title += ", " + Format(_("IF %s MHz"), ifMHz.c_str());
    return title;
}

// The words of the report page's picture (report/sweep_picture.h), with the run's own title.
PlotLabels Labels(const std::string &title)
{
    PlotLabels l = SweepLabels();
    l.title = title;
    return l;
}

// ".png, .svg or .pdf"
std::string ExtensionList()
{
    // Every extension but the last is joined with commas, and the last is added with "or": three
    // extensions give ".png, .svg or .pdf". With a single extension, head stays empty and that one
    // is returned alone. The list must not be empty, as back() is read.
    const auto exts = PlotFileExtensions();
    std::string head;
    for (std::size_t i = 0; i + 1 < exts.size(); ++i)
        head += (i == 0 ? "" : ", ") + std::string(exts[i]);
    const std::string last(exts.back());
    return head.empty() ? last : Format(_("%s or %s"), head.c_str(), last.c_str());
}

std::string Cause(const PlotFailure &f)
{
    // Each text ends without a full stop, because SaveFailure and PlotNameProblem add it after the
    // cause.
    switch (f.reason) {
    case PlotFailure::Reason::Extension:
        return (f.extension.empty()
                    ? std::string(_("the name has no extension"))
                    : Format(_("the extension \"%s\" is not supported"), f.extension.c_str())) +
               ". " + Format(_("Give a name with the extension %s"), ExtensionList().c_str());
    case PlotFailure::Reason::Drawing:
        return Format(_("the picture is not drawn (cairo: %s). Close other programs to free "
                        "memory, and try again"),
                      f.detail.c_str());
    case PlotFailure::Reason::File:
        break;
    }
    // The File reason leaves the switch to get here, as does any value outside the three cases.
    // "sweep.png" is the example name FileWriteCause is given.
    return FileWriteCause(f.error, "sweep.png");
}

std::string SaveFailure(const std::string &path, const PlotFailure &f)
{
    return Format(_("Could not save the sweep plot to the file \"%s\": %s."),
                  ElidePath(path).c_str(), Cause(f).c_str());
}

} // namespace

// Tuned gives the frequencies the divider really reaches for this plan and IF. The lock time's
// count is divided by 1000.0, so a count of 2500 becomes 2.5. The brace order must match
// PlotPoint's members.
PlotPoint PlotPointOf(const TunePlan &plan, std::int32_t ifKHz, const LockResult &result)
{
    const TunedFrequency tuned = Tuned(plan, ifKHz);
    return {tuned.receiverKHz,    result.answered,
            result.locked,        result.timeToLock.count() / 1000.0,
            StatusAdc(result.sb), plan.band,
            tuned.oscillatorKHz};
}

bool WriteRunsPlot(const std::string &path, const std::vector<RunToPlot> &runs, std::string *error,
                   const std::string &title)
{
    std::vector<PlotRun> plotRuns;
    for (const RunToPlot &r : runs)
        plotRuns.push_back({r.name, r.points, Phrases(r.details)});
    PlotFailure failure;
    // A title given by the caller wins. An empty one is built from the runs by Title.
    if (WriteSweepPlot(path, plotRuns, Labels(title.empty() ? Title(runs) : title), &failure))
        return true;
    if (error != nullptr)
        *error = SaveFailure(path, failure);
    return false;
}

// Worded through the same SaveFailure, so a failed check and a failed write give the user the same
// message.
bool CheckRunsPlotPath(const std::string &path, std::string *error)
{
    PlotFailure failure;
    if (CheckSweepPlotPath(path, &failure))
        return true;
    if (error != nullptr)
        *error = SaveFailure(path, failure);
    return false;
}

std::string PlotNameProblem(const std::string &path)
{
    if (IsPlotFileName(path))
        return {};
    PlotFailure f;
    f.reason = PlotFailure::Reason::Extension;
    // An extension is taken only from a dot after the last slash. "runs/sweep.gif" gives ".gif",
    // while "my.dir/plot" gives none and so the "no extension" cause. Unlike SaveFailure, the
    // message names the file but has no "Could not save" lead.
    const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        f.extension = path.substr(dot);
    return Format(_("\"%s\": %s."), ElidePath(path).c_str(), Cause(f).c_str());
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sweep_plot.h"

#include "plot/plot_canvas.h"
#include "plot/plot_files.h"
#include "text/mhz_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 1200;

constexpr Rgb kInk{0.10, 0.10, 0.10};
constexpr Rgb kMuted{0.35, 0.35, 0.35};
constexpr Rgb kGrid{0.88, 0.88, 0.88};
constexpr Rgb kLocked{0.13, 0.60, 0.22};
constexpr Rgb kUnlocked{0.86, 0.15, 0.12};
constexpr Rgb kNoAnswer{0.62, 0.62, 0.62};
constexpr Rgb kTime{0.08, 0.32, 0.72};
constexpr Rgb kAdc{0.42, 0.20, 0.62};
// The runs of a comparison: none of them green, red or grey, which mean lock states.
constexpr std::array<Rgb, 6> kRunColours{{{0.00, 0.42, 0.72},
                                          {0.90, 0.52, 0.00},
                                          {0.55, 0.22, 0.66},
                                          {0.30, 0.70, 0.90},
                                          {0.50, 0.32, 0.12},
                                          {0.10, 0.10, 0.10}}};

constexpr double kPlotLeft = 92;
constexpr double kPlotRight = kWidth - 28;
constexpr double kDetailsLeft = 24;
constexpr double kTitleSize = 18;
constexpr double kLabelSize = 12;
constexpr double kAxisTitleSize = 14;
constexpr double kNoteSize = 11.5;
constexpr double kDetailsSize = 11.5;
constexpr double kDetailsLine = 16;
constexpr int kAdcMax = 7;

struct Rect
{
    double x0, y0, x1, y1;
    double Height() const { return y1 - y0; }
    double MidY() const { return (y0 + y1) / 2; }
};

// Value to pixel, linear.
struct Scale
{
    double lo, hi, p0, p1;
    double operator()(double v) const { return p0 + (v - lo) * (p1 - p0) / (hi - lo); }
};

double MHz(std::int32_t kHz) { return kHz / 1000.0; }

// One run's points in frequency order, each owning the stretch of the axis nearer to it than
// to its neighbours, so runs of equal points become solid blocks however dense the sweep is.
struct Sweep
{
    std::vector<PlotPoint> points;
    std::vector<double> left, right; // MHz
    double lo = 0, hi = 1;           // its range, MHz
    Rgb colour;
};

Sweep Arrange(const std::vector<PlotPoint> &in, Rgb colour)
{
    Sweep s;
    s.colour = colour;
    s.points = in;
    std::stable_sort(s.points.begin(), s.points.end(),
                     [](const auto &a, const auto &b) { return a.frequencyKHz < b.frequencyKHz; });
    const std::size_t n = s.points.size();
    if (n == 0)
        return s;
    const double first = MHz(s.points.front().frequencyKHz);
    const double last = MHz(s.points.back().frequencyKHz);
    // Half an average step at either end; a lone point gets a 1 MHz wide axis.
    double pad = n > 1 ? (last - first) / static_cast<double>(n - 1) / 2 : 0;
    if (pad <= 0)
        pad = 0.5;
    s.lo = first - pad;
    s.hi = last + pad;
    s.left.resize(n);
    s.right.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double f = MHz(s.points[i].frequencyKHz);
        s.left[i] = i == 0 ? s.lo : (MHz(s.points[i - 1].frequencyKHz) + f) / 2;
        s.right[i] = i + 1 == n ? s.hi : (f + MHz(s.points[i + 1].frequencyKHz)) / 2;
    }
    return s;
}

// Calls fn(first, last, key) for each run of neighbours with the same key.
template <class Key, class Fn> void ForRuns(const Sweep &s, Key key, Fn fn)
{
    const std::size_t n = s.points.size();
    std::size_t first = 0;
    for (std::size_t i = 1; i <= n; ++i) {
        if (i < n && key(s.points[i]) == key(s.points[first]))
            continue;
        fn(first, i - 1, key(s.points[first]));
        first = i;
    }
}

// A run's pixel span, at least minWidth wide so a single point among thousands still shows.
std::pair<double, double> Span(const Sweep &s, const Scale &x, std::size_t first, std::size_t last,
                               double minWidth)
{
    double a = x(s.left[first]);
    double b = x(s.right[last]);
    if (b - a < minWidth) {
        const double mid = (a + b) / 2;
        a = mid - minWidth / 2;
        b = mid + minWidth / 2;
    }
    return {a, b};
}

// A tick value with only the decimals the step needs, and the caller's decimal separator.
std::string FormatTick(double v, double step, const std::string &separator)
{
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
    std::string s = buf;
    if (const std::size_t point = s.find('.'); point != std::string::npos)
        s.replace(point, 1, separator);
    return s;
}

// "{}" in a label replaced by a value.
std::string Filled(std::string text, const std::string &value)
{
    if (const std::size_t at = text.find("{}"); at != std::string::npos)
        text.replace(at, 2, value);
    return text;
}

// --- What is drawn, and where ---

// A line of the details block: its run's swatch and name on the first line of a run.
struct DetailLine
{
    std::size_t run;
    std::string head; // bold, first line of a run only
    std::string text;
};

struct Layout
{
    std::vector<Sweep> sweeps;
    bool compare = false; // more than one run: colours by run, a legend of runs
    double lo = 0, hi = 1;
    double legendY = 54;
    std::vector<std::vector<std::size_t>> legendRows; // runs on each row of the run legend
    Rect lock{}, time{}, adc{};
    std::optional<std::int32_t> oscillatorOffsetKHz;
    double axisTitleY = 0;
    double detailsTop = 0;
    std::vector<DetailLine> details;
    double timeTop = 1;
    int height = 0;
    std::array<Rect, 3> Panels() const { return {lock, time, adc}; }
};

// The distance of every oscillator from its receiver frequency, when all share one: the
// divider's 50 kHz grid may move single points by less than a step, which the axis cannot show.
std::optional<std::int32_t> OscillatorOffsetKHz(const std::vector<PlotRun> &runs)
{
    std::int32_t lo = 0, hi = 0;
    bool any = false;
    for (const PlotRun &r : runs)
        for (const PlotPoint &p : r.points) {
            if (p.oscillatorKHz <= 0)
                return std::nullopt;
            const std::int32_t d = p.oscillatorKHz - p.frequencyKHz;
            lo = any ? std::min(lo, d) : d;
            hi = any ? std::max(hi, d) : d;
            any = true;
        }
    if (!any || hi - lo > 50)
        return std::nullopt;
    return lo + (hi - lo) / 2;
}

// The run legend's entries: a short line of the run's colour, its number and name.
std::string LegendText(std::size_t run, const PlotRun &r)
{
    return std::to_string(run + 1) + (r.name.empty() ? "" : "  " + r.name);
}
constexpr double kLegendSwatch = 22;
constexpr double kLegendGap = 30;

std::vector<std::vector<std::size_t>> LegendRows(cairo_t *cr, const std::vector<PlotRun> &runs)
{
    std::vector<std::vector<std::size_t>> rows(1);
    double used = 0;
    const double room = kWidth - 2 * kDetailsLeft;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const double w =
            kLegendSwatch + 6 + TextWidth(cr, LegendText(i, runs[i]), kLabelSize, false);
        if (!rows.back().empty() && used + kLegendGap + w > room) {
            rows.emplace_back();
            used = 0;
        }
        used += (rows.back().empty() ? 0 : kLegendGap) + w;
        rows.back().push_back(i);
    }
    return rows;
}

// The details as lines: phrases joined by "; " while they fit, a run's name ahead of them.
std::vector<DetailLine> DetailLines(cairo_t *cr, const std::vector<PlotRun> &runs, bool compare)
{
    std::vector<DetailLine> lines;
    const double indent = compare ? kLegendSwatch + 8 : 0;
    const double room = kWidth - 2 * kDetailsLeft - indent;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const PlotRun &r = runs[i];
        if (r.details.empty() && !compare)
            continue;
        DetailLine line{i, compare ? LegendText(i, r) : r.name, {}};
        double used = line.head.empty() ? 0 : TextWidth(cr, line.head + "   ", kDetailsSize, true);
        for (const std::string &phrase : r.details) {
            const std::string piece = line.text.empty() ? phrase : "; " + phrase;
            const double w = TextWidth(cr, piece, kDetailsSize, false);
            if (used + w > room && (!line.text.empty() || !line.head.empty())) {
                lines.push_back(line);
                line = {i, {}, phrase};
                used = TextWidth(cr, phrase, kDetailsSize, false);
                continue;
            }
            line.text += piece;
            used += w;
        }
        lines.push_back(line);
    }
    return lines;
}

Layout Arrange(cairo_t *cr, const std::vector<PlotRun> &runs)
{
    Layout l;
    l.compare = runs.size() > 1;
    bool any = false;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Rgb colour = l.compare ? kRunColours[i % kRunColours.size()] : kTime;
        l.sweeps.push_back(Arrange(runs[i].points, colour));
        const Sweep &s = l.sweeps.back();
        if (s.points.empty())
            continue;
        l.lo = any ? std::min(l.lo, s.lo) : s.lo;
        l.hi = any ? std::max(l.hi, s.hi) : s.hi;
        any = true;
    }
    double y = l.legendY;
    if (l.compare) {
        l.legendRows = LegendRows(cr, runs);
        y += 22 * static_cast<double>(l.legendRows.size());
    }
    const double top = y + 40; // the band names sit between the legend and the panels
    const double lockHeight =
        l.compare ? std::max(96.0, 24.0 * static_cast<double>(runs.size()) + 12) : 96;
    l.lock = {kPlotLeft, top, kPlotRight, top + lockHeight};
    l.time = {kPlotLeft, l.lock.y1 + 22, kPlotRight, l.lock.y1 + 22 + 258};
    l.adc = {kPlotLeft, l.time.y1 + 28, kPlotRight, l.time.y1 + 28 + 228};
    l.oscillatorOffsetKHz = OscillatorOffsetKHz(runs);
    l.axisTitleY = l.adc.y1 + (l.oscillatorOffsetKHz ? 64 : 48);
    l.detailsTop = l.axisTitleY + 34;
    l.details = DetailLines(cr, runs, l.compare);
    l.timeTop = PlotTimeAxisTop(runs);
    l.height = static_cast<int>(
        std::ceil(l.details.empty()
                      ? l.axisTitleY + 26
                      : l.detailsTop + kDetailsLine * static_cast<double>(l.details.size()) + 10));
    return l;
}

// --- Frame, axes, labels ---

void DrawTitle(Canvas &c, const PlotLabels &labels)
{
    const double size = FittingSize(c.cr, labels.title, kTitleSize, true, kWidth - 40);
    SetColour(c.cr, kInk);
    Text(c, labels.title, kWidth / 2.0, 30, size, TextAlign::Center, true);
}

// Only the states the runs have, so a colour in the legend always means something on the plot.
void DrawStateLegend(Canvas &c, const Layout &l, const PlotLabels &labels)
{
    struct Item
    {
        Rgb colour;
        std::string text;
    };
    const auto has = [&](auto test) {
        return std::any_of(l.sweeps.begin(), l.sweeps.end(), [&](const Sweep &s) {
            return std::any_of(s.points.begin(), s.points.end(), test);
        });
    };
    std::vector<Item> items;
    if (has([](const PlotPoint &p) { return p.answered && p.locked; }))
        items.push_back({kLocked, labels.legendLocked});
    if (has([](const PlotPoint &p) { return p.answered && !p.locked; }))
        items.push_back({kUnlocked, labels.legendUnlocked});
    if (has([](const PlotPoint &p) { return !p.answered; }))
        items.push_back({kNoAnswer, labels.legendNoAnswer});

    const double swatch = 11, gap = 28, y = l.legendY;
    const auto itemWidth = [&](const Item &item) {
        return swatch + 6 + TextWidth(c.cr, item.text, kLabelSize, false);
    };
    double total = -gap;
    for (const Item &item : items)
        total += itemWidth(item) + gap;
    double x = (kWidth - total) / 2;
    for (const Item &item : items) {
        SetColour(c.cr, item.colour);
        cairo_rectangle(c.cr, x, y - swatch + 1, swatch, swatch);
        cairo_fill(c.cr);
        SetColour(c.cr, kInk);
        Text(c, item.text, x + swatch + 6, y, kLabelSize, TextAlign::Left);
        x += itemWidth(item) + gap;
    }
}

void RunSwatch(cairo_t *cr, Rgb colour, double x, double y)
{
    cairo_set_line_width(cr, 3);
    SetColour(cr, colour);
    cairo_move_to(cr, x, y - 4);
    cairo_line_to(cr, x + kLegendSwatch, y - 4);
    cairo_stroke(cr);
}

// Each run's colour, number and name, centred in rows under the state legend.
void DrawRunLegend(Canvas &c, const Layout &l, const std::vector<PlotRun> &runs)
{
    double y = l.legendY;
    for (const auto &row : l.legendRows) {
        y += 22;
        double total = -kLegendGap;
        for (std::size_t i : row)
            total += kLegendSwatch + 6 +
                     TextWidth(c.cr, LegendText(i, runs[i]), kLabelSize, false) + kLegendGap;
        double x = (kWidth - total) / 2;
        for (std::size_t i : row) {
            RunSwatch(c.cr, l.sweeps[i].colour, x, y);
            SetColour(c.cr, kInk);
            const std::string text = LegendText(i, runs[i]);
            Text(c, text, x + kLegendSwatch + 6, y, kLabelSize, TextAlign::Left);
            x += kLegendSwatch + 6 + TextWidth(c.cr, text, kLabelSize, false) + kLegendGap;
        }
    }
}

void DrawXGrid(Canvas &c, const Layout &l, const Scale &x, const std::vector<double> &ticks)
{
    cairo_set_line_width(c.cr, 1);
    SetColour(c.cr, kGrid);
    for (const Rect &panel : l.Panels())
        for (double t : ticks)
            VLine(c.cr, x(t), panel.y0, panel.y1);
    cairo_stroke(c.cr);
}

void DrawFrame(Canvas &c, const Rect &panel)
{
    cairo_set_line_width(c.cr, 1);
    SetColour(c.cr, kMuted);
    cairo_rectangle(c.cr, Crisp(panel.x0), Crisp(panel.y0), std::floor(panel.x1 - panel.x0),
                    std::floor(panel.Height()));
    cairo_stroke(c.cr);
}

struct Tick
{
    double value;
    std::string label;
};

// Grid lines across a panel, tick marks and labels left of it, then its turned title.
void DrawYAxis(Canvas &c, const Rect &panel, const Scale &y, const std::vector<Tick> &ticks,
               const std::string &title, bool grid)
{
    cairo_set_line_width(c.cr, 1);
    if (grid) {
        SetColour(c.cr, kGrid);
        for (const Tick &t : ticks)
            HLine(c.cr, panel.x0, panel.x1, y(t.value));
        cairo_stroke(c.cr);
    }
    SetColour(c.cr, kMuted);
    for (const Tick &t : ticks)
        HLine(c.cr, panel.x0 - 4, panel.x0, y(t.value));
    cairo_stroke(c.cr);
    SetColour(c.cr, kInk);
    for (const Tick &t : ticks)
        Text(c, t.label, panel.x0 - 7, y(t.value) + kLabelSize * 0.35, kLabelSize,
             TextAlign::Right);
    VerticalText(c, title, 30, panel.MidY(), kAxisTitleSize, panel.Height() - 8);
}

// Tick labels that would overlap their neighbour, or the row's caption ending at `after`, are
// left out.
void TickRow(Canvas &c, const Scale &x, const std::vector<double> &values, double offset,
             double step, double y, Rgb colour, const std::string &separator, double after = -1e9)
{
    SetColour(c.cr, colour);
    double lastEnd = after;
    for (double v : values) {
        const std::string label = FormatTick(v, step, separator);
        const double px = x(v - offset);
        const double w = TextWidth(c.cr, label, kLabelSize, false);
        if (px - w / 2 < lastEnd + 6 || px < kPlotLeft - 1 || px > kPlotRight + 1)
            continue;
        Text(c, label, px, y, kLabelSize, TextAlign::Center);
        lastEnd = px + w / 2;
    }
}

// The receiver frequency's ticks, the oscillator's under them when all runs share its offset.
void DrawXAxis(Canvas &c, const Layout &l, const Scale &x, const std::vector<double> &ticks,
               const PlotLabels &labels)
{
    const Rect &bottom = l.adc;
    cairo_set_line_width(c.cr, 1);
    SetColour(c.cr, kMuted);
    for (double t : ticks)
        VLine(c.cr, x(t), bottom.y1, bottom.y1 + 4);
    cairo_stroke(c.cr);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
    // The rows' captions end 10 points left of the panels: a first label at the very left edge
    // would run into "прием" or "гетеродин".
    const bool captions = l.oscillatorOffsetKHz && !ticks.empty();
    const double captionEnd = kPlotLeft - 10;
    const std::string &separator = labels.decimalSeparator;
    TickRow(c, x, ticks, 0, step, bottom.y1 + 19, kInk, separator, captions ? captionEnd : -1e9);
    if (captions) {
        const double offset = MHz(*l.oscillatorOffsetKHz);
        const std::vector<double> osc = PlotTicks(l.lo + offset, l.hi + offset,
                                                  static_cast<int>((kPlotRight - kPlotLeft) / 90));
        const double oscStep = osc.size() > 1 ? osc[1] - osc[0] : 1;
        TickRow(c, x, osc, offset, oscStep, bottom.y1 + 38, kMuted, separator, captionEnd);
        SetColour(c.cr, kInk);
        Text(c, labels.receiverRow, captionEnd, bottom.y1 + 19, kLabelSize, TextAlign::Right);
        SetColour(c.cr, kMuted);
        Text(c, labels.oscillatorRow, captionEnd, bottom.y1 + 38, kLabelSize, TextAlign::Right);
        Text(c, Filled(labels.oscillatorNote, ShortMHzText(*l.oscillatorOffsetKHz, separator)),
             kPlotRight, l.axisTitleY, kLabelSize, TextAlign::Right);
    }
    SetColour(c.cr, kInk);
    Text(c, labels.frequencyAxis, (bottom.x0 + bottom.x1) / 2, l.axisTitleY, kAxisTitleSize,
         TextAlign::Center);
}

std::string BandName(const PlotLabels &labels, int band)
{
    return band >= 0 && band <= 2 ? labels.bandNames[band] : std::to_string(band);
}

// Dashed lines through all panels where the band sent changes; each region named above the
// panels when its name fits in it. The boundaries are those of all runs' points together, so
// runs side by side (a test plan's sweep of each band) have theirs between them and every band
// named. Runs that disagree where they overlap (one sweep with other band limits) get each
// its own lines in its own colour, and no names.
void DrawBands(Canvas &c, const Layout &l, const Scale &x, const PlotLabels &labels)
{
    std::vector<PlotPoint> all;
    for (const Sweep &s : l.sweeps)
        all.insert(all.end(), s.points.begin(), s.points.end());
    std::stable_sort(all.begin(), all.end(),
                     [](const auto &a, const auto &b) { return a.frequencyKHz < b.frequencyKHz; });
    const std::vector<double> together = PlotBandBoundariesKHz(all);
    // A run agrees when its own boundaries are exactly those of all runs within its range.
    bool same = true;
    for (const Sweep &s : l.sweeps) {
        if (s.points.empty())
            continue;
        std::vector<double> within;
        for (const double kHz : together)
            if (kHz > s.points.front().frequencyKHz && kHz < s.points.back().frequencyKHz)
                within.push_back(kHz);
        same = same && PlotBandBoundariesKHz(s.points) == within;
    }

    const double dash[] = {5, 3};
    cairo_set_dash(c.cr, dash, 2, 0);
    cairo_set_line_width(c.cr, 1.2);
    if (same) {
        SetColour(c.cr, kMuted, 0.8);
        for (const double kHz : together)
            for (const Rect &panel : l.Panels())
                VLine(c.cr, x(kHz / 1000), panel.y0, panel.y1);
        cairo_stroke(c.cr);
    } else {
        for (const Sweep &s : l.sweeps) {
            SetColour(c.cr, s.colour, 0.8);
            for (const double kHz : PlotBandBoundariesKHz(s.points))
                for (const Rect &panel : l.Panels())
                    VLine(c.cr, x(kHz / 1000), panel.y0, panel.y1);
            cairo_stroke(c.cr);
        }
    }
    cairo_set_dash(c.cr, nullptr, 0, 0);
    if (!same || all.empty())
        return;

    // The band of a region is that of its first point: the first point right of its left edge.
    std::vector<double> edges{l.lo};
    for (const double kHz : together)
        edges.push_back(kHz / 1000);
    edges.push_back(l.hi);
    std::size_t point = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        while (point + 1 < all.size() && MHz(all[point].frequencyKHz) < edges[i])
            ++point;
        const std::string name = BandName(labels, all[point].band);
        const double a = x(edges[i]), b = x(edges[i + 1]);
        if (TextWidth(c.cr, name, 13, true) + 8 > b - a)
            continue;
        SetColour(c.cr, kMuted);
        Text(c, name, (a + b) / 2, l.lock.y0 - 9, 13, TextAlign::Center, true);
    }
}

// --- Data ---

enum class Lock
{
    Unknown,
    Yes,
    No
};

Lock LockOf(const PlotPoint &p)
{
    if (!p.answered)
        return Lock::Unknown;
    return p.locked ? Lock::Yes : Lock::No;
}

Rgb LockColour(Lock lock)
{
    return lock == Lock::Yes ? kLocked : lock == Lock::No ? kUnlocked : kNoAnswer;
}

// One run: grey across all panels where the chip did not answer, since nothing is known there.
void DrawUnanswered(Canvas &c, const Layout &l, const Sweep &s, const Scale &x)
{
    SetColour(c.cr, kNoAnswer, 0.6);
    ForRuns(
        s, [](const PlotPoint &p) { return p.answered; },
        [&](std::size_t first, std::size_t last, bool answered) {
            if (answered)
                return;
            const auto [a, b] = Span(s, x, first, last, 3);
            for (const Rect &panel : l.Panels())
                cairo_rectangle(c.cr, a, panel.y0, b - a, panel.Height());
        });
    cairo_fill(c.cr);
}

// One run: two rows, locked points fill the upper one green, unlocked ones the lower one red.
// Several: a row a run, numbered as in the legend, green, red or grey along it.
void DrawLockPanel(Canvas &c, const Layout &l, const Scale &x, const PlotLabels &labels)
{
    const Rect &p = l.lock;
    if (!l.compare) {
        const double mid = p.MidY();
        DrawYAxis(c, p, {0, 1, p.y1, p.y0}, {{0.75, labels.lockYes}, {0.25, labels.lockNo}},
                  labels.lockAxis, false);
        if (l.sweeps.empty())
            return;
        const Sweep &s = l.sweeps.front();
        for (Lock want : {Lock::Yes, Lock::No}) {
            const double y0 = want == Lock::Yes ? p.y0 + 6 : mid + 3;
            const double y1 = want == Lock::Yes ? mid - 3 : p.y1 - 6;
            ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
                if (lock != want)
                    return;
                const auto [a, b] = Span(s, x, first, last, 1.5);
                cairo_rectangle(c.cr, a, y0, b - a, y1 - y0);
            });
            SetColour(c.cr, LockColour(want));
            cairo_fill(c.cr);
        }
        return;
    }
    const double n = static_cast<double>(l.sweeps.size());
    const double rowHeight = (p.Height() - 8) / n;
    std::vector<Tick> ticks;
    for (std::size_t i = 0; i < l.sweeps.size(); ++i)
        ticks.push_back({static_cast<double>(i), std::to_string(i + 1)});
    const Scale rows{-0.5, n - 0.5, p.y0 + 4, p.y1 - 4};
    DrawYAxis(c, p, rows, ticks, labels.lockAxis, false);
    for (std::size_t i = 0; i < l.sweeps.size(); ++i) {
        const Sweep &s = l.sweeps[i];
        const double mid = rows(static_cast<double>(i));
        RunSwatch(c.cr, s.colour, kPlotLeft - 48, mid + 4);
        for (Lock want : {Lock::Yes, Lock::No, Lock::Unknown}) {
            ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
                if (lock != want)
                    return;
                const auto [a, b] = Span(s, x, first, last, 1.5);
                cairo_rectangle(c.cr, a, mid - rowHeight / 2 + 3, b - a, rowHeight - 6);
            });
            SetColour(c.cr, LockColour(want));
            cairo_fill(c.cr);
        }
    }
}

// One stroke per few hundred segments: stroking one path of 20 000 overlapping segments
// makes cairo's stroker slow, while the joins between pieces cannot be seen.
void StrokeInPieces(cairo_t *cr, const std::vector<std::pair<double, double>> &line)
{
    constexpr std::size_t kPiece = 256;
    for (std::size_t start = 0; start + 1 < line.size(); start += kPiece) {
        const std::size_t end = std::min(line.size(), start + kPiece + 1);
        cairo_move_to(cr, line[start].first, line[start].second);
        for (std::size_t i = start + 1; i < end; ++i)
            cairo_line_to(cr, line[i].first, line[i].second);
        cairo_stroke(cr);
    }
}

// Locked points as a line of their lock times, broken where a point did not lock: those are
// in the lock panel, and the axis is scaled to what was measured.
void DrawTimePanel(Canvas &c, const Layout &l, const Scale &x, const PlotLabels &labels)
{
    const Rect &p = l.time;
    const Scale y{0, l.timeTop, p.y1, p.y0};
    const std::vector<double> values = PlotTicks(0, l.timeTop, 6);
    const double step = values.size() > 1 ? values[1] - values[0] : l.timeTop;
    std::vector<Tick> ticks;
    for (double v : values)
        ticks.push_back({v, FormatTick(v, step, labels.decimalSeparator)});
    DrawYAxis(c, p, y, ticks, labels.timeAxis, true);

    bool anyLocked = false;
    cairo_set_line_width(c.cr, 1.3);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    for (const Sweep &s : l.sweeps) {
        // Dots as well when points are far enough apart to be told apart, and always for a
        // lone locked point, which has no line to be part of.
        const bool sparse = (p.x1 - p.x0) / static_cast<double>(s.points.size()) >= 6;
        SetColour(c.cr, s.colour);
        ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
            if (lock != Lock::Yes)
                return;
            std::vector<std::pair<double, double>> line;
            for (std::size_t i = first; i <= last; ++i) {
                const double t = s.points[i].lockTimeMs;
                if (!std::isfinite(t))
                    continue;
                const double px = x(MHz(s.points[i].frequencyKHz));
                line.emplace_back(px, y(std::clamp(t, 0.0, l.timeTop)));
            }
            anyLocked |= !line.empty();
            StrokeInPieces(c.cr, line);
            if (sparse || line.size() == 1)
                for (const auto &[px, py] : line) {
                    cairo_new_sub_path(c.cr);
                    cairo_arc(c.cr, px, py, 2.5, 0, 2 * std::numbers::pi);
                }
            cairo_fill(c.cr);
        });
    }
    if (!anyLocked && std::any_of(l.sweeps.begin(), l.sweeps.end(),
                                  [](const Sweep &s) { return !s.points.empty(); })) {
        SetColour(c.cr, kMuted);
        Text(c, labels.noLockTime, (p.x0 + p.x1) / 2, p.MidY(), 14, TextAlign::Center);
    }
}

// The ADC value as steps, each point holding its value over its own stretch of the axis; one
// run with a light fill under it, several a little apart so equal values stay visible. Broken
// where the chip did not answer.
void DrawAdcPanel(Canvas &c, const Layout &l, const Scale &x, const PlotLabels &labels)
{
    const Rect &p = l.adc;
    const Scale y{-0.5, kAdcMax + 0.5, p.y1, p.y0};
    std::vector<Tick> ticks;
    for (int v = 0; v <= kAdcMax; ++v)
        ticks.push_back({static_cast<double>(v), std::to_string(v)});
    DrawYAxis(c, p, y, ticks, labels.adcAxis, true);
    SetColour(c.cr, kMuted);
    const double noteSize = FittingSize(c.cr, labels.adcNote, kNoteSize, false, p.x1 - p.x0);
    Text(c, labels.adcNote, p.x0, p.y0 - 8, noteSize, TextAlign::Left);

    cairo_set_line_width(c.cr, 1.3);
    const double n = static_cast<double>(l.sweeps.size());
    for (std::size_t k = 0; k < l.sweeps.size(); ++k) {
        const Sweep &s = l.sweeps[k];
        const double shift = l.compare ? (static_cast<double>(k) - (n - 1) / 2) * 3 : 0;
        const Rgb colour = l.compare ? s.colour : kAdc;
        ForRuns(
            s, [](const PlotPoint &pt) { return pt.answered; },
            [&](std::size_t first, std::size_t last, bool answered) {
                if (!answered)
                    return;
                std::vector<std::pair<double, double>> line;
                for (std::size_t i = first; i <= last; ++i) {
                    const double level = y(std::clamp(s.points[i].adc, 0, kAdcMax)) + shift;
                    line.emplace_back(x(s.left[i]), level);
                    line.emplace_back(x(s.right[i]), level);
                }
                if (!l.compare) {
                    cairo_move_to(c.cr, line.front().first, y(-0.5));
                    for (const auto &[px, py] : line)
                        cairo_line_to(c.cr, px, py);
                    cairo_line_to(c.cr, line.back().first, y(-0.5));
                    cairo_close_path(c.cr);
                    SetColour(c.cr, colour, 0.15);
                    cairo_fill(c.cr);
                }
                SetColour(c.cr, colour);
                StrokeInPieces(c.cr, line);
            });
    }
}

void DrawDetails(Canvas &c, const Layout &l)
{
    double y = l.detailsTop;
    const double indent = l.compare ? kLegendSwatch + 8 : 0;
    for (const DetailLine &line : l.details) {
        double x = kDetailsLeft + indent;
        if (!line.head.empty()) {
            if (l.compare)
                RunSwatch(c.cr, l.sweeps[line.run].colour, kDetailsLeft, y);
            SetColour(c.cr, kInk);
            Text(c, line.head, x, y, kDetailsSize, TextAlign::Left, true);
            x += TextWidth(c.cr, line.head + "   ", kDetailsSize, true);
        }
        // A single phrase longer than the line (a long adapter name) is made smaller.
        SetColour(c.cr, kMuted);
        const double size =
            FittingSize(c.cr, line.text, kDetailsSize, false, kWidth - kDetailsLeft - x);
        Text(c, line.text, x, y, size, TextAlign::Left);
        y += kDetailsLine;
    }
}

void Draw(Canvas &c, const Layout &l, const std::vector<PlotRun> &runs, const PlotLabels &labels)
{
    cairo_t *cr = c.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const bool empty = std::all_of(l.sweeps.begin(), l.sweeps.end(),
                                   [](const Sweep &s) { return s.points.empty(); });
    const Scale x{l.lo, l.hi, kPlotLeft, kPlotRight};
    DrawTitle(c, labels);
    DrawStateLegend(c, l, labels);
    if (l.compare)
        DrawRunLegend(c, l, runs);
    std::vector<double> xTicks;
    if (!empty)
        xTicks = PlotTicks(l.lo, l.hi, static_cast<int>((kPlotRight - kPlotLeft) / 90));
    DrawXGrid(c, l, x, xTicks);
    if (!l.compare && !empty)
        DrawUnanswered(c, l, l.sweeps.front(), x);
    DrawLockPanel(c, l, x, labels);
    DrawTimePanel(c, l, x, labels);
    DrawAdcPanel(c, l, x, labels);
    if (empty) {
        SetColour(c.cr, kMuted);
        Text(c, labels.emptyNote, (kPlotLeft + kPlotRight) / 2, l.time.MidY(), 16,
             TextAlign::Center);
    } else {
        DrawBands(c, l, x, labels);
    }
    for (const Rect &panel : l.Panels())
        DrawFrame(c, panel);
    DrawXAxis(c, l, x, xTicks, labels);
    DrawDetails(c, l);
}

// The layout needs text widths before the surface exists (its height follows the details).
Layout Measure(const std::vector<PlotRun> &runs)
{
    cairo_surface_t *scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t *cr = cairo_create(scratch);
    Layout l = Arrange(cr, runs);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
    return l;
}

bool Fail(PlotFailure *failure, PlotFailure f)
{
    if (failure != nullptr)
        *failure = std::move(f);
    return false;
}

constexpr std::string_view kExtensions[] = {".png", ".svg", ".pdf"};

} // namespace

std::span<const std::string_view> PlotFileExtensions() { return kExtensions; }

bool IsPlotFileName(const std::string &path)
{
    return PlotFormatOf(PlotExtension(path)).has_value();
}

std::vector<double> PlotTicks(double lo, double hi, int maxCount)
{
    if (!(hi > lo) || maxCount < 1 || !std::isfinite(lo) || !std::isfinite(hi))
        return {};
    const double raw = (hi - lo) / maxCount;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw) {
            step = m * magnitude;
            break;
        }
    std::vector<double> ticks;
    // Counted from a whole multiple of the step so 0.1 + 0.2 rounding never creeps in.
    const double first = std::ceil(lo / step - 1e-9);
    for (double k = first; k * step <= hi + step * 1e-9; ++k)
        ticks.push_back(k * step);
    return ticks;
}

std::vector<double> PlotBandBoundariesKHz(const std::vector<PlotPoint> &points)
{
    std::vector<PlotPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto &a, const auto &b) { return a.frequencyKHz < b.frequencyKHz; });
    std::vector<double> edges;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        if (sorted[i].band != sorted[i - 1].band)
            edges.push_back(
                (static_cast<double>(sorted[i - 1].frequencyKHz) + sorted[i].frequencyKHz) / 2);
    return edges;
}

double PlotTimeAxisTop(const std::vector<PlotRun> &runs)
{
    double longest = 0;
    for (const PlotRun &r : runs)
        for (const PlotPoint &p : r.points)
            if (p.answered && p.locked && std::isfinite(p.lockTimeMs))
                longest = std::max(longest, p.lockTimeMs);
    if (!(longest > 0))
        return 1;
    // The step PlotTicks would take for about five ticks, and the first multiple of it that
    // leaves a little room above the longest time.
    const std::vector<double> ticks = PlotTicks(0, longest * 1.05, 5);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : longest * 1.05;
    return std::ceil(longest * 1.05 / step - 1e-9) * step;
}

bool CheckSweepPlotPath(const std::string &path, PlotFailure *failure)
{
    const std::string ext = PlotExtension(path);
    if (!PlotFormatOf(ext))
        return Fail(failure, {PlotFailure::Reason::Extension, ext, {}, 0});
    // Created and removed again, or an existing file opened without cutting it: the folder,
    // the rights and the name all checked, and nothing left behind.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(failure, {PlotFailure::Reason::File, ext, {}, errno});
    close(fd);
    if (created)
        unlink(path.c_str());
    return true;
}

PlotSize SweepPlotSize(const std::vector<PlotRun> &runs) { return {kWidth, Measure(runs).height}; }

void DrawSweepPlot(cairo_t *cr, const std::vector<PlotRun> &runs, const PlotLabels &labels)
{
    const Layout layout = Measure(runs);
    // The picture paints its own background: kept to its rectangle on a larger page.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, kWidth, layout.height);
    cairo_clip(cr);
    Canvas canvas{cr, {}};
    Draw(canvas, layout, runs, labels);
    cairo_restore(cr);
}

bool WriteSweepPlot(const std::string &path, const std::vector<PlotRun> &runs,
                    const PlotLabels &labels, PlotFailure *failure)
{
    const std::string ext = PlotExtension(path);
    const std::optional<PlotFormat> format = PlotFormatOf(ext);
    if (!format)
        return Fail(failure, {PlotFailure::Reason::Extension, ext, {}, 0});
    const Layout layout = Measure(runs);
    std::string bytes;
    const cairo_status_t status = RenderPlot(
        *format, kWidth, layout.height, [&](Canvas &c) { Draw(c, layout, runs, labels); }, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail(failure,
                    {PlotFailure::Reason::Drawing, ext, cairo_status_to_string(status), 0});
    if (const int err = WriteWholeFile(path, bytes))
        return Fail(failure, {PlotFailure::Reason::File, ext, {}, err});
    return true;
}

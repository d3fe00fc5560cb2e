// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sweep_plot.h"

#include "bus/fault_text.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

struct Rgb
{
    double r, g, b;
};
constexpr Rgb kInk{0.10, 0.10, 0.10};
constexpr Rgb kMuted{0.35, 0.35, 0.35};
constexpr Rgb kGrid{0.88, 0.88, 0.88};
constexpr Rgb kLocked{0.13, 0.60, 0.22};
constexpr Rgb kUnlocked{0.86, 0.15, 0.12};
constexpr Rgb kNoAnswer{0.62, 0.62, 0.62};
constexpr Rgb kTime{0.08, 0.32, 0.72};
constexpr Rgb kAdc{0.42, 0.20, 0.62};

struct Rect
{
    double x0, y0, x1, y1;
    double Height() const { return y1 - y0; }
    double MidY() const { return (y0 + y1) / 2; }
};

// Three panels on one frequency axis. The left margin holds the tick labels and the turned
// axis titles; the strip above the first panel holds the band names.
constexpr double kPlotLeft = 92;
constexpr double kPlotRight = kWidth - 28;
constexpr Rect kLockPanel{kPlotLeft, 94, kPlotRight, 190};
constexpr Rect kTimePanel{kPlotLeft, 212, kPlotRight, 470};
constexpr Rect kAdcPanel{kPlotLeft, 492, kPlotRight, 720};
constexpr Rect kPanels[] = {kLockPanel, kTimePanel, kAdcPanel};
constexpr double kBandStripTop = 68;
constexpr double kTitleSize = 18;
constexpr double kLabelSize = 12;
constexpr double kAxisTitleSize = 14;
constexpr int kAdcMax = 7;
constexpr const char *kEmptyNote = "Нет измеренных точек: строить нечего";

// A text as drawn, kept so the SVG can carry it as text as well as outlines.
struct TextItem
{
    std::string text;
    double x, y, size;
    bool bold, vertical;
};

struct Canvas
{
    cairo_t *cr;
    std::vector<TextItem> texts;
};

// Value to pixel, linear.
struct Scale
{
    double lo, hi, p0, p1;
    double operator()(double v) const { return p0 + (v - lo) * (p1 - p0) / (hi - lo); }
};

// The points in frequency order, each owning the stretch of the axis nearer to it than to
// its neighbours, so runs of equal points become solid blocks however dense the sweep is.
struct Sweep
{
    std::vector<PlotPoint> points;
    std::vector<double> left, right; // MHz
    double lo = 0, hi = 1;           // axis range, MHz
};

double MHz(std::int32_t kHz) { return kHz / 1000.0; }

Sweep Arrange(const std::vector<PlotPoint> &in)
{
    Sweep s;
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

// --- Drawing primitives ---

// Liberation Sans (fonts-liberation2) when fontconfig has it: it has Cyrillic and the metrics
// the rest of the program's texts are laid out for. Otherwise the system's default sans face.
const char *FontFamily()
{
    static const bool haveLiberation = [] {
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("Liberation Sans"));
        if (pattern == nullptr)
            return false;
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern *match = FcFontMatch(nullptr, pattern, &result);
        FcChar8 *family = nullptr;
        bool found = false;
        if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
            found = std::string_view(reinterpret_cast<const char *>(family)) == "Liberation Sans";
        if (match != nullptr)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return found;
    }();
    return haveLiberation ? "Liberation Sans" : "Sans";
}

void SetColour(cairo_t *cr, Rgb c, double alpha = 1)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

void SetFont(cairo_t *cr, double size, bool bold)
{
    cairo_select_font_face(cr, FontFamily(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double TextWidth(cairo_t *cr, const std::string &text, double size, bool bold)
{
    SetFont(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

enum class Align
{
    Left,
    Center,
    Right
};

// Horizontal text on the baseline y; x is its left end, middle or right end.
void Text(Canvas &c, const std::string &text, double x, double y, double size, Align align,
          bool bold = false)
{
    const double width = TextWidth(c.cr, text, size, bold);
    if (align == Align::Center)
        x -= width / 2;
    else if (align == Align::Right)
        x -= width;
    cairo_move_to(c.cr, x, y);
    cairo_show_text(c.cr, text.c_str());
    c.texts.push_back({text, x, y, size, bold, false});
}

// Text reading upwards, centred on midY, baseline at x; shrunk to fit a short panel.
void VerticalText(Canvas &c, const std::string &text, double x, double midY, double size,
                  double room)
{
    double width = TextWidth(c.cr, text, size, false);
    if (width > room) {
        size *= room / width;
        width = TextWidth(c.cr, text, size, false);
    }
    const double y = midY + width / 2;
    cairo_save(c.cr);
    cairo_translate(c.cr, x, y);
    cairo_rotate(c.cr, -std::numbers::pi / 2);
    cairo_move_to(c.cr, 0, 0);
    cairo_show_text(c.cr, text.c_str());
    cairo_restore(c.cr);
    c.texts.push_back({text, x, y, size, false, true});
}

// A tick value as Russian texts write numbers: decimal comma, only the decimals the step needs.
std::string FormatTick(double v, double step)
{
    const int decimals = step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::abs(v) < step * 1e-6 ? 0.0 : v);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

// Lines a hair off the pixel grid come out soft in the PNG; this puts them on pixel centres.
double Crisp(double p) { return std::floor(p) + 0.5; }

void HLine(cairo_t *cr, double x0, double x1, double y)
{
    cairo_move_to(cr, x0, Crisp(y));
    cairo_line_to(cr, x1, Crisp(y));
}

void VLine(cairo_t *cr, double x, double y0, double y1)
{
    cairo_move_to(cr, Crisp(x), y0);
    cairo_line_to(cr, Crisp(x), y1);
}

// --- Frame, axes, labels ---

void DrawTitle(Canvas &c, const PlotInfo &info)
{
    double size = kTitleSize;
    const double room = kWidth - 40;
    const double width = TextWidth(c.cr, info.title, size, true);
    if (width > room)
        size *= room / width;
    SetColour(c.cr, kInk);
    Text(c, info.title, kWidth / 2.0, 30, size, Align::Center, true);
}

// Only the states the sweep has, so a colour in the legend always means something on the plot.
void DrawLegend(Canvas &c, const Sweep &s)
{
    struct Item
    {
        Rgb colour;
        std::string text;
    };
    const auto &pts = s.points;
    const auto has = [&](auto test) { return std::any_of(pts.begin(), pts.end(), test); };
    std::vector<Item> items;
    if (has([](const PlotPoint &p) { return p.answered && p.locked; }))
        items.push_back({kLocked, "захват есть"});
    if (has([](const PlotPoint &p) { return p.answered && !p.locked; }))
        items.push_back({kUnlocked, "захвата нет (время показано на уровне тайм-аута)"});
    if (has([](const PlotPoint &p) { return !p.answered; }))
        items.push_back({kNoAnswer, "микросхема не ответила"});

    const double swatch = 11, gap = 28, y = 54;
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
        Text(c, item.text, x + swatch + 6, y, kLabelSize, Align::Left);
        x += itemWidth(item) + gap;
    }
}

void DrawXGrid(Canvas &c, const Scale &x, const std::vector<double> &ticks)
{
    cairo_set_line_width(c.cr, 1);
    SetColour(c.cr, kGrid);
    for (const Rect &panel : kPanels)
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
        Text(c, t.label, panel.x0 - 7, y(t.value) + kLabelSize * 0.35, kLabelSize, Align::Right);
    VerticalText(c, title, 30, panel.MidY(), kAxisTitleSize, panel.Height() - 8);
}

void DrawXAxis(Canvas &c, const Scale &x, const std::vector<double> &ticks, double step)
{
    const Rect &bottom = kAdcPanel;
    cairo_set_line_width(c.cr, 1);
    SetColour(c.cr, kMuted);
    for (double t : ticks)
        VLine(c.cr, x(t), bottom.y1, bottom.y1 + 4);
    cairo_stroke(c.cr);
    SetColour(c.cr, kInk);
    for (double t : ticks)
        Text(c, FormatTick(t, step), x(t), bottom.y1 + 19, kLabelSize, Align::Center);
    Text(c, "Частота приема, МГц", (bottom.x0 + bottom.x1) / 2, bottom.y1 + 48, kAxisTitleSize,
         Align::Center);
}

std::string BandName(int band)
{
    switch (band) {
    case 0:
        return "LOW";
    case 1:
        return "MID";
    case 2:
        return "HIGH";
    default:
        return "диапазон " + std::to_string(band);
    }
}

// Dashed lines through all panels where the band sent changes; each region named above the
// panels when its name fits in it.
void DrawBands(Canvas &c, const Sweep &s, const Scale &x)
{
    std::vector<double> edges{s.lo};
    for (double kHz : PlotBandBoundariesKHz(s.points))
        edges.push_back(kHz / 1000);
    edges.push_back(s.hi);

    const double dash[] = {5, 3};
    cairo_set_dash(c.cr, dash, 2, 0);
    cairo_set_line_width(c.cr, 1.2);
    SetColour(c.cr, kInk, 0.75);
    for (std::size_t i = 1; i + 1 < edges.size(); ++i)
        VLine(c.cr, x(edges[i]), kBandStripTop, kAdcPanel.y1);
    cairo_stroke(c.cr);
    cairo_set_dash(c.cr, nullptr, 0, 0);

    // The band of a region is that of its first point: the first point right of its left edge.
    std::size_t point = 0;
    for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
        while (point + 1 < s.points.size() && MHz(s.points[point].frequencyKHz) < edges[i])
            ++point;
        const std::string name = BandName(s.points[point].band);
        const double a = x(edges[i]), b = x(edges[i + 1]);
        if (TextWidth(c.cr, name, 13, true) + 8 > b - a)
            continue;
        SetColour(c.cr, kMuted);
        Text(c, name, (a + b) / 2, kLockPanel.y0 - 9, 13, Align::Center, true);
    }
}

// --- Data ---

// Grey across all panels where the chip did not answer: nothing is known there.
void DrawUnanswered(Canvas &c, const Sweep &s, const Scale &x)
{
    SetColour(c.cr, kNoAnswer, 0.6);
    ForRuns(
        s, [](const PlotPoint &p) { return p.answered; },
        [&](std::size_t first, std::size_t last, bool answered) {
            if (answered)
                return;
            const auto [a, b] = Span(s, x, first, last, 3);
            for (const Rect &panel : kPanels)
                cairo_rectangle(c.cr, a, panel.y0, b - a, panel.Height());
        });
    cairo_fill(c.cr);
}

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

// Two rows: locked points fill the upper one green, unlocked ones the lower one red.
void DrawLockPanel(Canvas &c, const Sweep &s, const Scale &x)
{
    const Rect &p = kLockPanel;
    const double mid = p.MidY();
    const Scale rows{0, 1, p.y1, p.y0};
    DrawYAxis(c, p, rows, {{0.75, "есть"}, {0.25, "нет"}}, "Захват ФАПЧ", false);
    for (Lock want : {Lock::Yes, Lock::No}) {
        const double y0 = want == Lock::Yes ? p.y0 + 6 : mid + 3;
        const double y1 = want == Lock::Yes ? mid - 3 : p.y1 - 6;
        ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
            if (lock != want)
                return;
            const auto [a, b] = Span(s, x, first, last, 1.5);
            cairo_rectangle(c.cr, a, y0, b - a, y1 - y0);
        });
        SetColour(c.cr, want == Lock::Yes ? kLocked : kUnlocked);
        cairo_fill(c.cr);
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

std::vector<Tick> TimeTicks(const Scale &y, double timeout)
{
    const std::vector<double> values = PlotTicks(0, timeout, 6);
    const double step = values.size() > 1 ? values[1] - values[0] : timeout;
    std::vector<Tick> ticks;
    for (double v : values)
        ticks.push_back({v, FormatTick(v, step)});
    // The timeout itself is the top of the axis; label it unless a round tick already sits
    // there or so close that the labels would overlap.
    if (values.empty() || y(values.back()) - y(timeout) > 16)
        ticks.push_back({timeout, FormatTick(timeout, std::min(step, 0.1))});
    return ticks;
}

// Locked points as a line of their lock times; unlocked ones as red bars at the timeout.
void DrawTimePanel(Canvas &c, const Sweep &s, const Scale &x, double timeout)
{
    const Rect &p = kTimePanel;
    const Scale y{0, timeout, p.y1, p.y0};
    DrawYAxis(c, p, y, TimeTicks(y, timeout), "Время захвата, мс", true);

    ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
        if (lock == Lock::No) {
            const auto [a, b] = Span(s, x, first, last, 1.5);
            cairo_rectangle(c.cr, a, p.y0 - 3, b - a, 6);
        }
    });
    SetColour(c.cr, kUnlocked);
    cairo_fill(c.cr);

    // Dots as well when points are far enough apart to be told apart, and always for a lone
    // locked point, which has no line to be part of.
    const bool sparse = (p.x1 - p.x0) / static_cast<double>(s.points.size()) >= 6;
    cairo_set_line_width(c.cr, 1.3);
    cairo_set_line_join(c.cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(c.cr, kTime);
    ForRuns(s, LockOf, [&](std::size_t first, std::size_t last, Lock lock) {
        if (lock != Lock::Yes)
            return;
        std::vector<std::pair<double, double>> line;
        for (std::size_t i = first; i <= last; ++i) {
            const double t = s.points[i].lockTimeMs;
            if (!std::isfinite(t))
                continue;
            const double px = x(MHz(s.points[i].frequencyKHz));
            line.emplace_back(px, y(std::clamp(t, 0.0, timeout)));
        }
        StrokeInPieces(c.cr, line);
        if (sparse || line.size() == 1)
            for (const auto &[px, py] : line) {
                cairo_new_sub_path(c.cr);
                cairo_arc(c.cr, px, py, 2.5, 0, 2 * std::numbers::pi);
            }
        cairo_fill(c.cr);
    });
}

// The ADC value as steps, each point holding its value over its own stretch of the axis,
// with a light fill under it; broken where the chip did not answer.
void DrawAdcPanel(Canvas &c, const Sweep &s, const Scale &x)
{
    const Rect &p = kAdcPanel;
    const Scale y{-0.5, kAdcMax + 0.5, p.y1, p.y0};
    std::vector<Tick> ticks;
    for (int v = 0; v <= kAdcMax; ++v)
        ticks.push_back({static_cast<double>(v), std::to_string(v)});
    DrawYAxis(c, p, y, ticks, "АЦП", true);

    cairo_set_line_width(c.cr, 1.3);
    ForRuns(
        s, [](const PlotPoint &pt) { return pt.answered; },
        [&](std::size_t first, std::size_t last, bool answered) {
            if (!answered)
                return;
            std::vector<std::pair<double, double>> line;
            for (std::size_t i = first; i <= last; ++i) {
                const double level = y(std::clamp(s.points[i].adc, 0, kAdcMax));
                line.emplace_back(x(s.left[i]), level);
                line.emplace_back(x(s.right[i]), level);
            }
            cairo_move_to(c.cr, line.front().first, y(-0.5));
            for (const auto &[px, py] : line)
                cairo_line_to(c.cr, px, py);
            cairo_line_to(c.cr, line.back().first, y(-0.5));
            cairo_close_path(c.cr);
            SetColour(c.cr, kAdc, 0.15);
            cairo_fill(c.cr);
            SetColour(c.cr, kAdc);
            StrokeInPieces(c.cr, line);
        });
}

void DrawEmptyNote(Canvas &c)
{
    SetColour(c.cr, kMuted);
    Text(c, kEmptyNote, (kPlotLeft + kPlotRight) / 2, kTimePanel.MidY(), 16, Align::Center);
}

void Draw(Canvas &c, const std::vector<PlotPoint> &points, const PlotInfo &info)
{
    cairo_t *cr = c.cr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    const Sweep s = Arrange(points);
    const Scale x{s.lo, s.hi, kPlotLeft, kPlotRight};
    const double timeout =
        std::isfinite(info.timeoutMs) && info.timeoutMs > 0 ? info.timeoutMs : 1.0;
    DrawTitle(c, info);
    DrawLegend(c, s);
    std::vector<double> xTicks;
    if (!s.points.empty())
        xTicks = PlotTicks(s.lo, s.hi, static_cast<int>((kPlotRight - kPlotLeft) / 90));
    DrawXGrid(c, x, xTicks);
    DrawUnanswered(c, s, x);
    DrawLockPanel(c, s, x);
    DrawTimePanel(c, s, x, timeout);
    DrawAdcPanel(c, s, x);
    if (s.points.empty())
        DrawEmptyNote(c);
    else
        DrawBands(c, s, x);
    for (const Rect &panel : kPanels)
        DrawFrame(c, panel);
    const double step = xTicks.size() > 1 ? xTicks[1] - xTicks[0] : 1;
    DrawXAxis(c, x, xTicks, step);
}

// --- Output ---

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

cairo_status_t Append(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws on the surface; returns the texts drawn, or the cairo failure.
cairo_status_t DrawOn(cairo_surface_t *surface, const std::vector<PlotPoint> &points,
                      const PlotInfo &info, std::vector<TextItem> *texts)
{
    ContextPtr cr(cairo_create(surface), cairo_destroy);
    Canvas c{cr.get(), {}};
    Draw(c, points, info);
    *texts = std::move(c.texts);
    return cairo_status(cr.get());
}

cairo_status_t RenderPng(const std::vector<PlotPoint> &points, const PlotInfo &info,
                         std::string *out)
{
    SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight),
                       cairo_surface_destroy);
    std::vector<TextItem> texts;
    if (const cairo_status_t status = DrawOn(surface.get(), points, info, &texts))
        return status;
    return cairo_surface_write_to_png_stream(surface.get(), Append, out);
}

std::string XmlEscaped(const std::string &text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// cairo writes every text as glyph outlines. The same texts go on top as transparent <text>
// elements, so the SVG can be searched and its texts copied, as in a scanned PDF's text layer.
std::string TextLayer(const std::vector<TextItem> &texts)
{
    std::string layer = "<g id=\"text\" fill=\"#000\" fill-opacity=\"0\" "
                        "font-family=\"Liberation Sans, Arial, sans-serif\">\n";
    char buf[160];
    for (const TextItem &t : texts) {
        std::snprintf(buf, sizeof buf, "<text x=\"%.1f\" y=\"%.1f\" font-size=\"%.1f\"", t.x, t.y,
                      t.size);
        layer += buf;
        if (t.bold)
            layer += " font-weight=\"bold\"";
        if (t.vertical) {
            std::snprintf(buf, sizeof buf, " transform=\"rotate(-90 %.1f %.1f)\"", t.x, t.y);
            layer += buf;
        }
        layer += ">" + XmlEscaped(t.text) + "</text>\n";
    }
    return layer + "</g>\n";
}

cairo_status_t RenderSvg(const std::vector<PlotPoint> &points, const PlotInfo &info,
                         std::string *out)
{
    SurfacePtr surface(cairo_svg_surface_create_for_stream(Append, out, kWidth, kHeight),
                       cairo_surface_destroy);
    cairo_svg_surface_set_document_unit(surface.get(), CAIRO_SVG_UNIT_PX);
    std::vector<TextItem> texts;
    if (const cairo_status_t status = DrawOn(surface.get(), points, info, &texts))
        return status;
    cairo_surface_finish(surface.get());
    if (const cairo_status_t status = cairo_surface_status(surface.get()))
        return status;
    const std::size_t end = out->rfind("</svg>");
    if (end == std::string::npos)
        return CAIRO_STATUS_WRITE_ERROR;
    out->insert(end, TextLayer(texts));
    return CAIRO_STATUS_SUCCESS;
}

// --- Files and messages ---

std::string Quoted(const std::string &path) { return "«" + ElidePath(path) + "»"; }

bool Fail(const std::string &path, const std::string &why, std::string *error)
{
    if (error != nullptr)
        *error = "Не удалось сохранить график развертки в файл " + Quoted(path) + ": " + why + ".";
    return false;
}

enum class Format
{
    Png,
    Svg,
    Unknown
};

// The extension of the file name (not of a folder on its way), in lower case, with its dot.
std::string Extension(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    std::string ext = path.substr(dot);
    for (char &ch : ext)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return ext;
}

Format FormatOf(const std::string &ext)
{
    if (ext == ".png")
        return Format::Png;
    if (ext == ".svg")
        return Format::Svg;
    return Format::Unknown;
}

bool WriteFile(const std::string &path, const std::string &bytes, std::string *error)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return Fail(path, FileWriteCause(errno, "sweep.png"), error);
    int err = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        err = errno;
    if (std::fclose(file) != 0 && err == 0)
        err = errno;
    if (err == 0)
        return true;
    // A cut-off picture would open as a broken one; better no file and the message.
    std::remove(path.c_str());
    return Fail(path, FileWriteCause(err, "sweep.png"), error);
}

} // namespace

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

namespace {

bool FailUnknownFormat(const std::string &path, std::string *error)
{
    const std::string ext = Extension(path);
    const std::string what =
        ext.empty() ? "у имени нет расширения" : "расширение «" + ext + "» не поддерживается";
    return Fail(path,
                what + ". Укажите имя с расширением .png (растровый рисунок) или .svg "
                       "(векторный)",
                error);
}

} // namespace

bool CheckSweepPlotPath(const std::string &path, std::string *error)
{
    if (FormatOf(Extension(path)) == Format::Unknown)
        return FailUnknownFormat(path, error);
    // Created and removed again, or an existing file opened without cutting it: the folder,
    // the rights and the name all checked, and nothing left behind.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(path, FileWriteCause(errno, "sweep.png"), error);
    close(fd);
    if (created)
        unlink(path.c_str());
    return true;
}

bool WriteSweepPlot(const std::string &path, const std::vector<PlotPoint> &points,
                    const PlotInfo &info, std::string *error)
{
    const Format format = FormatOf(Extension(path));
    if (format == Format::Unknown)
        return FailUnknownFormat(path, error);
    std::string bytes;
    const cairo_status_t status =
        format == Format::Png ? RenderPng(points, info, &bytes) : RenderSvg(points, info, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return Fail(path,
                    std::string("рисунок не построен (cairo: ") + cairo_status_to_string(status) +
                        "). Закройте другие программы, чтобы освободить память, и повторите",
                    error);
    return WriteFile(path, bytes, error);
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's page: the title and the unit's identity at the top, the verdict large beside
// them, the step table, and the sweep picture in whatever room the table leaves. The table
// comes first: its texts wrap within their columns rather than lose the value judged; with
// many steps it shrinks its type, then drops the steps' messages, then draws each text on one
// line, then lists only the steps that fit, those not passed first; the picture shrinks with
// it, and goes (with a note) below a size one could still read.
#include "report/unit_page.h"

#include "plot/sweep_plot.h"
#include "report/page_text.h"
#include "report/report_text.h"
#include "report/sweep_picture.h"
#include "text/hex_text.h"
#include "text/words.h"

#include <cairo-pdf.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

// A4 in points; a margin that every office printer prints inside.
constexpr double PageWidth = 595.28, PageHeight = 841.89, Margin = 36;
constexpr double ContentWidth = PageWidth - 2 * Margin;
constexpr double ContentBottom = PageHeight - Margin - 4;
// The sweep picture's height: below the least its words cannot be read; the table's type
// shrinks (down to 7 points) to give it the good one.
constexpr double PictureMinHeight = 150, PictureGoodHeight = 330;
constexpr double VerdictBoxWidth = 170, VerdictBoxHeight = 70;
// A stop reason of a paragraph still fits: 12 lines of 8 points beside the identity rows.
constexpr int MaxNoteLines = 12;
// The serial is what leads from the paper back to the unit: it shrinks to this size and then
// wraps onto more lines (a 64-character serial of wide letters takes two), never elided.
constexpr double SerialMinSize = 9, SerialLineStep = 12;
constexpr int MaxSerialLines = 4;

constexpr Colour Black{0, 0, 0}, Grey{0.40, 0.40, 0.40}, White{1, 1, 1};
constexpr Colour Green{0.18, 0.49, 0.20}, Red{0.78, 0.16, 0.16}, Dark{0.46, 0.46, 0.46};
constexpr Colour Light{0.87, 0.87, 0.87}, Rule{0.70, 0.70, 0.70}, HeaderFill{0.92, 0.92, 0.92};

Colour VerdictFill(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return Green;
    case Verdict::Fail:
        return Red;
    case Verdict::Incomplete:
        return Dark;
    case Verdict::NotRun:
        break;
    }
    return Light;
}

Colour VerdictInk(Verdict v) { return v == Verdict::NotRun ? Grey : White; }

void Fill(cairo_t *cr, double x, double y, double w, double h, Colour c)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

void Line(cairo_t *cr, double x0, double y0, double x1, double y1, Colour c, double width = 0.5)
{
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_set_line_width(cr, width);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

std::string OrDash(const std::string &text) { return text.empty() ? "\u2014" : text; }

// The verdict box at the top right and, under it, why an incomplete run stopped. Returns the
// lowest point it drew at.
double DrawVerdict(cairo_t *cr, const UnitResult &r)
{
    const double x = PageWidth - Margin - VerdictBoxWidth, y = Margin;
    Fill(cr, x, y, VerdictBoxWidth, VerdictBoxHeight, VerdictFill(r.verdict));
    const Colour ink = VerdictInk(r.verdict);
    const FittedText caption = Fitted(cr, Tr("Unit verdict"), 9, 6, false, VerdictBoxWidth - 16);
    DrawPageText(cr, caption.text, x + VerdictBoxWidth / 2, y + 16, ink, TextAlign::Center);
    const FittedText verdict =
        Fitted(cr, VerdictText(r.verdict), 30, 10, true, VerdictBoxWidth - 16);
    DrawPageText(cr, verdict.text, x + VerdictBoxWidth / 2, y + 52, ink, TextAlign::Center);
    double bottom = y + VerdictBoxHeight;
    // Wrapped, not cut: why the run stopped is what an operator or engineer reads the page
    // for. The identity rows beside the box stop short of it as far down as it reaches.
    const auto note = [&](const std::string &text) {
        const CairoText lines = Wrapped(cr, text, 8, false, VerdictBoxWidth, MaxNoteLines);
        DrawPageText(cr, lines, x, bottom + 10, Grey, TextAlign::Left, 10);
        bottom += 10 * lines.LineCount() + 2;
    };
    if (r.chipSilent)
        note(Tr("The chip never answered"));
    if (!r.stopReason.empty())
        note(r.stopReason);
    return bottom + 4;
}

// The title, the serial and the identity rows; returns the baseline of the last row.
double DrawIdentity(cairo_t *cr, const UnitResult &r, double verdictBottom)
{
    const double besideBox = ContentWidth - VerdictBoxWidth - 16;
    const FittedText title = Fitted(cr, Tr("Selector test report"), 16, 10, true, besideBox);
    DrawPageText(cr, title.text, Margin, Margin + 14, Black);

    DrawPageText(cr, Tr("Serial number"), Margin, Margin + 34, 8, false, Grey);
    const std::string serialText = OrDash(r.serial);
    const double serialWidth = TextWidth(cr, serialText, 15, true);
    double extra = 0; // the serial's lines past the first
    if (serialWidth <= besideBox || 15 * besideBox / serialWidth >= SerialMinSize) {
        const double size = serialWidth <= besideBox ? 15 : 15 * besideBox / serialWidth;
        DrawPageText(cr, serialText, Margin, Margin + 52, size, true, Black);
    } else {
        const CairoText lines =
            Wrapped(cr, serialText, SerialMinSize, true, besideBox, MaxSerialLines);
        DrawPageText(cr, lines, Margin, Margin + 52, Black, TextAlign::Left, SerialLineStep);
        extra = SerialLineStep * (lines.LineCount() - 1);
    }

    std::string date = OrDash("");
    if (TimeSet(r.start)) {
        std::string when = UtcIsoSeconds(r.start);
        when[10] = ' ';
        date = TimeSet(r.end)
                   ? TrFormat(Tr("%s UTC, %s s"), when.c_str(), Seconds(r.start, r.end).c_str())
                   : when + " UTC";
    }
    struct Row
    {
        std::string label, value;
        Elide elide;
        double size;
    };
    const Row rows[] = {
        {Tr("Operator"), r.operatorName, Elide::End, 9.5},
        {Tr("Date"), date, Elide::End, 9.5},
        {Tr("Test plan"), r.planName, Elide::End, 9.5},
        {Tr("Plan file"), r.planPath, Elide::Middle, 9.5},
        {Tr("Plan SHA-256"), r.planSha256, Elide::Middle, 9},
        {Tr("Program"), r.program, Elide::End, 9.5},
        {Tr("Connection"), r.connection, Elide::End, 9.5},
        {Tr("Chip address"), HexByte(r.ab), Elide::End, 9.5},
    };
    constexpr double LabelWidth = 96, RowHeight = 15;
    double y = Margin + 76 + extra;
    for (const Row &row : rows) {
        // Rows beside the verdict box stop short of it; those below it have the page's width.
        const double right = y - 10 < verdictBottom ? Margin + besideBox : PageWidth - Margin;
        DrawPageText(cr, CairoText::Line(cr, row.label, 8, false, LabelWidth - 6), Margin, y, Grey);
        const double room = right - Margin - LabelWidth;
        const FittedText value =
            Fitted(cr, OrDash(row.value), row.size, 6.5, false, room, row.elide);
        DrawPageText(cr, value.text, Margin + LabelWidth, y, Black);
        y += RowHeight;
    }
    return y - RowHeight;
}

// The table's type at one size: rows, messages and all, shrink together. A cell wraps onto
// up to `lines` lines before its text is elided; only the last resort, before steps are left
// out, draws each cell on one line.
struct TableStyle
{
    double font, row, message; // message: the height of a step's message line; 0: none
    int lines;
};
constexpr TableStyle Styles[] = {
    {9, 15, 10.5, 3}, {8, 13, 9.5, 3}, {7, 11, 8.5, 3},
    {6.5, 10, 0, 3},  {6, 8.6, 0, 3},  {6, 8.6, 0, 1},
};
constexpr double CellPad = 3;

double LineStep(const TableStyle &style) { return style.font * 1.18; }

// A step's message line: why it failed or stopped, and the adapter's own error behind it.
std::string StepMessage(const StepResult &s)
{
    if (s.adapterError.empty())
        return s.message;
    const std::string adapter = TrFormat(Tr("adapter: %s"), s.adapterError.c_str());
    return s.message.empty() ? adapter : s.message + " (" + adapter + ")";
}

bool HasMessageLine(const StepResult &s)
{
    return s.verdict != Verdict::Pass && !StepMessage(s).empty();
}

using Rows = std::vector<std::size_t>; // the steps the table lists, by index, in order

Rows AllRows(std::size_t n)
{
    Rows rows(n);
    for (std::size_t i = 0; i < n; ++i)
        rows[i] = i;
    return rows;
}

struct Columns
{
    double number, step, measured, limit, verdict, end;
};

// The three texts' widths out of `room`: each column as wide as its longest text on one line
// when they all fit (the room left over shared in proportion); otherwise the narrower columns
// whole and the room left shared evenly among the wider ones, which wrap. None narrower than
// its heading.
std::array<double, 3> ShareRoom(const std::array<double, 3> &natural,
                                const std::array<double, 3> &least, double room)
{
    std::array<double, 3> width{};
    std::array<bool, 3> whole{};
    double left = room;
    int open = 3;
    for (bool settled = false; !settled && open > 0;) {
        settled = true;
        const double share = left / open;
        for (std::size_t i = 0; i < 3; ++i)
            if (!whole[i] && natural[i] <= share) {
                width[i] = natural[i];
                whole[i] = true;
                left -= natural[i];
                --open;
                settled = false;
            }
    }
    if (open == 0) {
        const double sum = natural[0] + natural[1] + natural[2];
        for (std::size_t i = 0; i < 3; ++i)
            width[i] += sum > 0 ? left * natural[i] / sum : left / 3;
    } else {
        for (std::size_t i = 0; i < 3; ++i)
            if (!whole[i])
                width[i] = left / open;
    }
    // A heading wider than its share takes its room from the widest column.
    for (std::size_t i = 0; i < 3; ++i)
        if (width[i] < least[i]) {
            const std::size_t widest = static_cast<std::size_t>(
                std::max_element(width.begin(), width.end()) - width.begin());
            width[widest] -= least[i] - width[i];
            width[i] = least[i];
        }
    return width;
}

// A step's three texts (name, measured, limit) on one line each, measured once at
// ReferenceSize: on the PDF page, whose metrics are not hinted, a text's width grows in
// proportion to its size, so every style's columns and line counts come from these without
// laying each cell out again at each size. Only a text too wide for its cell is laid out.
constexpr double ReferenceSize = 10;
// What proportional widths may be off by: a column is this much wider than its widest text,
// and a text within this of its cell's room is laid out.
constexpr double ScaleSlack = 0.5;
using StepWidths = std::array<double, 3>;

std::vector<StepWidths> MeasureSteps(cairo_t *cr, const std::vector<StepResult> &steps)
{
    std::vector<StepWidths> widths;
    widths.reserve(steps.size());
    for (const StepResult &s : steps)
        widths.push_back({TextWidth(cr, s.name, ReferenceSize, false),
                          TextWidth(cr, OrDash(s.measured), ReferenceSize, false),
                          TextWidth(cr, OrDash(s.limit), ReferenceSize, false)});
    return widths;
}

// The columns for the steps' texts at the style's size: the number and the verdict as wide as
// their widest text, the step, measured and limit texts sharing the rest (ShareRoom).
Columns TableColumns(cairo_t *cr, const std::vector<StepResult> &steps,
                     const std::vector<StepWidths> &stepWidths, const TableStyle &style)
{
    const double f = style.font, pad2 = 2 * CellPad;
    const auto width = [&](const std::string &text, bool bold) {
        return TextWidth(cr, text, f, bold) + pad2;
    };
    double numberWidth = std::max(width("#", true), width(std::to_string(steps.size()), false));
    double verdictWidth = std::max(width(Tr("Verdict"), true), ContentWidth * 0.11);
    std::array<double, 3> natural{width(Tr("Step"), true), width(Tr("Measured"), true),
                                  width(Tr("Limit"), true)};
    const std::array<double, 3> least = natural;
    for (const Verdict v : {Verdict::Pass, Verdict::Fail, Verdict::Incomplete, Verdict::NotRun})
        if (std::any_of(steps.begin(), steps.end(),
                        [v](const StepResult &s) { return s.verdict == v; }))
            verdictWidth = std::max(verdictWidth, width(VerdictText(v), true));
    for (const StepWidths &w : stepWidths)
        for (std::size_t k = 0; k < 3; ++k)
            natural[k] = std::max(natural[k], w[k] * f / ReferenceSize + ScaleSlack + pad2);
    numberWidth = std::min(numberWidth, ContentWidth * 0.08);
    verdictWidth = std::min(verdictWidth, ContentWidth * 0.2);
    const std::array<double, 3> text =
        ShareRoom(natural, least, ContentWidth - numberWidth - verdictWidth);
    Columns c;
    c.number = Margin;
    c.step = c.number + numberWidth;
    c.measured = c.step + text[0];
    c.limit = c.measured + text[1];
    c.verdict = c.limit + text[2];
    c.end = PageWidth - Margin;
    return c;
}

// A step's three texts and the cells they go in, left to right.
std::array<std::string, 3> CellTexts(const StepResult &s)
{
    return {s.name, OrDash(s.measured), OrDash(s.limit)};
}

std::array<double, 3> CellRooms(const Columns &c)
{
    return {c.measured - c.step - 2 * CellPad, c.limit - c.measured - 2 * CellPad,
            c.verdict - c.limit - 2 * CellPad};
}

// One step's row height: as many lines as its longest text takes.
double RowHeight(cairo_t *cr, const StepResult &s, const StepWidths &widths, const Columns &c,
                 const TableStyle &style)
{
    const std::array<std::string, 3> texts = CellTexts(s);
    const std::array<double, 3> rooms = CellRooms(c);
    int most = 1;
    for (std::size_t k = 0; k < 3; ++k)
        if (widths[k] * style.font / ReferenceSize > rooms[k] - ScaleSlack)
            most = std::max(
                most, Wrapped(cr, texts[k], style.font, false, rooms[k], style.lines).LineCount());
    const bool message = style.message > 0 && HasMessageLine(s);
    return style.row + static_cast<double>(most - 1) * LineStep(style) +
           (message ? style.message : 0);
}

// The table at one style: its columns and every step's row height, measured once. The page
// tries several styles and then how many steps fit; measuring each row once per style keeps
// the page's time linear in the steps (bench/page_bench: a plan of 2000 steps in about 0.1 s).
struct TableLayout
{
    Columns columns;
    std::vector<double> heights; // by step
    double whole = 0;            // the header and every step
};

TableLayout LayOutTable(cairo_t *cr, const std::vector<StepResult> &steps,
                        const std::vector<StepWidths> &widths, const TableStyle &style)
{
    TableLayout t;
    t.columns = TableColumns(cr, steps, widths, style);
    t.whole = style.row; // the header
    t.heights.reserve(steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        t.heights.push_back(RowHeight(cr, steps[i], widths[i], t.columns, style));
        t.whole += t.heights.back();
    }
    return t;
}

// As many steps as fit in `room` with the line saying how many were left out: those not passed
// first (they are what the page is read for), then the passed ones from the start; listed in
// the plan's order.
Rows FittingRows(const std::vector<StepResult> &steps, const TableLayout &t,
                 const TableStyle &style, double room)
{
    Rows order;
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].verdict != Verdict::Pass)
            order.push_back(i);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (steps[i].verdict == Verdict::Pass)
            order.push_back(i);
    Rows rows;
    double h = 2 * style.row; // the header and the line of steps left out
    for (const std::size_t i : order) {
        if (rows.size() + 1 >= steps.size() || h + t.heights[i] > room)
            break;
        h += t.heights[i];
        rows.push_back(i);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Draws the rows from `top`; returns the table's bottom.
double DrawTable(cairo_t *cr, const UnitResult &r, double top, const Rows &rows,
                 const TableStyle &style, const TableLayout &t)
{
    const Columns &c = t.columns;
    const double f = style.font;
    const double baseline = style.row / 2 + f * 0.35;
    const auto cell = [&](const std::string &text, double x0, double x1, double y, bool bold,
                          Colour ink) {
        DrawPageText(cr, CairoText::Line(cr, text, f, bold, x1 - x0 - 2 * CellPad), x0 + CellPad, y,
                     ink);
    };

    Fill(cr, Margin, top, ContentWidth, style.row, HeaderFill);
    const double hy = top + baseline;
    cell("#", c.number, c.step, hy, true, Black);
    cell(Tr("Step"), c.step, c.measured, hy, true, Black);
    cell(Tr("Measured"), c.measured, c.limit, hy, true, Black);
    cell(Tr("Limit"), c.limit, c.verdict, hy, true, Black);
    cell(Tr("Verdict"), c.verdict, c.end, hy, true, Black);
    double y = top + style.row;
    Line(cr, Margin, y, c.end, y, Rule);

    for (const std::size_t i : rows) {
        const StepResult &s = r.steps[i];
        const double height = t.heights[i];
        Fill(cr, c.verdict, y, c.end - c.verdict, height, VerdictFill(s.verdict));
        const double ty = y + baseline;
        cell(std::to_string(i + 1), c.number, c.step, ty, false, Grey);
        const std::array<std::string, 3> texts = CellTexts(s);
        const std::array<double, 3> rooms = CellRooms(c), lefts{c.step, c.measured, c.limit};
        for (std::size_t k = 0; k < 3; ++k)
            DrawPageText(cr, Wrapped(cr, texts[k], f, false, rooms[k], style.lines),
                         lefts[k] + CellPad, ty, Black, TextAlign::Left, LineStep(style));
        cell(VerdictText(s.verdict), c.verdict, c.end, ty, true, VerdictInk(s.verdict));
        if (style.message > 0 && HasMessageLine(s)) {
            const double m = f - 1;
            DrawPageText(
                cr, CairoText::Line(cr, StepMessage(s), m, false, c.verdict - c.step - 2 * CellPad),
                c.step + CellPad, y + height - style.message * 0.55,
                s.verdict == Verdict::Fail ? Red : Grey);
        }
        y += height;
        Line(cr, Margin, y, c.end, y, Rule);
    }
    if (rows.size() < r.steps.size()) {
        std::size_t failed = 0;
        for (std::size_t i = 0; i < r.steps.size(); ++i)
            failed += r.steps[i].verdict == Verdict::Fail &&
                      !std::binary_search(rows.begin(), rows.end(), i);
        const std::string more =
            TrFormat(Tr("Steps not shown: %zu, of them failed: %zu (all are in "
                        "the .jsonl and .xml files)"),
                     r.steps.size() - rows.size(), failed);
        cell(more, c.step, c.end, y + baseline, false, Grey);
        y += style.row;
    }
    return y;
}

void DrawFooter(cairo_t *cr, const std::string &fileName)
{
    const double y = PageHeight - Margin + 14;
    Line(cr, Margin, y - 10, PageWidth - Margin, y - 10, Rule);
    const std::string page = Tr("Page 1 of 1");
    const double pageWidth = TextWidth(cr, page, 7.5, false);
    // The file's name leads from the paper back to the unit's files: black, smaller rather
    // than cut, and on two lines when even that is too long (64 wide letters and the time).
    const double room = ContentWidth - pageWidth - 20;
    const FittedText name = Fitted(cr, fileName, 8, 6.5, false, room);
    if (!name.text.Cut()) {
        DrawPageText(cr, name.text, Margin, y, Black);
    } else {
        // The serial's part on the first line, the time and the extension on the second.
        const std::size_t underscore = fileName.rfind('_');
        const std::size_t cut = underscore == std::string::npos ? fileName.size() : underscore;
        const std::string lines[] = {fileName.substr(0, cut), fileName.substr(cut)};
        for (std::size_t i = 0; i < 2; ++i)
            DrawPageText(cr, CairoText::Line(cr, lines[i], 6.5, false, room, Elide::Middle), Margin,
                         y + 7.5 * static_cast<double>(i), Black);
    }
    DrawPageText(cr, page, PageWidth - Margin, y, 7.5, false, Grey, TextAlign::Right);
}

void DrawPage(cairo_t *cr, const UnitResult &r, const std::string &fileName)
{
    const double verdictBottom = DrawVerdict(cr, r);
    const double identityBottom = DrawIdentity(cr, r, verdictBottom);
    const double tableTop = std::max(identityBottom, verdictBottom) + 14;
    const double room = ContentBottom - tableTop;

    const std::vector<PlotRun> runs = SweepRuns(r);
    const Rows all = AllRows(r.steps.size());
    // The largest type at which every step fits, its texts wrapped, beside a picture of a
    // comfortable size; else beside one still readable; else every step without the picture
    // (a line says where the points are), at last with each text on one line; else the
    // smallest type and as many steps as fit. No text is elided to keep the picture.
    const std::vector<StepWidths> widths = MeasureSteps(cr, r.steps);
    std::array<std::optional<TableLayout>, std::size(Styles)> layouts;
    const auto layout = [&](std::size_t i) -> const TableLayout & {
        if (!layouts[i])
            layouts[i] = LayOutTable(cr, r.steps, widths, Styles[i]);
        return *layouts[i];
    };
    std::size_t style = std::size(Styles);
    bool picture = !runs.empty();
    const double noteRoom = runs.empty() ? 0 : 16;
    for (const double pictureRoom : {PictureGoodHeight, PictureMinHeight}) {
        for (std::size_t i = 0; i < std::size(Styles); ++i)
            if (style == std::size(Styles) && picture && Styles[i].lines > 1 &&
                (pictureRoom == PictureMinHeight || Styles[i].font >= 7) &&
                layout(i).whole + 12 + pictureRoom <= room)
                style = i;
    }
    if (style == std::size(Styles)) {
        picture = false;
        for (std::size_t i = 0; i < std::size(Styles); ++i)
            if (style == std::size(Styles) && layout(i).whole + noteRoom <= room)
                style = i;
    }
    Rows rows = all;
    if (style == std::size(Styles)) {
        style = std::size(Styles) - 1;
        rows = FittingRows(r.steps, layout(style), Styles[style], room - noteRoom);
    }
    const double tableBottom = DrawTable(cr, r, tableTop, rows, Styles[style], layout(style));

    if (picture) {
        const PlotSize size = SweepPlotSize(runs);
        const double top = tableBottom + 12, height = ContentBottom - top;
        const double scale = std::min(ContentWidth / size.width, height / size.height);
        cairo_save(cr);
        cairo_translate(cr, Margin + (ContentWidth - size.width * scale) / 2, top);
        cairo_scale(cr, scale, scale);
        cairo_rectangle(cr, 0, 0, size.width, size.height);
        cairo_clip(cr);
        DrawSweepPlot(cr, runs, SweepLabels());
        cairo_restore(cr);
    } else if (!runs.empty()) {
        DrawPageText(cr,
                     CairoText::Line(cr,
                                     Tr("The sweep picture does not fit on the page: the "
                                        "points are in the .jsonl file"),
                                     8, false, ContentWidth),
                     Margin, tableBottom + 14, Grey);
    }
    DrawFooter(cr, fileName);
}

cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length)
{
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

bool UnitPagePdf(const UnitResult &result, const std::string &fileName, std::string *pdf,
                 std::string *error)
{
    std::string bytes;
    cairo_surface_t *surface =
        cairo_pdf_surface_create_for_stream(AppendBytes, &bytes, PageWidth, PageHeight);
    const std::string title =
        PrintableUtf8(TrFormat(Tr("Selector test report: %s"), result.serial.c_str()));
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR,
                                   PrintableUtf8(result.program).c_str());
    cairo_t *cr = cairo_create(surface);
    DrawPage(cr, result, fileName);
    cairo_show_page(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        if (error != nullptr)
            *error = cairo_status_to_string(status);
        return false;
    }
    *pdf = std::move(bytes);
    return true;
}

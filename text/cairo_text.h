// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

#include <memory>
#include <string_view>

struct _PangoLayout; // PangoLayout, from <pango/pango-layout.h>

// Text on a cairo context, laid out by Pango (docs/test-reports.md): shaped, each character in
// the first face fontconfig finds that has it (Liberation Sans first, so a ✓ in a plan's name
// comes from a symbol face rather than printing as a box), broken into lines where the text's
// language allows, and elided with "…". The page and the sweep plot both draw their words with
// it. Sizes are the em in cairo's user units, as cairo_set_font_size takes them. Every text is
// made printable UTF-8 first (text/printable_text.h): a serial from a barcode scanner may hold
// anything.

enum class TextAlign
{
    Left,
    Center,
    Right
};

enum class Elide
{
    End,   // "Very long plan na…"
    Middle // "/srv/plans/…/tuner-12.toml": a path keeps its file name
};

class CairoText
{
public:
    // One line: the whole text, or cut to `room` with an ellipsis where `where` says.
    static CairoText Line(cairo_t *cr, std::string_view text, double size, bool bold);
    static CairoText Line(cairo_t *cr, std::string_view text, double size, bool bold, double room,
                          Elide where = Elide::End);
    // Lines no wider than `room`, at most maxLines of them: broken between words, inside a word
    // only when it alone is wider than the room; the last line ends elided when the text goes
    // on. A no-break space (U+00A0) keeps its neighbours on one line.
    static CairoText Paragraph(cairo_t *cr, std::string_view text, double size, bool bold,
                               double room, int maxLines);

    double Width() const; // of the widest line
    int LineCount() const;
    bool Cut() const; // something was elided

    // Draws the lines, the first with its baseline at y, each next one lineStep lower; x is
    // each line's left end, middle or right end.
    void Draw(cairo_t *cr, double x, double y, TextAlign align = TextAlign::Left,
              double lineStep = 0) const;

private:
    explicit CairoText(std::shared_ptr<_PangoLayout> layout);
    std::shared_ptr<_PangoLayout> layout_;
};

// The width of the text on one line.
double TextWidth(cairo_t *cr, std::string_view text, double size, bool bold);

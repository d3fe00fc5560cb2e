// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_canvas.h"

#include "text/printable_text.h"

#include <cmath>
#include <numbers>

void SetColour(cairo_t *cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Assumes width grows in proportion to size: text 300 wide at size 12, in a room of 200, gets size
// 8.
double FittingSize(cairo_t *cr, const std::string &text, double size, bool bold, double room)
{
    const double width = TextWidth(cr, text, size, bold);
    return width > room ? size * room / width : size;
}

void Text(Canvas &c, const std::string &raw, double x, double y, double size, TextAlign align,
          bool bold)
{
    // The cleaned text is both drawn and recorded, so the SVG text layer holds what the picture
    // shows.
    const std::string text = PrintableUtf8(raw);
    const CairoText shown = CairoText::Line(c.cr, text, size, bold);
    const double width = shown.Width();
    if (align == TextAlign::Center)
        x -= width / 2;
    else if (align == TextAlign::Right)
        x -= width;
    shown.Draw(c.cr, x, y);
    // The recorded x is the left end after alignment, whatever align was.
    c.texts.push_back({text, x, y, size, bold, false});
}

void VerticalText(Canvas &c, const std::string &raw, double x, double midY, double size,
                  double room)
{
    const std::string text = PrintableUtf8(raw);
    size = FittingSize(c.cr, text, size, false, room);
    const double width = TextWidth(c.cr, text, size, false);
    // Turned by -90 degrees, the text runs upwards from its origin, so starting width/2 below midY
    // centres it; the SVG layer rotates about this same point.
    const double y = midY + width / 2;
    cairo_save(c.cr);
    cairo_translate(c.cr, x, y);
    cairo_rotate(c.cr, -std::numbers::pi / 2);
    CairoText::Line(c.cr, text, size, false).Draw(c.cr, 0, 0);
    cairo_restore(c.cr);
    c.texts.push_back({text, x, y, size, false, true});
}

// A 1-wide line centred on a half coordinate covers exactly one pixel row: 10.0 and 10.7 both give
// 10.5.
double Crisp(double p) { return std::floor(p) + 0.5; }

void HLine(cairo_t *cr, double x0, double x1, double y)
{
    // Only a path is built here; the caller sets the colour and width and then strokes it.
    cairo_move_to(cr, x0, Crisp(y));
    cairo_line_to(cr, x1, Crisp(y));
}

void VLine(cairo_t *cr, double x, double y0, double y1)
{
    cairo_move_to(cr, Crisp(x), y0);
    cairo_line_to(cr, Crisp(x), y1);
}

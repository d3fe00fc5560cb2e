// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/page_text.h"

namespace {

// A number and the unit after it ("100 ms", "6 точек") joined by a no-break space, so that a
// line never ends with the number and leaves its unit to the next.
std::string NumbersKeepTheirUnits(const std::string &text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool afterDigit = i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9';
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        // A Latin letter, or a letter of two UTF-8 bytes (Cyrillic, Greek's µ); not a dash or ≤.
        const bool letter = (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
                            (next >= 0xC0 && next < 0xE0);
        if (text[i] == ' ' && afterDigit && letter)
            out += "\u00A0";
        else
            out += text[i];
    }
    return out;
}

} // namespace

CairoText Wrapped(cairo_t *cr, const std::string &text, double size, bool bold, double room,
                  int maxLines)
{
    return CairoText::Paragraph(cr, NumbersKeepTheirUnits(text), size, bold, room, maxLines);
}

FittedText Fitted(cairo_t *cr, const std::string &text, double size, double minSize, bool bold,
                  double room, Elide where)
{
    CairoText whole = CairoText::Line(cr, text, size, bold);
    const double width = whole.Width();
    if (width <= room || width <= 0)
        return {whole, size};
    const double shrunk = size * room / width;
    if (shrunk >= minSize)
        return {CairoText::Line(cr, text, shrunk, bold), shrunk};
    return {CairoText::Line(cr, text, minSize, bold, room, where), minSize};
}

void DrawPageText(cairo_t *cr, const CairoText &text, double x, double y, Colour colour,
                  TextAlign align, double lineStep)
{
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    text.Draw(cr, x, y, align, lineStep);
}

void DrawPageText(cairo_t *cr, const std::string &text, double x, double y, double size, bool bold,
                  Colour colour, TextAlign align)
{
    DrawPageText(cr, CairoText::Line(cr, text, size, bold), x, y, colour, align);
}

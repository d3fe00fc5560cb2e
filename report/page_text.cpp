// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/page_text.h"

#include "report/report_text.h"

#include <vector>

namespace {

// Where each UTF-8 character starts, and the text's end.
std::vector<std::size_t> CharacterStarts(const std::string &text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

const std::string Ellipsis = "\u2026";

// The text with `keep` characters of it left, the ellipsis where the rest was.
std::string Cut(const std::string &text, const std::vector<std::size_t> &starts, std::size_t keep,
                Elide where)
{
    const std::size_t count = starts.size() - 1;
    if (where == Elide::End)
        return text.substr(0, starts[keep]) + Ellipsis;
    const std::size_t tail = keep / 2, head = keep - tail;
    return text.substr(0, starts[head]) + Ellipsis + text.substr(starts[count - tail]);
}

} // namespace

void SetPageFont(cairo_t *cr, double size, bool bold)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double PageTextWidth(cairo_t *cr, const std::string &text, double size, bool bold)
{
    SetPageFont(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, PrintableUtf8(text).c_str(), &e);
    return e.x_advance;
}

std::string Elided(cairo_t *cr, const std::string &raw, double size, bool bold, double room,
                   Elide where)
{
    const std::string text = PrintableUtf8(raw);
    if (PageTextWidth(cr, text, size, bold) <= room)
        return text;
    const std::vector<std::size_t> starts = CharacterStarts(text);
    // The most characters that fit with the ellipsis: widths grow with the count kept.
    std::size_t lo = 0, hi = starts.size() - 1;
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (PageTextWidth(cr, Cut(text, starts, mid, where), size, bold) <= room)
            lo = mid;
        else
            hi = mid - 1;
    }
    return Cut(text, starts, lo, where);
}

FittedText Fitted(cairo_t *cr, const std::string &raw, double size, double minSize, bool bold,
                  double room, Elide where)
{
    const std::string text = PrintableUtf8(raw);
    const double width = PageTextWidth(cr, text, size, bold);
    if (width <= room || width <= 0)
        return {text, size};
    const double shrunk = size * room / width;
    if (shrunk >= minSize)
        return {text, shrunk};
    return {Elided(cr, text, minSize, bold, room, where), minSize};
}

void DrawPageText(cairo_t *cr, const std::string &raw, double x, double y, double size, bool bold,
                  Colour colour, Align align)
{
    const std::string text = PrintableUtf8(raw);
    const double width = PageTextWidth(cr, text, size, bold);
    const double left = align == Align::Left ? x : align == Align::Center ? x - width / 2 : x - width;
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text.c_str());
}

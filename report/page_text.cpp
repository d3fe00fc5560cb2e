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

// A break at the blank at `i` would leave a number at a line's end and its unit at the next
// one's start ("100 | ms", "6 | точек").
bool PartsNumberFromUnit(const std::string &text, std::size_t i)
{
    if (i == 0 || i + 1 >= text.size() || text[i - 1] < '0' || text[i - 1] > '9')
        return false;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // A Latin letter, or a letter of two UTF-8 bytes (Cyrillic, Greek's µ); not a dash or ≤.
    return (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') ||
           (next >= 0xC0 && next < 0xE0);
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
    const double left = align == Align::Left     ? x
                        : align == Align::Center ? x - width / 2
                                                 : x - width;
    cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
    cairo_move_to(cr, left, y);
    cairo_show_text(cr, text.c_str());
}

std::vector<std::string> Wrapped(cairo_t *cr, const std::string &raw, double size, bool bold,
                                 double room, int maxLines)
{
    const std::string text = PrintableUtf8(raw);
    std::vector<std::string> lines;
    std::size_t pos = 0;
    for (;;) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::string rest = text.substr(pos);
        if (static_cast<int>(lines.size()) + 1 >= maxLines ||
            PageTextWidth(cr, rest, size, bold) <= room) {
            lines.push_back(Elided(cr, rest, size, bold, room));
            return lines;
        }
        // The longest head that fits and ends before a blank; one that keeps a number with
        // its unit unless that leaves the line less than half full.
        std::size_t any = 0, good = 0;
        double goodWidth = 0;
        for (std::size_t i = 1; i < rest.size(); ++i) {
            if (rest[i] != ' ' || rest[i - 1] == ' ')
                continue;
            const double width = PageTextWidth(cr, rest.substr(0, i), size, bold);
            if (width > room)
                break;
            any = i;
            if (!PartsNumberFromUnit(rest, i)) {
                good = i;
                goodWidth = width;
            }
        }
        std::size_t cut = good > 0 && goodWidth >= room / 2 ? good : any;
        if (cut == 0) {
            // A word wider than the room on its own: as many of its characters as fit, one
            // at least, so that every line takes something.
            const std::vector<std::size_t> starts = CharacterStarts(rest);
            std::size_t n = 1;
            while (n + 1 < starts.size() &&
                   PageTextWidth(cr, rest.substr(0, starts[n + 1]), size, bold) <= room)
                ++n;
            cut = starts[n];
        }
        lines.push_back(rest.substr(0, cut));
        pos += cut;
    }
}

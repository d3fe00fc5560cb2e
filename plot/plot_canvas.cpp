// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/plot_canvas.h"

#include "text/printable_text.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <numbers>
#include <string_view>

namespace {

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

void SetFont(cairo_t *cr, double size, bool bold)
{
    cairo_select_font_face(cr, FontFamily(), CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

} // namespace

void SetColour(cairo_t *cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

double TextWidth(cairo_t *cr, const std::string &text, double size, bool bold)
{
    SetFont(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, PrintableUtf8(text).c_str(), &e);
    return e.x_advance;
}

double FittingSize(cairo_t *cr, const std::string &text, double size, bool bold, double room)
{
    const double width = TextWidth(cr, text, size, bold);
    return width > room ? size * room / width : size;
}

void Text(Canvas &c, const std::string &raw, double x, double y, double size, Align align,
          bool bold)
{
    const std::string text = PrintableUtf8(raw);
    const double width = TextWidth(c.cr, text, size, bold);
    if (align == Align::Center)
        x -= width / 2;
    else if (align == Align::Right)
        x -= width;
    cairo_move_to(c.cr, x, y);
    cairo_show_text(c.cr, text.c_str());
    c.texts.push_back({text, x, y, size, bold, false});
}

void VerticalText(Canvas &c, const std::string &raw, double x, double midY, double size,
                  double room)
{
    const std::string text = PrintableUtf8(raw);
    size = FittingSize(c.cr, text, size, false, room);
    const double width = TextWidth(c.cr, text, size, false);
    const double y = midY + width / 2;
    cairo_save(c.cr);
    cairo_translate(c.cr, x, y);
    cairo_rotate(c.cr, -std::numbers::pi / 2);
    cairo_move_to(c.cr, 0, 0);
    cairo_show_text(c.cr, text.c_str());
    cairo_restore(c.cr);
    c.texts.push_back({text, x, y, size, false, true});
}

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

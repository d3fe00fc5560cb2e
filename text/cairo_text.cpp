// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/cairo_text.h"

#include "text/printable_text.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The face the program's texts are laid out for (fonts-liberation2): it has Latin and Cyrillic
// and the metrics every room on the page and the plot was measured in. What it lacks Pango
// takes from another face; without it at all, from the system's sans face.
constexpr const char *FontFamily = "Liberation Sans";

// One context a thread, brought up to date with the cairo context each time: a context of its
// own for every text (pango_cairo_create_layout) costs more than laying the text out, and the
// page lays out every cell of a long plan at several sizes.
PangoContext *Context(cairo_t *cr)
{
    thread_local const std::unique_ptr<PangoContext, decltype(&g_object_unref)> context = [] {
        PangoContext *c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        // Glyphs where the font puts them, not on whole units: a unit is a point on the page,
        // and rounding to it spaces small type unevenly (and widths would not grow with size).
        pango_context_set_round_glyph_positions(c, FALSE);
        return std::unique_ptr<PangoContext, decltype(&g_object_unref)>(c, g_object_unref);
    }();
    pango_cairo_update_context(cr, context.get());
    return context.get();
}

std::shared_ptr<PangoLayout> NewLayout(cairo_t *cr, std::string_view raw, double size, bool bold)
{
    PangoLayout *layout = pango_layout_new(Context(cr));
    PangoFontDescription *font = pango_font_description_new();
    pango_font_description_set_family_static(font, FontFamily);
    pango_font_description_set_weight(font, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    const std::string text = PrintableUtf8(raw);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return {layout, g_object_unref};
}

int PangoUnits(double v) { return static_cast<int>(v * PANGO_SCALE); }

} // namespace

CairoText::CairoText(std::shared_ptr<PangoLayout> layout) : layout_(std::move(layout)) {}

CairoText CairoText::Line(cairo_t *cr, std::string_view text, double size, bool bold)
{
    return CairoText(NewLayout(cr, text, size, bold));
}

CairoText CairoText::Line(cairo_t *cr, std::string_view text, double size, bool bold, double room,
                          Elide where)
{
    std::shared_ptr<PangoLayout> layout = NewLayout(cr, text, size, bold);
    pango_layout_set_width(layout.get(), PangoUnits(std::max(room, 0.0)));
    pango_layout_set_ellipsize(layout.get(), where == Elide::Middle ? PANGO_ELLIPSIZE_MIDDLE
                                                                    : PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout.get(), -1);
    return CairoText(std::move(layout));
}

CairoText CairoText::Paragraph(cairo_t *cr, std::string_view text, double size, bool bold,
                               double room, int maxLines)
{
    std::shared_ptr<PangoLayout> layout = NewLayout(cr, text, size, bold);
    pango_layout_set_width(layout.get(), PangoUnits(std::max(room, 0.0)));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    pango_layout_set_ellipsize(layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_height(layout.get(), -std::max(maxLines, 1));
    return CairoText(std::move(layout));
}

double CairoText::Width() const
{
    PangoRectangle logical;
    pango_layout_get_extents(layout_.get(), nullptr, &logical);
    return static_cast<double>(logical.width) / PANGO_SCALE;
}

int CairoText::LineCount() const { return pango_layout_get_line_count(layout_.get()); }

bool CairoText::Cut() const { return pango_layout_is_ellipsized(layout_.get()); }

void CairoText::Draw(cairo_t *cr, double x, double y, TextAlign align, double lineStep) const
{
    pango_cairo_update_layout(cr, layout_.get());
    const int lines = LineCount();
    for (int i = 0; i < lines; ++i) {
        PangoLayoutLine *line = pango_layout_get_line_readonly(layout_.get(), i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        const double width = static_cast<double>(logical.width) / PANGO_SCALE;
        const double left = align == TextAlign::Left     ? x
                            : align == TextAlign::Center ? x - width / 2
                                                         : x - width;
        cairo_move_to(cr, left - static_cast<double>(logical.x) / PANGO_SCALE,
                      y + lineStep * static_cast<double>(i));
        pango_cairo_show_layout_line(cr, line);
    }
}

double TextWidth(cairo_t *cr, std::string_view text, double size, bool bold)
{
    return CairoText::Line(cr, text, size, bold).Width();
}

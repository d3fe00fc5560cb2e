// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/cairo_text.h"

#include <string>

// Text on the printed page, laid out by Pango (text/cairo_text.h): measured, shrunk, wrapped
// and elided so that no text, however long a serial or plan name, runs past its room.

struct Colour
{
    double r, g, b;
};

// The text broken into lines of at most `room` each, at most maxLines of them, the last
// elided when the text goes on; rather not between a number and the unit after it ("100 ms",
// "6 точек").
CairoText Wrapped(cairo_t *cr, const std::string &text, double size, bool bold, double room,
                  int maxLines);

struct FittedText
{
    CairoText text;
    double size;
};
// The text at `size`, or smaller down to minSize to fit `room`, and elided below that.
FittedText Fitted(cairo_t *cr, const std::string &text, double size, double minSize, bool bold,
                  double room, Elide where = Elide::End);

// Draws the text's lines in the colour, the first with its baseline at y (CairoText::Draw).
void DrawPageText(cairo_t *cr, const CairoText &text, double x, double y, Colour colour,
                  TextAlign align = TextAlign::Left, double lineStep = 0);
// One line of text whole, with its baseline at y; x is its left end, middle or right end.
void DrawPageText(cairo_t *cr, const std::string &text, double x, double y, double size, bool bold,
                  Colour colour, TextAlign align = TextAlign::Left);

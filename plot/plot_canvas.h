// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/cairo_text.h"

#include <cairo.h>

#include <string>
#include <vector>

// Drawing primitives of the sweep plot: colours, text (text/cairo_text.h) that is remembered for
// the SVG's text layer, crisp lines.

struct Rgb
{
    double r, g, b;
};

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

void SetColour(cairo_t *cr, Rgb c, double alpha = 1);
// Horizontal text on the baseline y; x is its left end, middle or right end.
void Text(Canvas &c, const std::string &text, double x, double y, double size, TextAlign align,
          bool bold = false);
// Text reading upwards, centred on midY, baseline at x; shrunk to fit `room`.
void VerticalText(Canvas &c, const std::string &text, double x, double midY, double size,
                  double room);
// The size at which text fits `room` (size itself when it does).
double FittingSize(cairo_t *cr, const std::string &text, double size, bool bold, double room);

// Lines a hair off the pixel grid come out soft in the PNG; this puts them on pixel centres.
double Crisp(double p);
void HLine(cairo_t *cr, double x0, double x1, double y);
void VLine(cairo_t *cr, double x, double y0, double y1);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// Text on the printed page: Liberation Sans (fonts-liberation2, as the sweep plot), measured,
// shrunk and elided so that no text, however long a serial or plan name, runs past its room.
// Every string is made printable UTF-8 first (report_text.h): cairo stops drawing for good at
// the first string that is not.

struct Colour
{
    double r, g, b;
};

void SetPageFont(cairo_t *cr, double size, bool bold);
double PageTextWidth(cairo_t *cr, const std::string &text, double size, bool bold);

enum class Elide
{
    End,   // "Very long plan na…"
    Middle // "/srv/plans/…/tuner-12.toml": a path keeps its file name
};

// The text cut to fit `room` with an ellipsis, whole when it fits.
std::string Elided(cairo_t *cr, const std::string &text, double size, bool bold, double room,
                   Elide where = Elide::End);

// The text broken into lines of at most `room` each, at most maxLines of them: at blanks,
// rather not between a number and the unit after it ("100 ms"), and inside a word only when
// the word alone is wider than the room. What does not fit in maxLines ends the last line
// elided. Never an empty list: an empty text is one empty line.
std::vector<std::string> Wrapped(cairo_t *cr, const std::string &text, double size, bool bold,
                                 double room, int maxLines);

struct FittedText
{
    std::string text;
    double size;
};
// The text at `size`, or smaller down to minSize to fit `room`, and elided below that.
FittedText Fitted(cairo_t *cr, const std::string &text, double size, double minSize, bool bold,
                  double room, Elide where = Elide::End);

enum class Align
{
    Left,
    Center,
    Right
};
// Draws the text with its baseline at y; x is its left end, middle or right end.
void DrawPageText(cairo_t *cr, const std::string &text, double x, double y, double size, bool bold,
                  Colour colour, Align align = Align::Left);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

// Columns of UTF-8 text on a terminal: one per character (Cyrillic and Latin alike).
std::size_t TextWidth(const std::string &text);
// The text followed by blanks up to `width` columns, and at least `gap` of them.
std::string Padded(const std::string &text, std::size_t width, std::size_t gap = 2);
// "P A S S": a blank between characters.
std::string Spaced(const std::string &text);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/text_width.h"

#include <algorithm>

namespace {
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

std::size_t TextWidth(const std::string &text)
{
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !Continuation(c); }));
}

std::string Padded(const std::string &text, std::size_t width, std::size_t gap)
{
    const std::size_t w = TextWidth(text);
    return text + std::string(std::max(width + gap, w + gap) - w, ' ');
}

std::string Spaced(const std::string &text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && !Continuation(text[i]))
            out += ' ';
        out += text[i];
    }
    return out;
}

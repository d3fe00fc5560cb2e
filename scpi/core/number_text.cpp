// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/number_text.h"

#include <charconv>
#include <cmath>

// Rounds first, then formats with exactly `decimals` places. For example, 100012.49999 at 3 places
// becomes 100012.5 and prints as "100012.500".
std::string DecimalText(double value, int decimals)
{
    char buffer[64];
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    auto r = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed,
                           decimals);
    std::string text(buffer, r.ptr);
    // Trailing zeros are trimmed only after a point, so "100.000" becomes "100." and then "100",
    // while an integer printed at 0 places keeps its zeros.
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    // A small negative value such as -0.0001 rounds to -0 and prints as "-0".
    return text == "-0" ? "0" : text;
}

std::string QuotedText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

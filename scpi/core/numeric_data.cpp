// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/numeric_data.h"

namespace {

struct Multiplier
{
    std::string_view prefix;
    double factor;
};

// IEEE 488.2 7.7.3.4: M is milli, MA mega.
constexpr Multiplier Multipliers[] = {
    {"", 1},    {"EX", 1e18}, {"PE", 1e15}, {"T", 1e12}, {"G", 1e9},   {"MA", 1e6},
    {"K", 1e3}, {"M", 1e-3},  {"U", 1e-6},  {"N", 1e-9}, {"P", 1e-12}, {"F", 1e-15},
};

} // namespace

std::optional<double> InDefaultUnit(double value, std::string_view suffix, const NumericUnit &unit)
{
    if (suffix.empty())
        return value;
    if (unit.base.empty() || !suffix.ends_with(unit.base))
        return std::nullopt;
    // SCPI-1999 7.5: for frequency MHZ is megahertz, as every instrument reads it.
    if (suffix == "MHZ")
        return value * 1e6 / unit.scale;
    const std::string_view prefix = suffix.substr(0, suffix.size() - unit.base.size());
    for (const Multiplier &m : Multipliers)
        if (m.prefix == prefix)
            return value * m.factor / unit.scale; // divided last: 31250 HZ is 31.25 kHz exactly
    return std::nullopt;
}

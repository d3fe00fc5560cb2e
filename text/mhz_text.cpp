// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/mhz_text.h"

#include <cstdio>

namespace {

// The sign, the whole MHz and the three decimals.
struct Parts
{
    std::string sign, whole, decimals;
};

Parts Split(std::int64_t kHz)
{
    const unsigned long long magnitude = kHz < 0 ? 0ULL - static_cast<unsigned long long>(kHz)
                                                 : static_cast<unsigned long long>(kHz);
    char decimals[4];
    std::snprintf(decimals, sizeof decimals, "%03llu", magnitude % 1000);
    return {kHz < 0 ? "-" : "", std::to_string(magnitude / 1000), decimals};
}

} // namespace

std::string MHzText(std::int64_t kHz)
{
    const Parts p = Split(kHz);
    return p.sign + p.whole + "." + p.decimals;
}

std::string ShortMHzText(std::int64_t kHz, std::string_view decimalSeparator)
{
    Parts p = Split(kHz);
    p.decimals.erase(p.decimals.find_last_not_of('0') + 1);
    return p.sign + p.whole +
           (p.decimals.empty() ? "" : std::string(decimalSeparator) + p.decimals);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/step_texts.h"

#include <cstdio>

// A buffer of 32 holds any two-decimal millisecond time this program measures.
std::string MsText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

std::string LimitMsText(std::chrono::microseconds limit)
{
    // A whole number of milliseconds prints without decimals: 100000 µs gives "100", while 1500 µs
    // falls through to "1.50".
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000);
    return MsText(limit.count() / 1000.0);
}

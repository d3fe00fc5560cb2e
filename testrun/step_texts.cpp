// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/step_texts.h"

#include <cstdio>
#include <cstdlib>

std::string MsText(double ms)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ms);
    return text;
}

std::string LimitMsText(std::chrono::microseconds limit)
{
    if (limit.count() % 1000 == 0)
        return std::to_string(limit.count() / 1000);
    return MsText(limit.count() / 1000.0);
}

std::string MHzText(std::int32_t kHz)
{
    char text[32];
    std::snprintf(text, sizeof text, "%s%d.%03d", kHz < 0 ? "-" : "", std::abs(kHz / 1000),
                  std::abs(kHz % 1000));
    return text;
}

std::string HexByte(std::uint8_t value)
{
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", value);
    return text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/step_texts.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

std::string Printed(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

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

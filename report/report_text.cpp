// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/report_text.h"

#include <cstdint>
#include <cstdio>
#include <ctime>

namespace {

using Clock = std::chrono::system_clock;

// Formats system_clock times as UTC text in four layouts and writes the seconds between two times.
// Each formatter takes its calendar fields and milliseconds from one Split of the time. TimeSet
// treats the clock's default value, the epoch itself, as unset, so a time exactly at the epoch
// also reads as unset.
struct Utc
{
    std::tm tm{};
    int ms = 0;
};

Utc Split(Clock::time_point t)
{
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(t.time_since_epoch());
    const auto s = std::chrono::floor<std::chrono::seconds>(ms);
    Utc u;
    const std::time_t seconds = static_cast<std::time_t>(s.count());
    gmtime_r(&seconds, &u.tm);
    // Flooring rather than truncating keeps the milliseconds in 0..999 before the epoch as well:
    // -1500 ms gives s = -2 s and ms = 500.
    u.ms = static_cast<int>((ms - s).count());
    return u;
}

} // namespace

std::string UtcIso(Clock::time_point t)
{
    const Utc u = Split(t);
    char buf[64];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", u.tm.tm_year + 1900,
                  u.tm.tm_mon + 1, u.tm.tm_mday, u.tm.tm_hour, u.tm.tm_min, u.tm.tm_sec, u.ms);
    return buf;
}

std::string UtcIsoSeconds(Clock::time_point t)
{
    const Utc u = Split(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", u.tm.tm_year + 1900,
                  u.tm.tm_mon + 1, u.tm.tm_mday, u.tm.tm_hour, u.tm.tm_min, u.tm.tm_sec);
    return buf;
}

std::string UtcCompact(Clock::time_point t)
{
    const Utc u = Split(t);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", u.tm.tm_year + 1900,
                  u.tm.tm_mon + 1, u.tm.tm_mday, u.tm.tm_hour, u.tm.tm_min, u.tm.tm_sec);
    return buf;
}

std::string UtcDay(Clock::time_point t)
{
    const Utc u = Split(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", u.tm.tm_year + 1900, u.tm.tm_mon + 1,
                  u.tm.tm_mday);
    return buf;
}

bool TimeSet(Clock::time_point t) { return t != Clock::time_point{}; }

std::string Seconds(Clock::time_point start, Clock::time_point end)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count();
    // A negative span is clamped to zero, so end before start writes "0.000".
    const long long v = ms > 0 ? ms : 0;
    char buf[48];
    // %03lld pads the fraction: 12345 ms gives "12.345", 5 ms gives "0.005".
    std::snprintf(buf, sizeof buf, "%lld.%03lld", v / 1000, v % 1000);
    return buf;
}

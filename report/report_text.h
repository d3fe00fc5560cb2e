// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/printable_text.h" // PrintableUtf8, which every report file uses

#include <chrono>
#include <string>
#include <string_view>

// Small pieces of text every report file needs: times in UTC, and text made safe for formats
// that refuse some bytes. (printf into a string for translated messages: TrFormat, text/words.h.)

// 2026-12-14T14:12:17.123Z
std::string UtcIso(std::chrono::system_clock::time_point t);
// 2026-12-14T14:12:17, UTC without the zone letter: JUnit's timestamp attribute.
std::string UtcIsoSeconds(std::chrono::system_clock::time_point t);
// 20261214T141217Z: the time in a report's file name.
std::string UtcCompact(std::chrono::system_clock::time_point t);
// 2026-12-14: the day a unit counts in.
std::string UtcDay(std::chrono::system_clock::time_point t);
// Whether a time was ever set: a step that never ran has none.
bool TimeSet(std::chrono::system_clock::time_point t);

// Seconds between two times with three decimals, "12.345"; "0.000" when end is before start.
std::string Seconds(std::chrono::system_clock::time_point start,
                    std::chrono::system_clock::time_point end);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

// A run's identity, made at the station when the run starts, with no network: a UUID version 7
// (RFC 9562), its first 48 bits the Unix time in milliseconds and the rest random, so the line's
// runs sort by time and two stations never make the same one. Lower-case, with dashes.
std::string NewRunId(std::chrono::system_clock::time_point t = std::chrono::system_clock::now());

// Whether text is a UUID as NewRunId writes it (any version).
bool IsRunId(const std::string &text);

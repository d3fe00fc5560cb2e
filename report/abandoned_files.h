// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <string>

// A run killed while it wrote (power cut, kill -9) leaves its hidden temporaries in the report
// folder: ".<name>.XXXXXX" of a unit file or a day log, and ".<stem>.claim". They are removed
// when older than `age`: another station sharing the folder may be writing its own right now,
// and a unit's files take seconds, so an hour old is clearly abandoned. Other hidden files are
// not this library's and are left alone. Returns how many were removed.
inline constexpr std::chrono::minutes AbandonedAfter{60};
int RemoveAbandonedFiles(const std::string &folder, std::chrono::seconds age = AbandonedAfter);

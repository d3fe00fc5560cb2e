// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The station file's schema (SQLite, docs/line-database.md): one script a version, each taking
// the file from the version before to its own; the version a file is at is its
// PRAGMA user_version.
int StationSchemaVersion();
std::vector<std::string> StationSchemaSteps(int from);

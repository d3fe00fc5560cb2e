// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

// The line database's schema (PostgreSQL, docs/line-database.md): one script a version, each
// taking the database from the version before to its own. The number a database is at lives in
// its table schema_version; LineSchemaVersion() is the one this program writes.

int LineSchemaVersion();

// The scripts that take a database at `from` (0: empty) to LineSchemaVersion(), in order.
std::vector<std::string> LineSchemaSteps(int from);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "linepage/pg_query.h"

#include <nlohmann/json.hpp>

// One row of the yield query (results/yield_query.h, its columns in order) as JSON, with the
// two yields in percent, null where nothing was judged.
nlohmann::json YieldJson(const PgRows &rows, int row);

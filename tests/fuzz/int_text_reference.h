// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A second, deliberately plain reading of integer text for the fuzzer to compare against:
// validate the shape first, then let strtoll/strtoul do the arithmetic.
std::optional<std::int32_t> ReferenceIntText(std::string_view text);

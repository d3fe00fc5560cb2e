// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Frequencies are kept in whole kHz; these write them in MHz exactly, from the integer, so no
// rounding of a double can turn 100.025 into 100.02499.

// To the kHz, three decimals always, so a column of them lines up: "100.000", "-0.050".
std::string MHzText(std::int64_t kHz);
// As short as the value allows, trailing zeros dropped: "38", "0.05", "100.025". The decimal
// separator is the caller's (a picture in Russian writes "38,9").
std::string ShortMHzText(std::int64_t kHz, std::string_view decimalSeparator = ".");

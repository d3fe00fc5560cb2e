// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// Responses as IEEE 488.2 has them, in plain decimal: 100000, 100012.5, -1. Rounded to
// `decimals` places (the bus arithmetic's binary fractions show no further), trailing zeros
// dropped.
std::string DecimalText(double value, int decimals = 3);

// A string response: in double quotes, quotes inside doubled.
std::string QuotedText(std::string_view text);

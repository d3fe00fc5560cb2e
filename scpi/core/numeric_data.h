// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

// A numeric setting as SCPI-1999 (chapter 7) has instruments take one: its range, its *RST
// value, and its unit. A bare number is in the setting's default unit; a suffix names another
// of the same kind with IEEE 488.2's multipliers (K, M milli, U, G...), and MHZ is megahertz,
// as instruments read it (MAHZ too). MINimum, MAXimum and DEFault stand for the range's ends
// and the *RST value.
struct NumericUnit
{
    std::string_view base; // "HZ", "S", "A"; empty: the setting has no unit, and takes no suffix
    double scale = 1;      // the default unit in the base one: kHz is 1E3, ms 1E-3
};

inline constexpr NumericUnit NoUnit{};
inline constexpr NumericUnit KiloHertz{"HZ", 1e3};
inline constexpr NumericUnit MilliSeconds{"S", 1e-3};
inline constexpr NumericUnit MicroAmperes{"A", 1e-6};

struct NumericLimits
{
    double min = 0;
    double max = 0;
    std::optional<double> def; // none: the setting has no *RST value, DEFault is refused
    NumericUnit unit = NoUnit;
};

// The value, sent with `suffix`, in the setting's default unit ("100" "MHZ" for kHz: 100000);
// none when the suffix is not a unit of that kind. An empty suffix is the default unit.
std::optional<double> InDefaultUnit(double value, std::string_view suffix, const NumericUnit &unit);

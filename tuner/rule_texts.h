// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <string_view>

// The panel's own words for the chip's rules, exactly as its pages show them (blanks
// included); tuner-cli quotes them, so both programs say the same thing.

// The AS pin voltage that selects each write address, AS item 0..3 (0xC0..0xC6).
inline constexpr std::array<std::string_view, 4> AsPinTexts{
    "0 V - 0,1Vcc", "(0,2 - 0,3)Vcc или не подключен", "(0,4 - 0,6)Vcc", "(0,9 - 1,0)Vcc"};

// A divider outside 1..32767 (IsValidDivider).
inline constexpr std::string_view BadDividerText =
    "   Внимание! Введено недопустимое значение делителя!";

// A receiver step that is no whole number of selector steps (IsValidReceiverStep).
inline constexpr std::string_view BadStepText =
    "Внимание! Указан неверный шаг.\nШаг должен быть кратным 50 кГц.";

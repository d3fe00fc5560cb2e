// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tuner/chip_fields.h"

#include <array>
#include <span>
#include <string_view>

// Inside the plan reader: the main page's fields of the control and band-switch bytes, as
// tuner-cli's --cp, --test, --booster, --step and --ports take them, read from a plan's table
// ([receiver] for tune and sweep steps, a write step for its frame). The values and their
// words are the chip table's (tuner/chip_fields.h).

class PlanTable;

// charge_pump_ua, test_bits, booster; the reference step and the ports stay as given.
void ReadControlFields(const PlanTable &table, MainPageFields &fields);

// step_khz of a write step: one of the table's reference steps (the default when missing).
int ReadReferenceStep(const PlanTable &table);

// A list of the table's words such as ["P0", "P3"], any case; all false when the key is missing.
void ReadFlagList(const PlanTable &table, const char *key, std::span<const std::string_view> words,
                  std::span<bool> out);

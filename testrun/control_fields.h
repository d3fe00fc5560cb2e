// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Inside the plan reader: the main page's fields of the control and band-switch bytes, as
// tuner-cli's --cp, --test, --booster, --step and --ports take them, read from a plan's table
// ([receiver] for tune and sweep steps, a write step for its frame).

class PlanTable;

struct ControlFields
{
    int cpIndex = 0; // 0: 20 uA (tuner-cli's default), 1: 100 uA
    bool t2 = false, t1 = false, t0 = false;
    bool booster = false;
};

// charge_pump_ua, test_bits, booster.
ControlFields ReadControlFields(const PlanTable &table);

// step_khz of a write step: 62.5, 50 (the default) or 31.25 -> MakeCB's rsIndex 0, 1, 2.
int ReadReferenceStep(const PlanTable &table);

// A list of names such as ["P0", "P3"] (prefix 'P', count 5), any case; all false when the
// key is missing.
void ReadFlagList(const PlanTable &table, const char *key, char prefix, bool (&out)[5]);
void ReadFlagList(const PlanTable &table, const char *key, char prefix, bool (&out)[3]);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/control_fields.h"

#include "testrun/plan_table.h"
#include "text/words.h"

#include <algorithm>
#include <string>

// Clears every flag first, so an absent key leaves all of them false. Each item must be one of
// `words`, at an index that fits `out`; a repeated item sets the same flag again.
void ReadFlagList(const PlanTable &table, const char *key, std::span<const std::string_view> words,
                  std::span<bool> out)
{
    std::fill(out.begin(), out.end(), false);
    const toml::array *list = table.Array(key);
    if (list == nullptr)
        return;
    // Builds the list of choices, joined by ", ", for the error message.
    std::string choices;
    for (const std::string_view w : words)
        choices += (choices.empty() ? "" : ", ") + std::string(w);
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The item is named as key[i], e.g. test_bits[1], so the error points at the entry itself.
        const std::string name = std::string(key) + "[" + std::to_string(i) + "]";
        const std::string item = table.StringValue(*list->get(i), name);
        const auto index = WordIndex(words, item);
        if (!index || static_cast<std::size_t>(*index) >= out.size())
            table.Fail(PlaceOf(*list->get(i)),
                       TrFormat(Tr("%s = \"%s\": the choices are %s"), name.c_str(), item.c_str(),
                                choices.c_str()));
        out[static_cast<std::size_t>(*index)] = true;
    }
}

// Fills the write step's control fields from the plan. charge_pump_ua is optional, read in
// 0..1000, and must be one of the chip's two currents. test_bits sets t0..t2, and booster defaults
// to false.
void ReadControlFields(const PlanTable &table, MainPageFields &fields)
{
    const ChipFieldTable &chip = ChipFields();
    if (const toml::node *n = table.Node("charge_pump_ua")) {
        const auto ua = table.IntegerValue(*n, "charge_pump_ua", 0, 1000);
        const auto cp = ChargePumpIndex(chip, static_cast<long>(ua));
        if (!cp)
            table.Fail(PlaceOf(*n),
                       TrFormat(Tr("charge_pump_ua = %lld: the charge pump gives %d or %d uA"),
                                static_cast<long long>(ua), chip.chargePumpUA[0],
                                chip.chargePumpUA[1]));
        fields.cpIndex = *cp;
    }
    // Three slots, so a test-bit word at index 3 or above is refused by ReadFlagList.
    std::array<bool, 3> t{};
    ReadFlagList(table, "test_bits", chip.testBits, t);
    fields.t0 = t[0];
    fields.t1 = t[1];
    fields.t2 = t[2];
    fields.booster = table.Bool("booster").value_or(false);
}

// Returns the divider's reference step index, or the chip's default when step_khz is absent.
int ReadReferenceStep(const PlanTable &table)
{
    const ChipFieldTable &chip = ChipFields();
    const toml::node *n = table.Node("step_khz");
    if (n == nullptr)
        return chip.defaultReferenceStep;
    // The one number of a plan with a fraction: some reference steps are not whole kHz, so an
    // integer and a float are both taken here.
    const auto value = n->value<double>();
    // A value that is not a number, or that matches none of the chip's steps, falls through to the
    // error listing the three allowed words.
    if (const auto rs = value ? ReferenceStepIndex(chip, *value) : std::nullopt)
        return *rs;
    const auto &s = chip.referenceSteps;
    table.Fail(PlaceOf(*n),
               TrFormat(Tr("step_khz of a write step is the divider's step: %s, %s or %s (kHz)"),
                        std::string(s[0].word).c_str(), std::string(s[1].word).c_str(),
                        std::string(s[2].word).c_str()));
}

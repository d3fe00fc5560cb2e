// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/control_fields.h"

#include "testrun/plan_table.h"
#include "text/words.h"

#include <cctype>

namespace {

void ReadFlags(const PlanTable &table, const char *key, char prefix, bool *out, int count)
{
    std::fill(out, out + count, false);
    const toml::array *list = table.Array(key);
    if (list == nullptr)
        return;
    std::string choices;
    for (int i = 0; i < count; ++i)
        choices += (i == 0 ? "" : ", ") + std::string{prefix, static_cast<char>('0' + i)};
    for (std::size_t i = 0; i < list->size(); ++i) {
        const std::string name = std::string(key) + "[" + std::to_string(i) + "]";
        const std::string item = table.StringValue(*list->get(i), name);
        if (item.size() != 2 || std::toupper(static_cast<unsigned char>(item[0])) != prefix ||
            item[1] < '0' || item[1] >= '0' + count)
            table.Fail(PlaceOf(*list->get(i)),
                       TrFormat(Tr("%s = \"%s\": the choices are %s"), name.c_str(), item.c_str(),
                                choices.c_str()));
        out[item[1] - '0'] = true;
    }
}

} // namespace

void ReadFlagList(const PlanTable &table, const char *key, char prefix, bool (&out)[5])
{
    ReadFlags(table, key, prefix, out, 5);
}

void ReadFlagList(const PlanTable &table, const char *key, char prefix, bool (&out)[3])
{
    ReadFlags(table, key, prefix, out, 3);
}

ControlFields ReadControlFields(const PlanTable &table)
{
    ControlFields c;
    if (const toml::node *n = table.Node("charge_pump_ua")) {
        const auto ua = table.IntegerValue(*n, "charge_pump_ua", 0, 1000);
        if (ua != 20 && ua != 100)
            table.Fail(PlaceOf(*n),
                       TrFormat(Tr("charge_pump_ua = %lld: the charge pump gives 20 or 100 uA"),
                                static_cast<long long>(ua)));
        c.cpIndex = ua == 100 ? 1 : 0;
    }
    bool t[3];
    ReadFlagList(table, "test_bits", 'T', t);
    c.t0 = t[0];
    c.t1 = t[1];
    c.t2 = t[2];
    c.booster = table.Bool("booster").value_or(false);
    return c;
}

int ReadReferenceStep(const PlanTable &table)
{
    const toml::node *n = table.Node("step_khz");
    if (n == nullptr)
        return 1;
    // The one number of a plan with a fraction: the reference divider's steps are 62.5 and
    // 31.25 kHz, so an integer and a float are both taken here.
    const auto value = n->value<double>();
    if (value && *value == 62.5)
        return 0;
    if (value && *value == 50)
        return 1;
    if (value && *value == 31.25)
        return 2;
    table.Fail(PlaceOf(*n), Tr("step_khz of a write step is the divider's step: 62.5, 50 or "
                               "31.25 (kHz)"));
}

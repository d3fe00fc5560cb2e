// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Inside the plan reader (plan_file.cpp, plan_steps.cpp): one TOML table of the plan read key
// by key, each value checked for its type and range, the first fault thrown as a PlanRefusal
// with the place toml++ recorded for it. Not for use outside testrun/.

#include "testrun/plan.h"

#include "text/words.h"

#include <toml++/toml.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The first thing wrong with a plan; ReadPlanText turns it into the PlanError.
struct PlanRefusal
{
    PlanPlace place;
    std::string message;
};

PlanPlace PlaceOf(const toml::source_region &region);
PlanPlace PlaceOf(const toml::node &node);

[[noreturn]] void Refuse(PlanPlace place, std::string message);

class PlanTable
{
public:
    // where: "[receiver]", "step \"Lock 48\"": put before each message; empty at the top.
    PlanTable(const toml::table &table, std::string where);

    const toml::table &table() const { return table_; }
    PlanPlace place() const { return PlaceOf(table_); }
    void SetWhere(std::string where) { where_ = std::move(where); }

    // Refuses the first key, in the order of the file, that is not in `known`; unknown(key)
    // words the refusal.
    template <typename Unknown>
    void CheckKeys(std::span<const std::string_view> known, Unknown unknown) const
    {
        const toml::key *first = FirstUnknown(known);
        if (first != nullptr)
            Fail(PlaceOf(first->source()), unknown(first->str()));
    }
    void CheckKeys(std::span<const std::string_view> known) const;

    bool Has(std::string_view key) const { return table_.contains(key); }
    const toml::node *Node(std::string_view key) const { return table_.get(key); }
    PlanPlace PlaceOfKey(std::string_view key) const;

    // Each value read must have its type; a missing optional one gives nullopt, a missing
    // required one is refused at the table's header.
    std::optional<std::string> String(std::string_view key) const;
    std::string RequiredString(std::string_view key) const;
    // A name a report shows: not blank, no control characters.
    std::string RequiredName(std::string_view key) const;
    std::optional<bool> Bool(std::string_view key) const;
    // An integer from min to max, both included. A float is refused, even 48250.0: a plan
    // says its integers as integers.
    std::optional<std::int64_t> Integer(std::string_view key, std::int64_t min,
                                        std::int64_t max) const;
    std::int64_t RequiredInteger(std::string_view key, std::int64_t min, std::int64_t max) const;
    const toml::array *Array(std::string_view key) const;

    // The same checks on a value inside an array; `name` says which ("adc[1]").
    std::int64_t IntegerValue(const toml::node &node, const std::string &name, std::int64_t min,
                              std::int64_t max) const;
    std::string StringValue(const toml::node &node, const std::string &name) const;

    [[noreturn]] void Fail(PlanPlace place, const std::string &message) const;
    [[noreturn]] void Missing(std::string_view key) const;

private:
    const toml::key *FirstUnknown(std::span<const std::string_view> known) const;

    const toml::table &table_;
    std::string where_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/plan_table.h"

#include "text/words.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Orders source positions by line, and by column only within the same line.
bool Before(const toml::source_position &a, const toml::source_position &b)
{
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The shortest text that reads back as the same double: 48250.5, 1e+30.
std::string DoubleText(double v)
{
    // std::to_chars with no precision writes the shortest text that reads back as the same value;
    // 32 characters are enough for any double, such as -2.2250738585072014e-308.
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

} // namespace

PlanPlace PlaceOf(const toml::source_region &region)
{
    // The start of the region: a value's place is where its text begins.
    return {static_cast<int>(region.begin.line), static_cast<int>(region.begin.column)};
}

PlanPlace PlaceOf(const toml::node &node) { return PlaceOf(node.source()); }

// Every refusal in the reader leaves by this throw and ReadPlanText catches it, so code after a
// failed Fail, Missing or value check never runs.
void Refuse(PlanPlace place, std::string message) { throw PlanRefusal{place, std::move(message)}; }

PlanTable::PlanTable(const toml::table &table, std::string where)
    : table_(table), where_(std::move(where))
{
}

void PlanTable::Fail(PlanPlace place, const std::string &message) const
{
    // where_ puts a name such as [receiver] or step "Lock 48" before the message; the top-level
    // table has no name.
    Refuse(place, where_.empty() ? message : where_ + ": " + message);
}

void PlanTable::Missing(std::string_view key) const
{
    // A missing key has no place in the file, so the message is placed at the table itself.
    Fail(place(), TrFormat(Tr("missing key \"%s\""), std::string(key).c_str()));
}

const toml::key *PlanTable::FirstUnknown(std::span<const std::string_view> known) const
{
    // Returns the unknown key written earliest, whatever order the table's keys are iterated in,
    // so the message names the one a reader meets first; it returns null when every key is known.
    const toml::key *first = nullptr;
    for (auto &&[key, value] : table_) {
        if (std::find(known.begin(), known.end(), key.str()) != known.end())
            continue;
        if (first == nullptr || Before(key.source().begin, first->source().begin))
            first = &key;
    }
    return first;
}

void PlanTable::CheckKeys(std::span<const std::string_view> known) const
{
    CheckKeys(known, [](std::string_view key) {
        return TrFormat(Tr("unknown key \"%s\""), std::string(key).c_str());
    });
}

PlanPlace PlanTable::PlaceOfKey(std::string_view key) const
{
    // Gives the place of the key's value, not of the key; when the key is absent it falls back to
    // the table's place.
    for (auto &&[k, value] : table_)
        if (k.str() == key)
            return PlaceOf(value);
    return place();
}

std::string PlanTable::StringValue(const toml::node &node, const std::string &name) const
{
    const auto *s = node.as_string();
    if (s == nullptr)
        Fail(PlaceOf(node), TrFormat(Tr("%s must be a string in quotes"), name.c_str()));
    return s->get();
}

std::optional<std::string> PlanTable::String(std::string_view key) const
{
    const toml::node *n = Node(key);
    if (n == nullptr)
        return std::nullopt;
    return StringValue(*n, std::string(key));
}

std::string PlanTable::RequiredString(std::string_view key) const
{
    auto s = String(key);
    if (!s)
        Missing(key);
    return *s;
}

std::string PlanTable::RequiredName(std::string_view key) const
{
    // Blank means only spaces and tabs. Bytes are tested as unsigned, so UTF-8 letters pass and
    // only 0x00 to 0x1F and 0x7F count as control characters.
    std::string s = RequiredString(key);
    const std::string k(key);
    if (s.find_first_not_of(" \t") == std::string::npos)
        Fail(PlaceOfKey(key), TrFormat(Tr("%s is empty"), k.c_str()));
    if (std::any_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
        Fail(PlaceOfKey(key),
             TrFormat(Tr("%s holds a control character (a tab, a line break...)"), k.c_str()));
    return s;
}

std::optional<bool> PlanTable::Bool(std::string_view key) const
{
    const toml::node *n = Node(key);
    if (n == nullptr)
        return std::nullopt;
    const auto *b = n->as_boolean();
    if (b == nullptr)
        Fail(PlaceOf(*n), TrFormat(Tr("%s must be true or false"), std::string(key).c_str()));
    return b->get();
}

std::int64_t PlanTable::IntegerValue(const toml::node &node, const std::string &name,
                                     std::int64_t min, std::int64_t max) const
{
    // A float is refused before the integer check. For example, 48.25e3 is whole, so the message
    // asks for 48250; 48250.5, inf and nan get the general message. The 9e15 bound keeps the value
    // below 2^53, where every whole double is exact and fits the cast.
    if (const auto *f = node.as_floating_point()) {
        const double v = f->get();
        // 48.25e3 is 48250, but a plan says whole numbers as such: no rounding to guess at.
        if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9e15)
            Fail(PlaceOf(node),
                 TrFormat(Tr("%s is written as a floating-point number: write the integer "
                             "%lld, without a point or exponent"),
                          name.c_str(), static_cast<long long>(v)));
        Fail(PlaceOf(node),
             TrFormat(Tr("%s must be an integer, not %s"), name.c_str(), DoubleText(v).c_str()));
    }
    const auto *i = node.as_integer();
    if (i == nullptr)
        Fail(PlaceOf(node), TrFormat(Tr("%s must be an integer"), name.c_str()));
    const std::int64_t v = i->get();
    // Both bounds are included.
    if (v < min || v > max)
        Fail(PlaceOf(node), TrFormat(Tr("%s = %lld is out of range: from %lld to %lld"),
                                     name.c_str(), static_cast<long long>(v),
                                     static_cast<long long>(min), static_cast<long long>(max)));
    return v;
}

std::optional<std::int64_t> PlanTable::Integer(std::string_view key, std::int64_t min,
                                               std::int64_t max) const
{
    const toml::node *n = Node(key);
    // Returns nullopt when the key is absent; a value of the wrong type or out of range throws
    // instead.
    if (n == nullptr)
        return std::nullopt;
    return IntegerValue(*n, std::string(key), min, max);
}

std::int64_t PlanTable::RequiredInteger(std::string_view key, std::int64_t min,
                                        std::int64_t max) const
{
    const auto v = Integer(key, min, max);
    if (!v)
        Missing(key);
    return *v;
}

const toml::array *PlanTable::Array(std::string_view key) const
{
    const toml::node *n = Node(key);
    if (n == nullptr)
        return nullptr;
    // Only the array itself is checked here; callers check its elements one by one.
    const auto *a = n->as_array();
    if (a == nullptr)
        Fail(PlaceOf(*n),
             TrFormat(Tr("%s must be an array in brackets"), std::string(key).c_str()));
    return a;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/selector_faults.h"

#include "text/words.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr long long MaxCount = 1000000000; // transactions or milliseconds
constexpr long long MaxKHz = 9999999;
constexpr double MaxFactor = 1000;
constexpr long long MaxStallMs = 60000; // a stall longer than a minute is a hung program

std::optional<long long> Whole(std::string_view text, long long min, long long max, int base = 10)
{
    long long v = 0;
    const char *end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v, base);
    if (text.empty() || ec != std::errc() || p != end || v < min || v > max)
        return std::nullopt;
    return v;
}

bool Unlock(SelectorFaults &f, std::string_view v)
{
    const auto dash = v.find('-');
    if (dash == std::string_view::npos)
        return false;
    const auto low = Whole(v.substr(0, dash), 0, MaxKHz);
    const auto high = Whole(v.substr(dash + 1), 0, MaxKHz);
    if (!low || !high || *low > *high)
        return false;
    f.unlock.push_back({*low, *high});
    return true;
}

bool Slow(SelectorFaults &f, std::string_view v)
{
    double k = 0;
    const char *end = v.data() + v.size();
    const auto [p, ec] = std::from_chars(v.data(), end, k, std::chars_format::fixed);
    if (v.empty() || ec != std::errc() || p != end || !(k >= 1 && k <= MaxFactor))
        return false;
    f.settlingFactor = k;
    return true;
}

bool Adc(SelectorFaults &f, std::string_view v)
{
    const auto n = Whole(v, 0, 7);
    if (n)
        f.adc = static_cast<int>(*n);
    return n.has_value();
}

bool Absent(SelectorFaults &f, std::string_view)
{
    f.absent = true;
    return true;
}

// As tuner-cli's --address takes it: the 7-bit address or the write address byte.
bool Address(SelectorFaults &f, std::string_view v)
{
    int base = 10;
    if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
        v.remove_prefix(2);
        base = 16;
    }
    const auto a = Whole(v, 0, 0xFF, base);
    if (!a)
        return false;
    if (*a >= 0x60 && *a <= 0x63)
        f.writeAddress = static_cast<int>(*a << 1);
    else if (*a == 0xC0 || *a == 0xC2 || *a == 0xC4 || *a == 0xC6)
        f.writeAddress = static_cast<int>(*a);
    else
        return false;
    return true;
}

bool MuteAfter(SelectorFaults &f, std::string_view v)
{
    f.muteAfter = Whole(v, 0, MaxCount);
    return f.muteAfter.has_value();
}

bool LoseAfter(SelectorFaults &f, std::string_view v)
{
    f.loseAfter = Whole(v, 0, MaxCount);
    return f.loseAfter.has_value();
}

bool BackAfter(SelectorFaults &f, std::string_view v)
{
    f.backAfterMs = Whole(v, 0, MaxCount);
    return f.backAfterMs.has_value();
}

// MS or MS@N: a stall of MS milliseconds at every Nth transaction.
bool Stall(SelectorFaults &f, std::string_view v)
{
    const auto at = v.find('@');
    const auto ms = Whole(v.substr(0, at), 1, MaxStallMs);
    const auto every = at == std::string_view::npos ? std::optional<long long>(1)
                                                    : Whole(v.substr(at + 1), 1, MaxCount);
    if (!ms || !every)
        return false;
    f.stallMs = ms;
    f.stallEvery = *every;
    return true;
}

bool Repower(SelectorFaults &f, std::string_view v)
{
    f.repowerMs = Whole(v, 1, MaxCount);
    return f.repowerMs.has_value();
}

struct FaultRow
{
    std::string_view name;
    std::string_view valueName; // empty: the fault takes no value; Tr(valueName) where said
    std::string_view rule;      // what a bad value breaks; Tr(rule) where said
    bool (*apply)(SelectorFaults &, std::string_view value);
    bool repeatable = false;
};

constexpr FaultRow Rows[] = {
    {"unlock", TR_NOOP("FROM-TO"),
     TR_NOOP("a range of oscillator frequencies FROM-TO in kHz is needed, whole numbers from 0 "
             "to 9999999, FROM no greater than TO"),
     Unlock, true},
    {"slow", "K", TR_NOOP("the settling time factor must be a number from 1 to 1000"), Slow},
    {"adc", "N", TR_NOOP("the ADC value must be a whole number from 0 to 7"), Adc},
    {"absent", "", "", Absent},
    {"address", "AB", TR_NOOP("the address must be 0x60-0x63 or 0xC0, 0xC2, 0xC4, 0xC6"), Address},
    {"mute-after", "N", TR_NOOP("a whole number of transactions from 0 to 1000000000 is needed"),
     MuteAfter},
    {"lose-after", "N", TR_NOOP("a whole number of transactions from 0 to 1000000000 is needed"),
     LoseAfter},
    {"back-after", "MS", TR_NOOP("a whole number of milliseconds from 0 to 1000000000 is needed"),
     BackAfter},
    {"stall", "MS@N",
     TR_NOOP("a stall of MS milliseconds at every Nth transaction is needed: MS a whole number "
             "from 1 to 60000, N from 1 to 1000000000 (without @N, every transaction)"),
     Stall},
    {"repower", "MS", TR_NOOP("a whole number of milliseconds from 1 to 1000000000 is needed"),
     Repower},
};

// The table's words are string literals: data() ends with their NUL.
std::string ValueName(const FaultRow &r) { return Tr(r.valueName.data()); }

std::string AllowedList()
{
    std::string list;
    for (const FaultRow &r : Rows) {
        if (!list.empty())
            list += ", ";
        list += std::string(r.name) + (r.valueName.empty() ? "" : "=" + ValueName(r));
    }
    return list;
}

std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

std::string_view NameOf(std::string_view description)
{
    return description.substr(0, description.find('='));
}

} // namespace

std::string AddSelectorFault(SelectorFaults &faults, std::string_view description)
{
    description = Trimmed(description);
    const std::string given(description);
    const std::string_view name = NameOf(description);
    const auto row = std::find_if(std::begin(Rows), std::end(Rows),
                                  [name](const FaultRow &r) { return r.name == name; });
    if (row == std::end(Rows))
        return TrFormat(Tr("\"%s\": there is no such fault; allowed are %s"), given.c_str(),
                        AllowedList().c_str());
    const bool hasValue = name.size() < description.size();
    if (row->valueName.empty() && hasValue)
        return TrFormat(Tr("\"%s\": %s is written without a value"), given.c_str(),
                        std::string(name).c_str());
    if (!row->valueName.empty() && !hasValue)
        return TrFormat(Tr("\"%s\": a value is needed: %s=%s"), given.c_str(),
                        std::string(name).c_str(), ValueName(*row).c_str());
    if (!row->repeatable && std::any_of(faults.given.begin(), faults.given.end(),
                                        [name](const std::string &g) { return NameOf(g) == name; }))
        return TrFormat(Tr("\"%s\": the fault %s is already given"), given.c_str(),
                        std::string(name).c_str());
    const std::string_view value = hasValue ? description.substr(name.size() + 1) : "";
    if (!row->apply(faults, value))
        return TrFormat(Tr("\"%s\": %s"), given.c_str(), Tr(row->rule.data()));
    faults.given.emplace_back(description);
    return {};
}

std::string CheckSelectorFaults(const SelectorFaults &faults)
{
    if (faults.backAfterMs && !faults.loseAfter)
        return Tr("back-after is given only together with lose-after");
    return {};
}

std::string SelectorFaultsText(const SelectorFaults &faults)
{
    std::string text;
    for (const std::string &g : faults.given)
        text += (text.empty() ? "" : ", ") + g;
    return text;
}

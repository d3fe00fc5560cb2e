// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/command_call.h"

#include "scpi/core/device.h"
#include "scpi/core/number_text.h"

#include <cctype>
#include <cmath>

// The unit is held by reference, so the ProgramUnit must outlive this call; the suffixes are moved
// in and indexed by pattern node.
CommandCall::CommandCall(ScpiDevice &d, ClientLink &l, const ProgramUnit &unit,
                         std::vector<std::optional<long>> suffixes)
    : device(d), link(l), unit_(unit), suffixes_(std::move(suffixes))
{
}

void CommandCall::Fail(int code, std::string detail)
{
    // Only queues the error on the device's status model; nothing stops here, so each reader
    // returns nothing after it and the handler must check that.
    device.status().Push({code, std::move(detail)});
}

std::optional<long> CommandCall::Suffix(std::size_t node, long min, long max)
{
    // A node past the end of the list, or one sent without a suffix, counts as 1: against PORT#
    // with range 1 to 8, "PORT" gives 1 and "PORT9" queues -114 with the header text.
    const long v = node < suffixes_.size() && suffixes_[node] ? *suffixes_[node] : 1;
    if (v < min || v > max) {
        Fail(HeaderSuffixOutOfRange, unit_.headerText);
        return std::nullopt;
    }
    return v;
}

bool CommandCall::Count(std::size_t min, std::size_t max)
{
    // Too few is checked first: "*ESE" with no data queues -109, "*ESE 1,2" queues -108.
    if (unit_.data.size() < min) {
        Fail(MissingParameter, unit_.headerText);
        return false;
    }
    if (unit_.data.size() > max) {
        Fail(ParameterNotAllowed, unit_.headerText);
        return false;
    }
    return true;
}

const ProgramData *CommandCall::Data(std::size_t i)
{
    if (i >= unit_.data.size()) {
        Fail(MissingParameter, unit_.headerText);
        return nullptr;
    }
    return &unit_.data[i];
}

const ProgramData *CommandCall::NumberData(std::size_t i)
{
    // When Data already queued -109 for a missing element, d is null and passes through without a
    // second error.
    const ProgramData *d = Data(i);
    if (d && d->type != ProgramData::Type::Decimal && d->type != ProgramData::Type::NonDecimal) {
        Fail(DataTypeError, "number expected");
        return nullptr;
    }
    return d;
}

std::optional<double> CommandCall::InRange(const ProgramData &d, double value, double min,
                                           double max)
{
    if (!(value >= min && value <= max)) { // NaN cannot come, but would fail here
        // The detail echoes the data as sent, with its unit after a space, cut to 40 characters.
        const std::string sent = d.suffix.empty() ? d.text : d.text + " " + d.suffix;
        Fail(DataOutOfRange, sent.substr(0, 40));
        return std::nullopt;
    }
    return value;
}

std::optional<double> CommandCall::Limit(const ProgramData &d, const NumericLimits &limits)
{
    if (MnemonicMatches("MINimum", d.text))
        return limits.min;
    if (MnemonicMatches("MAXimum", d.text))
        return limits.max;
    // DEF yields the optional default as it stands, so a setting with no *RST value returns
    // nothing after queuing -224.
    if (MnemonicMatches("DEFault", d.text)) {
        if (!limits.def)
            Fail(IllegalParameterValue, "no default: *RST sets none");
        return limits.def;
    }
    Fail(DataTypeError, "number expected");
    return std::nullopt;
}

std::optional<double> CommandCall::Numeric(std::size_t i, const NumericLimits &limits)
{
    const ProgramData *d = Data(i);
    if (d && d->type == ProgramData::Type::Character)
        return Limit(*d, limits);
    // NumberData is skipped for a missing element so -109 is queued once; for character data it
    // never runs, since that went to Limit above.
    d = d ? NumberData(i) : nullptr;
    if (!d)
        return std::nullopt;
    // An empty result means the suffix is not of the limits' kind; the value is not range-checked
    // here.
    const auto value = InDefaultUnit(d->value, d->suffix, limits.unit);
    if (!value)
        Fail(InvalidSuffix, d->suffix.substr(0, 40));
    return value;
}

std::optional<double> CommandCall::Number(std::size_t i, const NumericLimits &limits)
{
    const auto v = Numeric(i, limits);
    // Indexing unit_.data[i] is in bounds because Numeric only yields a value when element i
    // exists.
    return v ? InRange(unit_.data[i], *v, limits.min, limits.max) : std::nullopt;
}

std::optional<long> CommandCall::Integer(std::size_t i, const NumericLimits &limits)
{
    const auto v = Numeric(i, limits);
    // The range is checked after rounding (std::round takes halves away from zero): with max 255,
    // 255.4 passes as 255, while 255.5 becomes 256 and queues -222.
    const auto inRange =
        v ? InRange(unit_.data[i], std::round(*v), limits.min, limits.max) : std::nullopt;
    return inRange ? std::optional<long>(static_cast<long>(*inRange)) : std::nullopt;
}

std::optional<long> CommandCall::Integer(std::size_t i, long min, long max)
{
    const ProgramData *d = NumberData(i);
    // Any suffix is refused before conversion, and character data such as MAX fail in NumberData
    // with -104, so "*ESE MAX" is -104 and "*ESE 256" is -222.
    if (d && !d->suffix.empty()) {
        Fail(InvalidSuffix, d->suffix.substr(0, 40));
        return std::nullopt;
    }
    return d ? Integer(
                   i, NumericLimits{static_cast<double>(min), static_cast<double>(max), {}, NoUnit})
             : std::nullopt;
}

bool CommandCall::AnsweredLimit(const NumericLimits &limits)
{
    // True whenever data were sent, even after an error, so the caller never answers the plain
    // value as well.
    if (!Has(0))
        return false;
    const ProgramData &d = unit_.data[0];
    const bool word = d.type == ProgramData::Type::Character &&
                      (MnemonicMatches("MINimum", d.text) || MnemonicMatches("MAXimum", d.text) ||
                       MnemonicMatches("DEFault", d.text));
    if (!word)
        Fail(DataTypeError, "MIN, MAX or DEF expected");
    else if (const auto v = Limit(d, limits))
        Respond(DecimalText(*v));
    return true;
}

std::optional<bool> CommandCall::Boolean(std::size_t i)
{
    const ProgramData *d = Data(i);
    if (!d)
        return std::nullopt;
    if (d->type == ProgramData::Type::Character) {
        // ON and OFF are compared exactly, with no short forms; any other word queues -222.
        if (d->text == "ON")
            return true;
        if (d->text == "OFF")
            return false;
        Fail(DataOutOfRange, d->text);
        return std::nullopt;
    }
    // A number goes through the suffix-free integer reader: 0.4 rounds to 0 and gives false, 0.5
    // rounds to 1 and gives true.
    const auto v = Integer(i, -2147483647L, 2147483647L);
    if (!v)
        return std::nullopt;
    return *v != 0;
}

std::optional<int> CommandCall::Choice(std::size_t i, std::initializer_list<std::string_view> words)
{
    const ProgramData *d = Data(i);
    if (!d)
        return std::nullopt;
    if (d->type != ProgramData::Type::Character) {
        Fail(DataTypeError, "one of the words expected");
        return std::nullopt;
    }
    int index = 0;
    // Words are tried in list order, and the first match gives its index.
    for (const std::string_view w : words) {
        if (MnemonicMatches(w, d->text))
            return index;
        ++index;
    }
    Fail(DataOutOfRange, d->text);
    return std::nullopt;
}

bool MnemonicMatches(std::string_view pattern, std::string_view text)
{
    std::string longForm, shortForm;
    // The long form upper-cases the whole pattern, and the short form keeps every character that
    // is not lower case: "FREQuency" gives FREQUENCY and FREQ. Text is not upper-cased here, so
    // lower-case text never matches.
    for (const char c : pattern) {
        longForm += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!std::islower(static_cast<unsigned char>(c)))
            shortForm += c;
    }
    return text == longForm || text == shortForm;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/client_link.h"
#include "scpi/core/numeric_data.h"
#include "scpi/core/program_message.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ScpiDevice;

// One command as its handler sees it: the unit sent, the numeric suffixes of the header, and
// ways to read its data that queue the standard error and give nothing when the data are not
// what the command takes. A handler stops at the first nothing. An instrument's handlers take
// a call of their own, derived from this one, that names the instrument (scpi/selector_call.h).
class CommandCall
{
public:
    CommandCall(ScpiDevice &device, ClientLink &link, const ProgramUnit &unit,
                std::vector<std::optional<long>> suffixes);

    ScpiDevice &device;
    ClientLink &link;

    // The suffix of pattern node `node`; 1 when none was sent, as SCPI has it. -114 outside.
    std::optional<long> Suffix(std::size_t node, long min, long max);

    // Between min and max data elements: -109 for too few, -108 for too many.
    bool Count(std::size_t min, std::size_t max);
    bool Has(std::size_t i) const { return i < unit_.data.size(); }

    // A number (decimal or #H/#Q/#B) with no unit, rounded to the nearest integer as IEEE
    // 488.2 has devices do; -104 for other data, -131 for a suffix, -222 outside [min, max].
    std::optional<long> Integer(std::size_t i, long min, long max);
    // A numeric setting's value (scpi/core/numeric_data.h): a number in the default unit or
    // with a suffix of its kind (-131 for another), or MINimum, MAXimum, DEFault (-224 for
    // DEF when it has no *RST value); -104 for other data. Not checked against the range.
    std::optional<double> Numeric(std::size_t i, const NumericLimits &limits);
    // Numeric, then checked against the range (-222).
    std::optional<double> Number(std::size_t i, const NumericLimits &limits);
    // Numeric, rounded to the nearest integer, then checked against the range (-222).
    std::optional<long> Integer(std::size_t i, const NumericLimits &limits);
    // A setting's query: false when it has no data (the caller answers the value); when it has
    // MIN, MAX or DEF, answers that limit in the default unit; other data are an error.
    bool AnsweredLimit(const NumericLimits &limits);
    // ON, OFF, or a number (non-zero after rounding: ON).
    std::optional<bool> Boolean(std::size_t i);
    // Character data among `words`, each written as SCPI writes mnemonics ("ASCii": ASC or
    // ASCII); the index of the one sent. -104 for other types, -222 for another word.
    std::optional<int> Choice(std::size_t i, std::initializer_list<std::string_view> words);

    // One response unit of this query; several queries in a message answer in one line,
    // joined by ';'.
    void Respond(std::string text) { response_ = std::move(text); }
    const std::optional<std::string> &response() const { return response_; }
    void Fail(int code, std::string detail = {});

private:
    const ProgramData *Data(std::size_t i);
    // Data(i) when it is a number; -104 and nullptr when it is another type.
    const ProgramData *NumberData(std::size_t i);
    // `value` when it is in [min, max]; -222 with the text sent when it is not.
    std::optional<double> InRange(const ProgramData &d, double value, double min, double max);
    // MIN, MAX or DEF of the limits; -104 for another word, -224 for DEF when there is none.
    std::optional<double> Limit(const ProgramData &d, const NumericLimits &limits);

    const ProgramUnit &unit_;
    std::vector<std::optional<long>> suffixes_;
    std::optional<std::string> response_;
};

// "FREQuency" matches "FREQ" and "FREQUENCY" (text upper case already), nothing else.
bool MnemonicMatches(std::string_view pattern, std::string_view text);

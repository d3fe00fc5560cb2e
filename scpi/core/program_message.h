// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/errors.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One line from a client, taken apart as IEEE 488.2 section 7 has it: program message units
// separated by ';', each a header (common "*IDN?" or compound "SYST:ERR?", ':' first for an
// absolute one) with an optional '?' and, after white space, data separated by ','. Nothing
// here knows the command tree: resolving a header is the session's (scpi/session.h).

struct Mnemonic
{
    std::string name;           // upper case, without its numeric suffix
    std::optional<long> suffix; // "PORT3": 3; none when no digits end it
};

struct ProgramData
{
    enum class Type
    {
        Decimal,    // <NRf>: 12, -1.5, .5, 1E3
        NonDecimal, // #H1F, #Q17, #B101
        Character,  // a mnemonic: ON, AUTO, ASCii
        String,     // 'text' or "text", quotes doubled inside
        Block       // #<n><length><bytes> or #0...
    };
    Type type = Type::Decimal;
    std::string text; // as sent; a string's content without its quotes
    double value = 0; // a number's value
    // A decimal number's suffix, upper case: "MHZ" of "100 MHz"; empty when none was sent.
    // Which suffixes a setting takes is the command's (scpi/core/numeric_data.h).
    std::string suffix;
};

struct ProgramUnit
{
    bool common = false;   // "*IDN?"
    bool absolute = false; // ":SYST:ERR?": from the root, whatever the path
    std::vector<Mnemonic> header;
    bool query = false;
    std::vector<ProgramData> data;
    std::string headerText; // as sent, for error details
};

struct ProgramMessage
{
    std::vector<ProgramUnit> units; // empty units (";;") left out
    // The first thing that could not be read; the units before it are good and run, nothing
    // after it does.
    std::optional<ScpiError> error;
};

inline constexpr std::size_t MaxMnemonicLength = 12; // IEEE 488.2 7.6.1.2

// The line without its LF (and without a CR before the LF).
ProgramMessage ParseProgramMessage(std::string_view line);

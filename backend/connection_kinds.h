// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"

#include <span>
#include <string_view>

// The kinds of connection the programs can use, one row a kind. Every place that lists, names,
// offers or opens connections reads this table; a new kind is a row here and a BusMaster in bus/.
struct ConnectionKind
{
    BackendRequest::Kind kind;
    // The command line's option and the word the remembered choice is stored under.
    std::string_view word;
    // What the option's value is, for the help ("/dev/parportN", "BUS"); empty: no value.
    std::string_view valueName;
    // The option's help line.
    std::string_view help;
};

// In the order lists show them: parallel ports, I2C buses, the simulated selector.
std::span<const ConnectionKind> ConnectionKinds();

// The row of `kind`; every kind has one.
const ConnectionKind &KindRow(BackendRequest::Kind kind);
// The row whose word is `word`; nullptr when there is none.
const ConnectionKind *KindRowByWord(std::string_view word);

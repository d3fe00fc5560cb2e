// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/command_call.h"
#include "scpi/program_message.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

// The commands as data, one row a header: its pattern as SCPI documents write it, and what
// the command form and the query form do (docs/scpi.md lists them).
//   "SYSTem:ERRor[:NEXT]"  long form with the short form in capitals, optional nodes in [ ];
//   "PORT#[:STATe]"        '#': the node takes a numeric suffix (PORT3).
//   "*IDN"                 a common command.
using CommandHandler = void (*)(CommandCall &call);

struct CommandRow
{
    std::string_view pattern;
    CommandHandler set = nullptr;   // nullptr: no command form
    CommandHandler query = nullptr; // nullptr: no query form
};

// The common commands and the selector's tree (scpi/common_commands.cpp,
// scpi/selector_commands.cpp).
std::span<const CommandRow> CommonCommandRows();
std::span<const CommandRow> SelectorCommandRows();

struct CommandMatch
{
    const CommandRow *row = nullptr;
    std::vector<std::optional<long>> suffixes; // one per pattern node
};

// The row whose pattern the header (already joined to the current path) spells; none when no
// row does. The query mark is not looked at here.
std::optional<CommandMatch> FindCommand(std::span<const CommandRow> rows, bool common,
                                        const std::vector<Mnemonic> &header);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/command_call.h"
#include "scpi/core/program_message.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The commands as data, one row a header: its pattern as SCPI documents write it, and what
// the command form and the query form do (docs/scpi.md lists them), as libscpi's
// {pattern, callback} rows.
//   "SYSTem:ERRor[:NEXT]"  long form with the short form in capitals, optional nodes in [ ];
//   "PORT#[:STATe]"        '#': the node takes a numeric suffix (PORT3).
//   "*IDN"                 a common command.
// Call is the call the handlers take: CommandCall for the common commands, an instrument's
// own call (derived from it) for the instrument's tree.
template <class Call> struct CommandRowOf
{
    std::string_view pattern;
    void (*set)(Call &call) = nullptr;   // nullptr: no command form
    void (*query)(Call &call) = nullptr; // nullptr: no query form
};
using CommandRow = CommandRowOf<CommandCall>;
using CommandHandler = void (*)(CommandCall &call);

// IEEE 488.2's common commands (scpi/core/common_commands.cpp).
std::span<const CommandRow> CommonCommandRows();
// SCPI-1999's SYSTem commands every instrument answers: SYSTem:ERRor[:NEXT]?,
// SYSTem:ERRor:COUNt? and SYSTem:VERSion? (scpi/core/system_commands.cpp). The session tries
// them before the instrument's own tree.
std::span<const CommandRow> SystemCommandRows();
// SCPI-1999's STATus subsystem: OPERation and QUEStionable, STATus:PRESet
// (scpi/core/status_commands.cpp). Tried after SystemCommandRows.
std::span<const CommandRow> StatusCommandRows();

// The numeric suffixes of the header, one per pattern node, when the header (already joined
// to the current path) spells the pattern; none when it does not. The query mark is not
// looked at here.
std::optional<std::vector<std::optional<long>>>
MatchCommandPattern(std::string_view pattern, bool common, const std::vector<Mnemonic> &header);

template <class Call> struct CommandMatch
{
    const CommandRowOf<Call> *row = nullptr;
    std::vector<std::optional<long>> suffixes; // one per pattern node
};

// The row whose pattern the header spells; none when no row does.
template <class Call>
std::optional<CommandMatch<Call>> FindCommand(std::span<const CommandRowOf<Call>> rows, bool common,
                                              const std::vector<Mnemonic> &header)
{
    for (const CommandRowOf<Call> &row : rows)
        if (auto suffixes = MatchCommandPattern(row.pattern, common, header))
            return CommandMatch<Call>{&row, std::move(*suffixes)};
    return std::nullopt;
}

// Runs the unit with the row of `rows` that has the form sent, the call made of `callArgs`,
// the unit and the suffixes; false when no row has it. A query's answer goes into *response.
template <class Call, class... CallArgs>
bool RunCommandRow(std::span<const CommandRowOf<Call>> rows, const ProgramUnit &unit,
                   const std::vector<Mnemonic> &header, std::optional<std::string> *response,
                   CallArgs &&...callArgs)
{
    const auto match = FindCommand(rows, unit.common, header);
    const auto handler = !match ? nullptr : unit.query ? match->row->query : match->row->set;
    if (!handler)
        return false;
    Call call(std::forward<CallArgs>(callArgs)..., unit, match->suffixes);
    handler(call);
    if (unit.query)
        *response = call.response();
    return true;
}

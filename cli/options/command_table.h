// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// tuner-cli's commands as data, one row each, in the manner of its option table: the parser
// takes a command's name and counts its arguments here, --help lists the rows, and main()
// runs a row's check before it opens anything, then the row's command (docs/cli-options.md).

enum class CliCommand
{
    List,
    Detect,
    Status,
    Write,
    Tune,
    Sweep,
    Serve,
    Plot,
    Test,
    Report,
    Repair,
    Db,
    Line
};

// A set of commands, one bit each.
using CommandSet = unsigned;
constexpr CommandSet CommandBit(CliCommand c) { return 1u << static_cast<unsigned>(c); }
constexpr CommandSet EveryCommand = (CommandBit(CliCommand::Line) << 1) - 1;
// The commands that open no device: no connection options, no transaction log.
constexpr CommandSet CommandsWithoutDevice =
    CommandBit(CliCommand::List) | CommandBit(CliCommand::Plot) | CommandBit(CliCommand::Report) |
    CommandBit(CliCommand::Repair) | CommandBit(CliCommand::Db) | CommandBit(CliCommand::Line);

struct CheckedArguments;
struct CliOptions;
enum class OutputFormat;
struct CommandContext;

struct CliCommandRow
{
    CliCommand command;
    std::string_view name;
    // Its arguments as --help names them ("FROM TO STEP"), and how many it takes: from
    // minArgs to maxArgs, or none at all when orNone (write: five bytes or the fields).
    std::string_view arguments;
    std::size_t minArgs = 0;
    std::size_t maxArgs = 0;
    bool orNone = false;
    // Said when the count is not one of those; nullptr: "COMMAND: too many arguments".
    const char *countError = nullptr;
    const char *help = nullptr; // its line in --help; '\n' starts a continuation line
    // What it was given, checked before any device, trace or output is opened: says the one
    // reason that applies and returns false. nullptr: the parser's checks are all.
    bool (*check)(const CliOptions &o, CheckedArguments &checked) = nullptr;
    // A command that opens no device runs with the options alone; the others run on the bus
    // opened for them.
    int (*runWithoutDevice)(const CliOptions &o, OutputFormat format) = nullptr;
    int (*run)(CommandContext &c) = nullptr;
};

// In the order the help lists them.
std::span<const CliCommandRow> CliCommands();
// The row named `name`; nullptr when there is none.
const CliCommandRow *CliCommandByName(std::string_view name);
// "list, detect, status, write, tune, sweep, test, serve, plot, report, line".
std::string CliCommandNames();

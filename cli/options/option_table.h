// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/options/cli_options.h"
#include "cli/options/command_table.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// tuner-cli's options as data, one row each (its commands: cli/options/command_table.h). The
// parser, the check that an option belongs to the command, --help's option lists and the tests
// all read these rows; the manual page and the bash completion are checked against them
// (docs/cli-options.md).

// Where --help lists an option.
enum class HelpGroup
{
    Connection, // also --address
    Output,
    Status,
    Write,    // the main page's fields
    Receiver, // tune and sweep
    Test,     // a production test plan
    Records,  // the databases: test, report, repair, db, line
    General   // --help, --version
};

struct CliOptionRow
{
    std::string_view name;      // long form, without "--"
    char shortName = 0;         // 0: none
    std::string_view valueName; // empty: a switch
    CommandSet commands = 0;    // the commands that take it
    HelpGroup group = HelpGroup::General;
    std::string_view help; // its line in --help; '\n' starts a continuation line
    // Applies the option to the options (a switch gets an empty value). Returns nullptr, or
    // what a good value looks like when `value` is not one. nullptr for the connection
    // options, which TakeBackendOptions (backend/backend_options.h) applies.
    const char *(*apply)(CliOptions &o, const std::string &value) = nullptr;
    // The help line with the chip table's numbers put into its translation; nullptr: the help
    // line as it is.
    std::string (*helpText)(const char *translated) = nullptr;

    bool takesValue() const { return !valueName.empty(); }
};

// Every option: the connection options (from BackendOptionRows), then tuner-cli's own.
const std::vector<CliOptionRow> &CliOptionTable();

// The row an argument names: "--name", "--name=value" or "-x"; nullptr when none does.
const CliOptionRow *CliOptionNamed(const std::string &arg);

// SPDX-License-Identifier: GPL-3.0-or-later
// tuner-cli's commands and options as its table has them, one a line, tab-separated, for the
// checks written in shell (tests/bash_completion.sh):
//   command NAME
//   option  --NAME  VALUE-NAME or -  COMMANDS (space-separated)
#include "cli/options/command_table.h"
#include "cli/options/option_table.h"

#include <cstdio>
#include <string>

int main()
{
    for (const CliCommandRow &c : CliCommands())
        std::printf("command\t%s\n", std::string(c.name).c_str());
    for (const CliOptionRow &row : CliOptionTable()) {
        std::string commands;
        for (const CliCommandRow &c : CliCommands())
            if (row.commands & CommandBit(c.command))
                commands += (commands.empty() ? "" : " ") + std::string(c.name);
        std::printf("option\t--%s\t%s\t%s\n", std::string(row.name).c_str(),
                    row.takesValue() ? std::string(row.valueName).c_str() : "-", commands.c_str());
    }
    return 0;
}

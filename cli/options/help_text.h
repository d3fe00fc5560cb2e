// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// tuner-cli --help: every command, option and exit code. The option lists come from the
// option table (cli/options/option_table.h), so they name every option the parser takes.
std::string CliHelpText();

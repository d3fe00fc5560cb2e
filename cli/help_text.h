// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// tuner-cli --help: every command, option and exit code.
extern const char *const CliHelpText;

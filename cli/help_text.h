#pragma once

// tuner-cli --help: every command, option and exit code.
extern const char *const CliHelpText;

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend_options.h"

#include <string>
#include <vector>

class QCoreApplication;
class QString;

// What a window's command line asks for: the connection options, under the rules tuner-cli
// follows too (backend/backend_options.h). With none the window works on the real parallel
// port at 0x378 (or on the connection it remembers), exactly as the panel always has.
struct PanelOptions
{
    BackendOptions connection;
};

// A window's command line (tuner-panel's, tuner-test's), taken apart before Qt starts: the
// connection options come off it through the parser every program shares, and the rest (Qt's own
// options, --help, --version, anything unknown) stays as an argument vector for the application
// object.
class PanelCommandLine
{
public:
    PanelCommandLine(int argc, char *argv[]);
    PanelCommandLine(const PanelCommandLine &) = delete;
    PanelCommandLine &operator=(const PanelCommandLine &) = delete;

    const PanelOptions &options() const { return options_; }
    // A usage error in the connection options (Russian); empty when they are good.
    const std::string &error() const { return error_; }
    // Whether the rest asks for --help or --version, which are answered without a display.
    bool asksForHelpOrVersion() const;

    // The rest, program name first, for QApplication, which takes its own options out of it;
    // valid as long as this object.
    int &argc() { return argc_; }
    char **argv() { return argv_.data(); }

private:
    PanelOptions options_;
    std::string error_;
    std::vector<std::string> rest_;
    std::vector<char *> argv_;
    int argc_ = 0;
};

// Answers --help, --help-all and -V/--version (printing, then exiting) and refuses an unknown
// option (a message on standard error, exit code 1), wholly in Russian: the help is written
// here, not by QCommandLineParser, whose words would be Qt's English. The help lists the
// connection options too, from BackendOptionRows(), under `description`, the program's line.
void ProcessCommandLine(const QCoreApplication &app, const QString &description);

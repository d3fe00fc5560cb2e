// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"

#include <string>
#include <string_view>
#include <vector>

// The connection options both programs take, parsed by one set of rules:
//   --simulate | --port DEVICE | --i2c BUS   at most one of them, once;
//   --trace FILE                             once;
// and each kind's own options, from its row (backend/connection_kinds.h), only together with
// that kind:
//   -f, --force                              with --i2c;
//   --sim-fault FAULT[,FAULT...]             with --simulate; repeatable.
// A value goes after the option or after '=' (--i2c=7). Everything else on the line is left to
// the program's own parser, in its order; "--" ends the options.

struct BackendOptionRow
{
    std::string_view name;      // long form, without "--"
    char shortName = 0;         // 0: none
    std::string_view valueName; // empty: a switch
    std::string_view help;
};

// --port, --i2c, --simulate, then each kind's own options (--force, --sim-fault), all from the
// table of connection kinds; then --trace.
std::vector<BackendOptionRow> BackendOptionRows();

struct BackendOptions
{
    bool connectionGiven = false; // one of --simulate, --port, --i2c was on the line
    // kind and device as given (the default: the parallel port at 0x378), force, tracePath,
    // simulatedFaults.
    BackendRequest request;
};

struct BackendOptionsParse
{
    BackendOptions options;
    std::vector<std::string> rest; // the arguments that are not connection options, in order
    std::string error;             // a usage error (the panel's words); empty when good

    // The same error as data, for a program that words it in the user's language.
    enum class Problem
    {
        None,
        NoValue,        // option needs a value
        UnwantedValue,  // a switch given a value
        Twice,          // option given twice
        Exclusive,      // more than one of the connection kinds (option: the second)
        WithoutItsKind, // a kind's own option without that kind (--force without --i2c)
    };
    Problem problem = Problem::None;
    std::string option; // "--port": the option it is about
};

// argv without the program name.
BackendOptionsParse TakeBackendOptions(const std::vector<std::string> &args);

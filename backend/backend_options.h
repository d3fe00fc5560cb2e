// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"

#include <string>
#include <string_view>
#include <vector>

// The connection options both programs take, parsed by one set of rules:
//   --simulate | --port DEVICE | --i2c BUS   at most one of them, once;
//   -f, --force                              only together with --i2c;
//   --sim-fault FAULT[,FAULT...]             only together with --simulate; repeatable;
//   --trace FILE                             once.
// A value goes after the option or after '=' (--i2c=7). Everything else on the line is left to
// the program's own parser, in its order; "--" ends the options.

struct BackendOptionRow
{
    std::string_view name;      // long form, without "--"
    char shortName = 0;         // 0: none
    std::string_view valueName; // empty: a switch
    std::string_view help;
};

// --simulate, --port, --i2c (from the table of connection kinds), then --force, --sim-fault and
// --trace.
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
        NoValue,         // option needs a value
        UnwantedValue,   // a switch given a value
        Twice,           // option given twice
        Exclusive,       // more than one of the connection kinds (option: the second)
        ForceWithoutI2c, // --force without --i2c
        SimFaultWithoutSimulate, // --sim-fault without --simulate
    };
    Problem problem = Problem::None;
    std::string option; // "--port": the option it is about
};

// argv without the program name.
BackendOptionsParse TakeBackendOptions(const std::vector<std::string> &args);

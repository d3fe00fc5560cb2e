// SPDX-License-Identifier: GPL-3.0-or-later
// SCPI-1999's SYSTem commands that every instrument has, as libscpi brings them: the error
// queue and the version followed. They read only the status model, so no device adds them.
#include "scpi/core/command_tree.h"
#include "scpi/core/device.h"
#include "scpi/core/errors.h"

#include <string>

namespace {

using C = CommandCall;

const CommandRow Rows[] = {
    {"SYSTem:ERRor[:NEXT]", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(ScpiErrorResponse(c.device.status().Next()));
     }},
    {"SYSTem:ERRor:COUNt", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.device.status().Count()));
     }},
    {"SYSTem:VERSion", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond("1999.0");
     }},
};

} // namespace

std::span<const CommandRow> SystemCommandRows() { return Rows; }

// SPDX-License-Identifier: GPL-3.0-or-later
// IEEE 488.2's common commands, on what every instrument gives (scpi/core/device.h). Every
// command runs to its end before the next is read, so the operation-complete commands have
// nothing to wait for.
#include "scpi/core/command_tree.h"
#include "scpi/core/device.h"

#include <string>

namespace {

using C = CommandCall;

const CommandRow Rows[] = {
    {"*IDN", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(c.device.Identification());
     }},
    {"*RST",
     [](C &c) {
         if (c.Count(0, 0))
             c.device.Reset();
     },
     nullptr},
    {"*CLS",
     [](C &c) {
         if (c.Count(0, 0))
             c.device.status().Clear();
     },
     nullptr},
    {"*ESE",
     [](C &c) {
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 255) : std::nullopt)
             c.device.status().SetEse(static_cast<std::uint8_t>(*v));
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.device.status().ese()));
     }},
    {"*ESR", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.device.status().TakeEsr()));
     }},
    {"*OPC",
     [](C &c) {
         if (c.Count(0, 0))
             c.device.status().SetEvent(StatusModel::OperationComplete);
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond("1");
     }},
    {"*SRE",
     [](C &c) {
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 255) : std::nullopt)
             c.device.status().SetSre(static_cast<std::uint8_t>(*v));
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.device.status().sre()));
     }},
    {"*STB", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.device.status().Stb()));
     }},
    // The self-test is the instrument's own: 0 passed, 1 failed.
    {"*TST", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(c.device.SelfTest() ? "0" : "1");
     }},
    {"*WAI", [](C &c) { c.Count(0, 0); }, nullptr},
};

} // namespace

std::span<const CommandRow> CommonCommandRows() { return Rows; }

// SPDX-License-Identifier: GPL-3.0-or-later
// IEEE 488.2's common commands. Every command runs to its end before the next is read, so the
// operation-complete commands have nothing to wait for.
#include "scpi/command_tree.h"

#include <string>

namespace {

using C = CommandCall;

const CommandRow Rows[] = {
    {"*IDN", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(c.in.identity().idn);
     }},
    {"*RST",
     [](C &c) {
         if (c.Count(0, 0))
             c.in.Reset();
     },
     nullptr},
    {"*CLS",
     [](C &c) {
         if (c.Count(0, 0))
             c.in.status().Clear();
     },
     nullptr},
    {"*ESE",
     [](C &c) {
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 255) : std::nullopt)
             c.in.status().SetEse(static_cast<std::uint8_t>(*v));
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.in.status().ese()));
     }},
    {"*ESR", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.in.status().TakeEsr()));
     }},
    {"*OPC",
     [](C &c) {
         if (c.Count(0, 0))
             c.in.status().SetEvent(StatusModel::OperationComplete);
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond("1");
     }},
    {"*SRE",
     [](C &c) {
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 255) : std::nullopt)
             c.in.status().SetSre(static_cast<std::uint8_t>(*v));
     },
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.in.status().sre()));
     }},
    {"*STB", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.in.status().Stb()));
     }},
    // The self-test is whether the chip answers its status read: 0 passed, 1 failed.
    {"*TST", nullptr,
     [](C &c) {
         if (c.Count(0, 0))
             c.Respond(c.in.Read(true).acknowledged ? "0" : "1");
     }},
    {"*WAI",
     [](C &c) { c.Count(0, 0); },
     nullptr},
};

} // namespace

std::span<const CommandRow> CommonCommandRows() { return Rows; }

// SPDX-License-Identifier: GPL-3.0-or-later
// SCPI-1999's STATus subsystem, which an instrument that reports version 1999.0 answers:
// the OPERation and QUEStionable registers (scpi/core/status_register.h) and STATus:PRESet.
// What their bits mean is the instrument's; it sets their conditions.
#include "scpi/core/command_tree.h"
#include "scpi/core/device.h"

#include <string>

namespace {

using C = CommandCall;
using Register = StatusRegister &(StatusModel::*)();

// A register value: 0 to 65535, bit 15 ignored as the register has none.
template <void (StatusRegister::*Set)(std::uint16_t)> void SetMask(C &c, StatusRegister &r)
{
    // The write happens only when there is exactly one parameter and it is an integer from 0 to
    // 65535. The register setters then clear bit 15, so 65535 is stored as 32767.
    if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 65535) : std::nullopt)
        (r.*Set)(static_cast<std::uint16_t>(*v));
}

// The member pointer R selects OPERation or QUEStionable, so one template serves both registers.
template <Register R> StatusRegister &Of(C &c) { return (c.device.status().*R)(); }

// Reading clears the event register, so a second query answers 0 unless new transitions have
// latched since.
template <Register R> void Event(C &c)
{
    if (c.Count(0, 0))
        c.Respond(std::to_string(Of<R>(c).TakeEvent()));
}
template <Register R> void Condition(C &c)
{
    if (!c.Count(0, 0))
        return;
    // RefreshConditions runs before the condition is read, so the instrument's changes are in the
    // answer.
    c.device.RefreshConditions();
    c.Respond(std::to_string(Of<R>(c).condition()));
}
template <Register R> void SetEnable(C &c) { SetMask<&StatusRegister::SetEnable>(c, Of<R>(c)); }
template <Register R> void Enable(C &c)
{
    if (c.Count(0, 0))
        c.Respond(std::to_string(Of<R>(c).enable()));
}
template <Register R> void SetPtr(C &c)
{
    SetMask<&StatusRegister::SetPositiveTransition>(c, Of<R>(c));
}
template <Register R> void Ptr(C &c)
{
    if (c.Count(0, 0))
        c.Respond(std::to_string(Of<R>(c).positiveTransition()));
}
template <Register R> void SetNtr(C &c)
{
    SetMask<&StatusRegister::SetNegativeTransition>(c, Of<R>(c));
}
template <Register R> void Ntr(C &c)
{
    if (c.Count(0, 0))
        c.Respond(std::to_string(Of<R>(c).negativeTransition()));
}

constexpr Register Oper = &StatusModel::operation;
constexpr Register Ques = &StatusModel::questionable;

// Each row gives a header pattern, the command form and the query form. A null entry means that
// form is not in the row: EVENt and CONDition are query-only, and PRESet is command-only.
const CommandRow Rows[] = {
    {"STATus:OPERation[:EVENt]", nullptr, Event<Oper>},
    {"STATus:OPERation:CONDition", nullptr, Condition<Oper>},
    {"STATus:OPERation:ENABle", SetEnable<Oper>, Enable<Oper>},
    {"STATus:OPERation:PTRansition", SetPtr<Oper>, Ptr<Oper>},
    {"STATus:OPERation:NTRansition", SetNtr<Oper>, Ntr<Oper>},
    {"STATus:QUEStionable[:EVENt]", nullptr, Event<Ques>},
    {"STATus:QUEStionable:CONDition", nullptr, Condition<Ques>},
    {"STATus:QUEStionable:ENABle", SetEnable<Ques>, Enable<Ques>},
    {"STATus:QUEStionable:PTRansition", SetPtr<Ques>, Ptr<Ques>},
    {"STATus:QUEStionable:NTRansition", SetNtr<Ques>, Ntr<Ques>},
    {"STATus:PRESet",
     [](C &c) {
         // PRESet takes no parameters. Preset resets the enable and transition registers of both,
         // leaving conditions and events as they are.
         if (!c.Count(0, 0))
             return;
         c.device.status().operation().Preset();
         c.device.status().questionable().Preset();
     },
     nullptr},
};

} // namespace

std::span<const CommandRow> StatusCommandRows() { return Rows; }

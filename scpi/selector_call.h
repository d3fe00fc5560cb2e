// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/command_call.h"
#include "scpi/instrument.h"

#include <optional>
#include <utility>
#include <vector>

// A command of the selector's tree as its handler sees it: the core's call (data, suffixes,
// errors, the answer) and the instrument it acts on.
class SelectorCall : public CommandCall
{
public:
    SelectorCall(Instrument &instrument, ClientLink &link, const ProgramUnit &unit,
                 std::vector<std::optional<long>> suffixes)
        : CommandCall(instrument, link, unit, std::move(suffixes)), in(instrument)
    {
    }

    Instrument &in;
};

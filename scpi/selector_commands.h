// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/command_tree.h"
#include "scpi/selector_call.h"

#include <span>

// The selector's command tree (docs/scpi.md lists it), on the core's rows.
using SelectorCommandRow = CommandRowOf<SelectorCall>;
std::span<const SelectorCommandRow> SelectorCommandRows();

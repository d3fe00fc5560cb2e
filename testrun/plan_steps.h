// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Inside the plan reader: one [[step]] table read and checked by the rules of its type
// (docs/test-plans.md).

#include "testrun/plan.h"

#include <toml++/toml.h>

#include <cstddef>
#include <cstdint>

// The longest lock wait a plan may ask for. The chip locks in milliseconds and the slowest
// bus read takes a few; a second is a typing slip (microseconds meant), not a limit.
inline constexpr std::int64_t MaxLockMs = 1000;
// The longest pause after a write step: time to read instruments, not to go for lunch.
inline constexpr std::int64_t MaxPauseMs = 600000;

// number: the step's place in the plan, from 1. plan: its [receiver] as read, whose
// intermediate frequency puts the receiver frequencies on the oscillator's 50 kHz grid or off
// it, and whose settle and poll times a lock limit must leave room for.
PlanStep ReadStep(const toml::node &node, std::size_t number, const TestPlan &plan);

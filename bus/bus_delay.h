// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The pause after every change of SCL or SDA. The bus takes it as a function so that tests
// can run without it; the program always uses BusDelay.
using DelayFunction = void (*)();

inline constexpr unsigned long BusDelayLoops = 70000;

// Busy-wait of BusDelayLoops empty iterations: no sleep, no clock. Its length in time
// depends on the processor (the benchmark measures it on the machine at hand).
void BusDelay();

// No pause at all: for tests and the simulated selector's benchmarks.
void NoBusDelay();

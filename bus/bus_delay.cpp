// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus_delay.h"

// Aligned so that the loop sits at the same place in every program that links it: the
// benchmark's measure of the delay then holds for the panel and tuner-cli too, whatever the
// linker does (a loop that straddles a 32-byte boundary runs at another speed).
__attribute__((aligned(64))) void BusDelay()
{
    for (unsigned long i = 0; i < BusDelayLoops; ++i) {
        // Keeps the counter in a register and makes every iteration observable, so the
        // optimiser can neither drop the loop nor fold it into one step.
        asm volatile("" : "+r"(i));
    }
}

void NoBusDelay() {}

#include "bus_delay.h"

void BusDelay()
{
    for (unsigned long i = 0; i < BusDelayLoops; ++i) {
        // Keeps the counter in a register and makes every iteration observable, so the
        // optimiser can neither drop the loop nor fold it into one step.
        asm volatile("" : "+r"(i));
    }
}

void NoBusDelay() {}

#pragma once

#include <chrono>

// Ctrl+C (SIGINT) and SIGTERM end a long command cleanly: the handler only notes the signal,
// the command sees it between transactions, writes what it has measured and exits.
void CatchInterrupts();
bool Interrupted();

// Sleeps until the deadline on the monotonic clock; false, at once, when interrupted. Timer
// slack is cut to 1 us at start-up, so the wake-up is as punctual as the kernel allows.
bool SleepUntil(std::chrono::steady_clock::time_point deadline);

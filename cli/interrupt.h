// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

// Ctrl+C (SIGINT), SIGTERM and SIGHUP (the terminal closed) end a long command cleanly: the handler only notes the signal,
// the command sees it between transactions, writes what it has measured and exits.
void CatchInterrupts();
bool Interrupted();

// Waits until the deadline on the monotonic clock, sleeping, then spinning its last 200 us so
// it ends on time; false, at once, when interrupted. Timer slack is cut to 1 us at start-up.
bool SleepUntil(std::chrono::steady_clock::time_point deadline);

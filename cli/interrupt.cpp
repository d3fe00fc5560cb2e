// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/interrupt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/prctl.h>

namespace {
std::atomic<bool> interrupted{false};

void OnSignal(int) { interrupted = true; }
} // namespace

void CatchInterrupts()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a sleep is cut short and sees the flag
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A closed terminal or ssh session: the sweep still ends with its summary and plot.
    sigaction(SIGHUP, &action, nullptr);
    // The default slack (50 us) would add to every settle and poll wait of a sweep.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
}

bool Interrupted() { return interrupted; }

bool SleepUntil(std::chrono::steady_clock::time_point deadline)
{
    // The kernel wakes a sleeper some tens of microseconds late, every time; a sweep point
    // sleeps once per poll. So sleep until shortly before the deadline and spin the rest.
    constexpr std::chrono::microseconds SpinLead{200};
    const auto wake = deadline - SpinLead;
    // steady_clock is CLOCK_MONOTONIC in libstdc++.
    const auto ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()).count();
    const timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (!interrupted && std::chrono::steady_clock::now() < wake) {
        const int rc = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
        if (rc != 0 && rc != EINTR)
            break;
    }
    while (!interrupted && std::chrono::steady_clock::now() < deadline) {
    }
    return !interrupted;
}

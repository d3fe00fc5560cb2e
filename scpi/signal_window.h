// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <csignal>
#include <ctime>
#include <poll.h>

// SIGINT and SIGTERM, the signals a stop comes by, blocked while the server runs and let in
// only during its waits: one that arrives at any moment ends the next wait, and the stop
// condition is asked at once.
class SignalWindow
{
public:
    SignalWindow()
    {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, &saved_);
        open_ = saved_;
        sigdelset(&open_, SIGINT);
        sigdelset(&open_, SIGTERM);
    }
    ~SignalWindow() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalWindow(const SignalWindow &) = delete;
    SignalWindow &operator=(const SignalWindow &) = delete;

    // poll(2) with the signals let in, up to `timeout` (none: no limit); -1 with EINTR when
    // one came.
    int Poll(pollfd *fds, nfds_t n, const timespec *timeout) const
    {
        return ppoll(fds, n, timeout, &open_);
    }

    static timespec Timespec(std::chrono::steady_clock::duration d)
    {
        if (d < std::chrono::steady_clock::duration::zero())
            d = {};
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
        return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    }

private:
    sigset_t open_; // the mask during waits: the one the server was started with
    sigset_t saved_;
};

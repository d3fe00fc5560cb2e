// SPDX-License-Identifier: GPL-3.0-or-later
// The running panel's CPU while it only polls, set against the CPU its bus delays take in the
// same period. The window is built as tuner-panel builds it (on the simulated selector, with
// the connection list and its refresh timer) and runs its event loop; every bus delay is the
// real one, timed with the thread's CPU clock as it runs. The delays are timed in the same
// process and period on purpose: a busy-wait of 70,000 iterations that runs 1.7 ms in every
// 100 ms is slower per iteration than the same loop measured back to back.
//   idle_cpu [SECONDS]     (default 30)
// Target: the process's CPU time is at most 1.3 times the delays'. Exit 1 when it is not.
#include "app/main_window.h"
#include "backend/device_list.h"
#include "bus/bus_delay.h"
#include "window/application.h"
#include "window/connection.h"

#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using Ns = std::chrono::nanoseconds;

Ns ClockNow(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return std::chrono::seconds(ts.tv_sec) + Ns(ts.tv_nsec);
}

long delays = 0;
Ns delayCpu{};

// The clock reads cost the process CPU of their own, which counts against the panel.
void TimedBusDelay()
{
    const Ns start = ClockNow(CLOCK_THREAD_CPUTIME_ID);
    BusDelay();
    delayCpu += ClockNow(CLOCK_THREAD_CPUTIME_ID) - start;
    ++delays;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;

    BackendRequest base;
    base.delay = TimedBusDelay;
    ConnectionChoice choice;
    choice.kind = BackendRequest::Kind::Simulated;
    SystemDeviceList devices;
    TForm1 form(std::make_unique<TConnection>(choice, false, base), devices);
    form.show();

    Ns cpuStart{};
    long delaysStart = 0;
    QTimer::singleShot(std::chrono::seconds(2), [&] { // past the start-up
        cpuStart = ClockNow(CLOCK_PROCESS_CPUTIME_ID);
        delaysStart = delays;
        delayCpu = {};
        QTimer::singleShot(std::chrono::seconds(seconds), [&] { app.quit(); });
    });
    app.exec();

    const double cpu =
        std::chrono::duration<double>(ClockNow(CLOCK_PROCESS_CPUTIME_ID) - cpuStart).count();
    const double inDelays = std::chrono::duration<double>(delayCpu).count();
    const long n = delays - delaysStart;
    std::printf("%d s: %ld bus delays (%.1f a tick, %.1f us each) took %.3f s of CPU; "
                "the panel took %.3f s = %.2f x the delays (target <= 1.30)\n",
                seconds, n, n / (seconds * 10.0), 1e6 * inDelays / static_cast<double>(n), inDelays,
                cpu, cpu / inDelays);
    return cpu <= 1.3 * inDelays ? 0 : 1;
}

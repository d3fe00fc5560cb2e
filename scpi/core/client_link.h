// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <thread>

// What a long command (a lock wait, a sweep) asks of whoever sent it: to wait, and whether
// anyone is still there to read the answer. The TCP server's answers follow the socket and
// the stop signals; the plain one sleeps and is always there.
class ClientLink
{
public:
    virtual ~ClientLink() = default;
    // Waits until the moment on the monotonic clock; false when the wait was cut short (the
    // client has gone, the server is stopping) and the command should stop.
    virtual bool WaitUntil(std::chrono::steady_clock::time_point deadline) = 0;
    // Checked between the points of a sweep.
    virtual bool StillThere() = 0;
};

class PlainLink : public ClientLink
{
public:
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) override
    {
        std::this_thread::sleep_until(deadline);
        return true;
    }
    bool StillThere() override { return true; }
};

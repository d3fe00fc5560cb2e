// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/device.h"
#include "scpi/listen_address.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// SCPI over a raw TCP socket, as bench instruments serve it on port 5025: one client at a
// time, served to the end of its connection; the next waits in the listen queue (its connect
// succeeds, its first answer comes once the one before has gone). So every command is alone
// on the bus, and a script sees the same order of transactions every run.
//
// Waits are ppoll(2) calls with SIGINT and SIGTERM let through only there: the signals are
// blocked while the server runs, so one that arrives at any moment ends the next wait, and
// `stop` is asked at once.
class ScpiServer
{
public:
    using Log = std::function<void(const std::string &)>;

    // A session with nothing sent for this long is closed (tuner-cli serve --idle-timeout).
    static constexpr std::chrono::seconds DefaultIdleTimeout{300};
    // Keepalive: the first probe after this long without traffic, then every KeepaliveInterval,
    // KeepaliveProbes unanswered ones and the client is gone (about 90 s).
    static constexpr std::chrono::seconds KeepaliveIdle{60};
    static constexpr std::chrono::seconds KeepaliveInterval{10};
    static constexpr int KeepaliveProbes = 3;

    ~ScpiServer();
    ScpiServer(const ScpiServer &) = delete;
    ScpiServer &operator=(const ScpiServer &) = delete;

    // Binds and listens; nullptr and *error (for the user, in the program's language) when that
    // fails.
    static std::unique_ptr<ScpiServer> Listen(const ListenAddress &address, std::string *error);

    // The address bound: with port 0, the port the system chose.
    const sockaddr_storage &bound() const { return bound_; }

    // Serves clients until `stop` is true; returns with every client socket closed. `idle`
    // zero: no idle timeout.
    void Run(ScpiDevice &instrument, const std::function<bool()> &stop, const Log &log,
             std::chrono::seconds idle = DefaultIdleTimeout);

private:
    explicit ScpiServer(int fd) : fd_(fd) {}

    int fd_;
    sockaddr_storage bound_{};
};

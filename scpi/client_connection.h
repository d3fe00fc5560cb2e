// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/client_link.h"
#include "scpi/core/line_assembler.h"
#include "scpi/signal_window.h"

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

// One client's socket as the server and a long command see it. It reads ahead: while a
// command runs, what the client sends next is taken in (up to a bound), so that
// - the end of the client's sending (a FIN) is told from the client going away. TCP shows
//   both the same until something is sent, so the time decides: a FIN that comes while no
//   command runs, or within HalfCloseGrace of the last bytes the client sent (`nc -N`, socat:
//   send, then shut the sending side), means "answer what I asked, then close"; one that
//   comes later, in the middle of a command, is a client that gave up, and the command ends
//   unanswered. A reset or an error is always a client gone;
// - a device clear is seen as it comes: a line starting with *CLS ends the command under way,
//   throws its answer away and drops the lines sent before it that have not run;
// - a connection waiting on the listening socket is refused at once while this client
//   holds the instrument (the server decides, through the newcomer callback).
class ClientConnection : public ClientLink
{
public:
    using Clock = std::chrono::steady_clock;

    static constexpr std::chrono::milliseconds HalfCloseGrace{500};
    // A client whose answer has waited this long for room in its socket is dropped: it does
    // not read, and the next one should not wait for it forever.
    static constexpr std::chrono::seconds SendTimeout{30};
    // Lines taken in ahead of the one running, in bytes; a client sending more than this
    // during a long command waits in its socket.
    static constexpr std::size_t ReadAheadLimit = 64 * 1024;

    // Called when a connection waits on `listenFd` while this client is served; returns
    // whether to go on watching for more.
    using Newcomer = std::function<bool()>;

    ClientConnection(int fd, const SignalWindow &signals, const std::function<bool()> &stop,
                     int listenFd, Newcomer newcomer);

    enum class Wait
    {
        Line,    // a line is there to run
        Ended,   // the client has gone, or has sent its last line and had every answer
        Idle,    // nothing came for `idle`
        Stopped, // the server is stopping
    };
    // Waits for the next whole line; `idle` zero: without limit.
    Wait WaitForLine(std::chrono::seconds idle);
    // The oldest line, now running.
    LineAssembler::Line TakeLine();
    // Ends the running line: sends its answer unless it was cleared; false when the
    // connection is over (the client gone, or not taking the answer).
    bool Finish(const std::optional<std::string> &answer);

    bool WaitUntil(Clock::time_point deadline) override;
    bool StillThere() override;

    // The client will send nothing more (a FIN came) or is gone.
    bool finishing() const { return eof_ || gone_; }
    bool gone() const { return gone_; }
    // The errno of a failed read or send; 0 for none.
    int error() const { return error_; }
    bool sendFailed() const { return sendFailed_; }

private:
    void Watch(const timespec *timeout);
    void ReadAvailable();
    void TakeLines();
    void EndOfSending();
    bool Send(const std::string &text);
    bool Cut() const;

    struct Received
    {
        LineAssembler::Line line;
        std::size_t bytes;
    };

    int fd_;
    const SignalWindow &signals_;
    const std::function<bool()> &stop_;
    int listenFd_;
    Newcomer newcomer_;
    bool watchListen_ = true;

    LineAssembler lines_;
    std::deque<Received> pending_;
    std::size_t pendingBytes_ = 0;
    Clock::time_point lastActivity_ = Clock::now();

    bool running_ = false;
    Clock::time_point lastReceived_ = Clock::now();
    bool eof_ = false;
    bool gone_ = false;
    bool cleared_ = false;
    bool sendFailed_ = false;
    int error_ = 0;
};

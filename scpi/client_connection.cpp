// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/client_connection.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

constexpr short Broken = POLLHUP | POLLERR;

// A line whose first command is *CLS: the client's device clear.
bool IsClear(const LineAssembler::Line &line)
{
    const std::string &t = line.text;
    std::size_t i = t.find_first_not_of(" \t");
    if (i == std::string::npos || t.size() - i < 4)
        return false;
    for (const char c : std::string_view("*CLS")) {
        if (std::toupper(static_cast<unsigned char>(t[i])) != c)
            return false;
        ++i;
    }
    return i == t.size() || t[i] == ';' || t[i] == ' ' || t[i] == '\t';
}

} // namespace

ClientConnection::ClientConnection(int fd, const SignalWindow &signals,
                                   const std::function<bool()> &stop, int listenFd,
                                   Newcomer newcomer)
    : fd_(fd), signals_(signals), stop_(stop), listenFd_(listenFd), newcomer_(std::move(newcomer))
{
}

void ClientConnection::Watch(const timespec *timeout)
{
    // Nothing more can come after a FIN; a full read-ahead waits for room.
    const bool reading = !eof_ && pendingBytes_ < ReadAheadLimit;
    const short events = eof_ ? 0 : reading ? POLLIN | POLLRDHUP : POLLRDHUP;
    pollfd p[2] = {{fd_, events, 0}, {listenFd_, POLLIN, 0}};
    const nfds_t n = watchListen_ && !finishing() ? 2 : 1;
    if (signals_.Poll(p, n, timeout) <= 0)
        return; // nothing, or a signal: stop() tells which
    if (p[0].revents & (POLLIN | POLLRDHUP))
        ReadAvailable();
    if ((p[0].revents & Broken) && !gone_) {
        int e = 0;
        socklen_t length = sizeof e;
        getsockopt(fd_, SOL_SOCKET, SO_ERROR, &e, &length);
        error_ = e;
        gone_ = true;
    }
    if (!reading && !eof_ && (p[0].revents & POLLRDHUP))
        EndOfSending(); // the FIN behind lines not yet taken in
    // A client that closed just before the next connected hands over to it: the FIN is
    // looked at first.
    if (n == 2 && (p[1].revents & POLLIN) && !finishing())
        watchListen_ = newcomer_();
}

void ClientConnection::ReadAvailable()
{
    char buffer[4096];
    bool received = false;
    while (!eof_ && !gone_ && pendingBytes_ < ReadAheadLimit) {
        const ssize_t n = recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            received = true;
            lastReceived_ = lastActivity_ = Clock::now();
            lines_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            TakeLines();
            continue; // to EAGAIN, so that a FIN sent with the last line is seen before it runs
        }
        if (n == 0) {
            EndOfSending();
            break;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            error_ = errno;
            gone_ = true;
        }
        break;
    }
    // A client with Nagle's algorithm on holds its next small message until this one is
    // acknowledged; a command without an answer would leave that to the delayed ACK.
    if (received) {
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
}

void ClientConnection::TakeLines()
{
    while (auto line = lines_.Next()) {
        if (IsClear(*line)) {
            // What was sent before the clear and has not run is given up on with it.
            pending_.clear();
            pendingBytes_ = 0;
            cleared_ = running_;
        }
        const std::size_t bytes = line->text.size() + 1;
        pendingBytes_ += bytes;
        pending_.push_back({std::move(*line), bytes});
    }
}

void ClientConnection::EndOfSending()
{
    eof_ = true;
    // The end of the stream ends a last line sent without its LF, as END does on GPIB.
    if (lines_.Pending() > 0) {
        lines_.Feed("\n");
        TakeLines();
    }
    if (running_ && Clock::now() - lastReceived_ > HalfCloseGrace)
        gone_ = true; // gave up in the middle of a command
}

bool ClientConnection::Cut() const { return gone_ || cleared_ || stop_(); }

ClientConnection::Wait ClientConnection::WaitForLine(std::chrono::seconds idle)
{
    for (;;) {
        if (gone_)
            return Wait::Ended;
        if (!pending_.empty())
            return Wait::Line;
        if (eof_)
            return Wait::Ended;
        if (stop_())
            return Wait::Stopped;
        if (idle == std::chrono::seconds::zero()) {
            Watch(nullptr);
            continue;
        }
        const Clock::duration left = lastActivity_ + idle - Clock::now();
        if (left <= Clock::duration::zero())
            return Wait::Idle;
        const timespec t = SignalWindow::Timespec(left);
        Watch(&t);
    }
}

LineAssembler::Line ClientConnection::TakeLine()
{
    Received r = std::move(pending_.front());
    pending_.pop_front();
    pendingBytes_ -= r.bytes;
    running_ = true;
    return std::move(r.line);
}

bool ClientConnection::Finish(const std::optional<std::string> &answer)
{
    // A clear or a hang-up already waiting decides what becomes of the answer.
    if (!eof_ && !gone_ && pendingBytes_ < ReadAheadLimit)
        ReadAvailable();
    running_ = false;
    if (gone_)
        return false;
    if (cleared_) {
        cleared_ = false;
        return true;
    }
    lastActivity_ = Clock::now();
    return !answer || Send(*answer);
}

bool ClientConnection::WaitUntil(Clock::time_point deadline)
{
    // Looked at once even when the moment has passed: with no pause between status reads a
    // lock wait would otherwise never see its client go.
    for (bool first = true;; first = false) {
        if (Cut())
            return false;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero() && !first)
            return true;
        const timespec t = SignalWindow::Timespec(left);
        Watch(&t);
        if (left <= Clock::duration::zero())
            return !Cut();
    }
}

bool ClientConnection::StillThere()
{
    const timespec now{0, 0};
    Watch(&now);
    return !Cut();
}

bool ClientConnection::Send(const std::string &text)
{
    std::size_t sent = 0;
    Clock::time_point progress = Clock::now();
    while (sent < text.size()) {
        const ssize_t n = send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
            error_ = errno;
            gone_ = true;
            return false;
        }
        const Clock::duration left = progress + SendTimeout - Clock::now();
        if (stop_())
            return false;
        if (left <= Clock::duration::zero()) {
            sendFailed_ = true;
            return false;
        }
        const timespec t = SignalWindow::Timespec(left);
        pollfd p{fd_, POLLOUT, 0};
        signals_.Poll(&p, 1, &t);
    }
    return true;
}

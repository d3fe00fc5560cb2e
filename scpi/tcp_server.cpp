// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/tcp_server.h"

#include "bus/fault_text.h"
#include "scpi/core/session.h"
#include "text/words.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

timespec Timespec(Clock::duration d)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// The signals a stop comes by, let in only while waiting.
struct SignalWindow
{
    sigset_t open; // the mask during waits: the one the server was started with
    sigset_t saved;

    SignalWindow()
    {
        sigset_t stops;
        sigemptyset(&stops);
        sigaddset(&stops, SIGINT);
        sigaddset(&stops, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stops, &saved);
        open = saved;
        sigdelset(&open, SIGINT);
        sigdelset(&open, SIGTERM);
    }
    ~SignalWindow() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

    // poll(2) with the signals let in; -1 with EINTR when one came.
    int Poll(pollfd *fds, nfds_t n, const timespec *timeout) const
    {
        return ppoll(fds, n, timeout, &open);
    }
};

constexpr short Gone = POLLRDHUP | POLLHUP | POLLERR;

// The client as a long command sees it (scpi/client_link.h).
class SocketLink : public ClientLink
{
public:
    SocketLink(int fd, const SignalWindow &signals, const std::function<bool()> &stop)
        : fd_(fd), signals_(signals), stop_(stop)
    {
    }

    bool WaitUntil(Clock::time_point deadline) override
    {
        for (;;) {
            if (stop_() || gone_)
                return false;
            const Clock::duration left = deadline - Clock::now();
            if (left <= Clock::duration::zero())
                return true;
            const timespec t = Timespec(left);
            // Only a hang-up ends the wait: a next command already sent waits its turn.
            pollfd p{fd_, POLLRDHUP, 0};
            if (signals_.Poll(&p, 1, &t) > 0 && (p.revents & Gone))
                gone_ = true;
        }
    }

    bool StillThere() override
    {
        const timespec now{0, 0};
        pollfd p{fd_, POLLRDHUP, 0};
        if (signals_.Poll(&p, 1, &now) > 0 && (p.revents & Gone))
            gone_ = true;
        return !gone_ && !stop_();
    }

    bool gone() const { return gone_; }

private:
    int fd_;
    const SignalWindow &signals_;
    const std::function<bool()> &stop_;
    bool gone_ = false;
};

// The whole answer, waiting for room as long as the client takes it in.
bool SendAll(int fd, const std::string &text, const SignalWindow &signals,
             const std::function<bool()> &stop)
{
    std::size_t sent = 0;
    Clock::time_point progress = Clock::now();
    while (sent < text.size()) {
        const ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            progress = Clock::now();
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        const Clock::duration left = progress + ScpiServer::SendTimeout - Clock::now();
        if (stop() || left <= Clock::duration::zero())
            return false;
        const timespec t = Timespec(left);
        pollfd p{fd, POLLOUT, 0};
        signals.Poll(&p, 1, &t);
    }
    return true;
}

void Serve(int fd, ScpiDevice &instrument, const SignalWindow &signals,
           const std::function<bool()> &stop, const ScpiServer::Log &log, const std::string &who)
{
    ScpiSession session(instrument);
    LineAssembler lines;
    SocketLink link(fd, signals, stop);
    char buffer[4096];
    while (!stop()) {
        pollfd p{fd, POLLIN, 0};
        if (signals.Poll(&p, 1, nullptr) < 0)
            continue; // a signal: stop() says whether it was ours
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n == 0)
            return;
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                continue;
            log(TrFormat(Tr("client %s: %s"), who.c_str(), ErrorName(errno).c_str()));
            return;
        }
        // A client with Nagle's algorithm on holds its next small message until this one is
        // acknowledged; a command without an answer would leave that to the delayed ACK.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        lines.Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
        while (auto line = lines.Next()) {
            const std::optional<std::string> answer = session.Execute(*line, link);
            if (link.gone() || stop())
                return;
            if (answer && !SendAll(fd, *answer, signals, stop)) {
                log(TrFormat(Tr("client %s does not take the answer; the connection is closed"),
                             who.c_str()));
                return;
            }
        }
    }
}

} // namespace

ScpiServer::~ScpiServer() { close(fd_); }

std::unique_ptr<ScpiServer> ScpiServer::Listen(const ListenAddress &address, std::string *error)
{
    const int fd = socket(address.address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = TrFormat(Tr("the socket cannot be made: %s"), ErrorName(errno).c_str());
        return nullptr;
    }
    std::unique_ptr<ScpiServer> server(new ScpiServer(fd));
    const int on = 1;
    // A restarted server takes its port back at once, as instruments do.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (bind(fd, reinterpret_cast<const sockaddr *>(&address.address), address.length) != 0) {
        const int e = errno;
        const std::string where = AddressText(address.address), code = ErrorName(e);
        *error =
            e == EADDRINUSE
                ? TrFormat(Tr("the address %s is not available: %s. The port is taken by "
                              "another program; give another one (--listen)"),
                           where.c_str(), code.c_str())
            : e == EADDRNOTAVAIL
                ? TrFormat(Tr("the address %s is not available: %s. The computer has no "
                              "such address"),
                           where.c_str(), code.c_str())
            : e == EACCES
                ? TrFormat(Tr("the address %s is not available: %s. Ports below 1024 need "
                              "root's rights"),
                           where.c_str(), code.c_str())
                : TrFormat(Tr("the address %s is not available: %s"), where.c_str(), code.c_str());
        return nullptr;
    }
    // A few clients may wait for their turn.
    if (listen(fd, 8) != 0) {
        *error = TrFormat(Tr("the socket does not take connections: %s"), ErrorName(errno).c_str());
        return nullptr;
    }
    socklen_t length = sizeof server->bound_;
    getsockname(fd, reinterpret_cast<sockaddr *>(&server->bound_), &length);
    return server;
}

void ScpiServer::Run(ScpiDevice &instrument, const std::function<bool()> &stop,
                     const Log &log)
{
    const SignalWindow signals;
    while (!stop()) {
        pollfd p{fd_, POLLIN, 0};
        if (signals.Poll(&p, 1, nullptr) <= 0)
            continue;
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int client = accept4(fd_, reinterpret_cast<sockaddr *>(&peer), &length,
                                   SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            continue; // gone before it was taken, or out of descriptors for a moment
        // Answers are small and wanted at once: no waiting to fill a segment.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const std::string who = AddressText(peer);
        log(TrFormat(Tr("client %s connected"), who.c_str()));
        Serve(client, instrument, signals, stop, log, who);
        close(client);
        log(TrFormat(Tr("client %s disconnected"), who.c_str()));
    }
}

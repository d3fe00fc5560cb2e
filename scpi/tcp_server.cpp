// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/tcp_server.h"

#include "bus/fault_text.h"
#include "scpi/client_connection.h"
#include "scpi/core/session.h"
#include "scpi/signal_window.h"
#include "text/words.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void KeepAlive(int fd)
{
    const int on = 1;
    const int idle = static_cast<int>(ScpiServer::KeepaliveIdle.count());
    const int interval = static_cast<int>(ScpiServer::KeepaliveInterval.count());
    const int probes = ScpiServer::KeepaliveProbes;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
}

// A connection that cannot be served now: one line saying why, then the end of it. The line
// is in English, as SCPI's texts are; the server's log says it in the user's language.
void Refuse(int fd, const std::string &served)
{
    const std::string line =
        "busy: the selector is in use by " + served + "; one client at a time\n";
    send(fd, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    shutdown(fd, SHUT_WR);
    char buffer[512]; // what it sent already, so that the close is a FIN, not a reset
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    close(fd);
}

void Serve(ClientConnection &client, ScpiDevice &instrument, std::chrono::seconds idle,
           const ScpiServer::Log &log, const std::string &who)
{
    ScpiSession session(instrument);
    for (;;) {
        switch (client.WaitForLine(idle)) {
        case ClientConnection::Wait::Line:
            break;
        case ClientConnection::Wait::Idle:
            log(TrFormat(Tr("client %s sent nothing for %lld s; the connection is closed"),
                         who.c_str(), static_cast<long long>(idle.count())));
            return;
        case ClientConnection::Wait::Ended:
        case ClientConnection::Wait::Stopped:
            return;
        }
        const std::optional<std::string> answer = session.Execute(client.TakeLine(), client);
        if (!client.Finish(answer)) {
            if (client.sendFailed())
                log(TrFormat(Tr("client %s does not take the answer; the connection is closed"),
                             who.c_str()));
            return;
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

void ScpiServer::Run(ScpiDevice &instrument, const std::function<bool()> &stop, const Log &log,
                     std::chrono::seconds idle)
{
    const SignalWindow signals;
    const auto take = [&](sockaddr_storage *peer) {
        socklen_t length = sizeof *peer;
        return accept4(fd_, reinterpret_cast<sockaddr *>(peer), &length,
                       SOCK_CLOEXEC | SOCK_NONBLOCK);
    };
    while (!stop()) {
        pollfd p{fd_, POLLIN, 0};
        if (signals.Poll(&p, 1, nullptr) <= 0)
            continue;
        sockaddr_storage peer{};
        const int fd = take(&peer);
        if (fd < 0)
            continue; // gone before it was taken, or out of descriptors for a moment
        // Answers are small and wanted at once: no waiting to fill a segment.
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        KeepAlive(fd);
        const std::string who = AddressText(peer);
        log(TrFormat(Tr("client %s connected"), who.c_str()));
        ClientConnection client(fd, signals, stop, fd_, [&] {
            sockaddr_storage other{};
            const int newcomer = take(&other);
            if (newcomer >= 0) {
                const std::string whom = AddressText(other);
                Refuse(newcomer, who);
                log(TrFormat(Tr("client %s refused: %s is being served"), whom.c_str(),
                             who.c_str()));
            }
            return true;
        });
        Serve(client, instrument, idle, log, who);
        if (client.error() != 0)
            log(TrFormat(Tr("client %s: %s"), who.c_str(), ErrorName(client.error()).c_str()));
        close(fd);
        log(TrFormat(Tr("client %s disconnected"), who.c_str()));
    }
}

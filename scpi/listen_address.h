// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <sys/socket.h>

// Where the server listens: "ADDRESS:PORT", ADDRESS a numeric IPv4 address or an IPv6 one in
// brackets ("[::1]:5025"), PORT 0 to 65535 (0: any free port, which the server then names).
// Names are not looked up: what is listened on is exactly what was written.
struct ListenAddress
{
    sockaddr_storage address{};
    socklen_t length = 0;
    bool loopback = false; // 127.0.0.0/8 or ::1: reachable from this computer only
};

inline constexpr const char *DefaultListen = "127.0.0.1:5025";

std::optional<ListenAddress> ParseListenAddress(const std::string &text);

// "127.0.0.1:5025", "[::1]:5025".
std::string AddressText(const sockaddr_storage &address);

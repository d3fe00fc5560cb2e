// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/listen_address.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstring>
#include <netinet/in.h>

// Splits at the last colon, so the colons of a bracketed IPv6 host stay in the host: "[::1]:5025"
// becomes "[::1]" and "5025". It returns nothing when there is no colon or no port, when the port
// is not all digits or is above 65535, or when inet_pton rejects the host.
std::optional<ListenAddress> ParseListenAddress(const std::string &text)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon + 1 == text.size())
        return std::nullopt;
    std::string host = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    unsigned value = 0;
    // from_chars takes no sign or space. Checking ptr against the end refuses trailing text, so
    // "80x" fails.
    const auto r = std::from_chars(port.data(), port.data() + port.size(), value);
    if (r.ec != std::errc() || r.ptr != port.data() + port.size() || value > 65535)
        return std::nullopt;

    ListenAddress a;
    // Only a bracketed host is read as IPv6. Anything else must be a numeric IPv4 address, so an
    // unbracketed "::1" fails.
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&a.address);
        if (inet_pton(AF_INET6, host.c_str(), &in6->sin6_addr) != 1)
            return std::nullopt;
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(static_cast<std::uint16_t>(value));
        a.length = sizeof(sockaddr_in6);
        a.loopback = IN6_IS_ADDR_LOOPBACK(&in6->sin6_addr);
        return a;
    }
    auto *in4 = reinterpret_cast<sockaddr_in *>(&a.address);
    if (inet_pton(AF_INET, host.c_str(), &in4->sin_addr) != 1)
        return std::nullopt;
    in4->sin_family = AF_INET;
    in4->sin_port = htons(static_cast<std::uint16_t>(value));
    a.length = sizeof(sockaddr_in);
    a.loopback = (ntohl(in4->sin_addr.s_addr) >> 24) == 127;
    return a;
}

// Only AF_INET6 is read as IPv6; every other family is formatted as IPv4.
std::string AddressText(const sockaddr_storage &address)
{
    // INET6_ADDRSTRLEN is large enough for the text of either family.
    char host[INET6_ADDRSTRLEN] = "?";
    if (address.ss_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(&address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    const auto *in4 = reinterpret_cast<const sockaddr_in *>(&address);
    inet_ntop(AF_INET, &in4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in4->sin_port));
}

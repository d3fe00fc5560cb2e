// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

// The server announced over mDNS/DNS-SD as a raw SCPI socket (`_scpi-raw._tcp`, as LXI names
// it), through avahi-daemon, for as long as the object lives: `lxi discover -m`, avahi-browse
// and VISA libraries' mDNS lookups find it. Avahi runs its own thread; what happens later (a
// name taken by another instrument, the daemon gone) is told through the log from there.
class MdnsAnnouncement
{
public:
    using Log = std::function<void(const std::string &)>;

    ~MdnsAnnouncement();
    MdnsAnnouncement(const MdnsAnnouncement &) = delete;
    MdnsAnnouncement &operator=(const MdnsAnnouncement &) = delete;

    // Announces `name` (made unique by Avahi when another has it) at the address bound: on
    // every interface for the wildcard address, else on the one holding the address. `txt`:
    // "key=value" records. nullptr and *error (Avahi's words) when avahi-daemon cannot be
    // reached.
    static std::unique_ptr<MdnsAnnouncement> Start(const std::string &name,
                                                   const sockaddr_storage &bound,
                                                   const std::vector<std::string> &txt, Log log,
                                                   std::string *error);

    struct Parts;

private:
    explicit MdnsAnnouncement(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

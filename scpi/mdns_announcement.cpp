// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/mdns_announcement.h"

#include "text/words.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>
#include <avahi-common/thread-watch.h>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

// The DNS-SD service type under which the server is published.
constexpr const char *ServiceType = "_scpi-raw._tcp";

// Compares only the addresses, not the ports: the 32-bit address for IPv4, otherwise all 16 bytes
// of the IPv6 address. An interface entry with no address (null) never matches.
bool SameAddress(const sockaddr *a, const sockaddr_storage &b)
{
    if (a == nullptr || a->sa_family != b.ss_family)
        return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in *>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in *>(&b)->sin_addr.s_addr;
    return std::memcmp(&reinterpret_cast<const sockaddr_in6 *>(a)->sin6_addr,
                       &reinterpret_cast<const sockaddr_in6 *>(&b)->sin6_addr,
                       sizeof(in6_addr)) == 0;
}

bool Wildcard(const sockaddr_storage &a)
{
    if (a.ss_family == AF_INET)
        return reinterpret_cast<const sockaddr_in *>(&a)->sin_addr.s_addr == htonl(INADDR_ANY);
    return IN6_IS_ADDR_UNSPECIFIED(&reinterpret_cast<const sockaddr_in6 *>(&a)->sin6_addr);
}

// The interface holding the address; AVAHI_IF_UNSPEC when none does (or for the wildcard).
AvahiIfIndex InterfaceOf(const sockaddr_storage &a)
{
    if (Wildcard(a))
        return AVAHI_IF_UNSPEC;
    // When the interface list cannot be read, the service is announced on all interfaces instead
    // of failing.
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0)
        return AVAHI_IF_UNSPEC;
    AvahiIfIndex found = AVAHI_IF_UNSPEC;
    for (const ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
        if (SameAddress(i->ifa_addr, a)) {
            // The first interface found holding the address wins.
            found = static_cast<AvahiIfIndex>(if_nametoindex(i->ifa_name));
            break;
        }
    }
    freeifaddrs(list);
    return found;
}

// The bound port in host order, read from whichever family's structure applies.
std::uint16_t PortOf(const sockaddr_storage &a)
{
    return ntohs(a.ss_family == AF_INET ? reinterpret_cast<const sockaddr_in *>(&a)->sin_port
                                        : reinterpret_cast<const sockaddr_in6 *>(&a)->sin6_port);
}

} // namespace

// The state that every Avahi callback reaches through its data pointer. It is kept behind a
// unique_ptr, so its address stays fixed for as long as the client and group hold it.
struct MdnsAnnouncement::Parts
{
    AvahiThreadedPoll *poll = nullptr;
    AvahiClient *client = nullptr;
    // Created by the first Add and then reused: a collision or a host rename resets it rather than
    // freeing it.
    AvahiEntryGroup *group = nullptr;
    std::string name;
    AvahiIfIndex interface = AVAHI_IF_UNSPEC;
    AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
    std::uint16_t port = 0;
    // Owned here and freed in the destructor.
    AvahiStringList *txt = nullptr;
    MdnsAnnouncement::Log log;

    ~Parts()
    {
        // The thread is stopped before the client is freed, so no callback can run on a client or
        // group being torn down.
        if (poll)
            avahi_threaded_poll_stop(poll);
        if (client)
            avahi_client_free(client); // and its groups
        if (poll)
            avahi_threaded_poll_free(poll);
        avahi_string_list_free(txt);
    }

    // In Avahi's thread, as everything below.
    void Add(AvahiClient *c)
    {
        // The group is created once; later calls after a reset add to the same group.
        if (!group)
            group = avahi_entry_group_new(c, &Parts::GroupChanged, this);
        if (!group) {
            Failed(avahi_client_errno(c));
            return;
        }
        // Retries until a name is free: each collision renames and tries again. Any other failure
        // is logged once and gives up.
        for (;;) {
            const int e = avahi_entry_group_add_service_strlst(
                group, interface, protocol, AvahiPublishFlags(0), name.c_str(), ServiceType,
                nullptr, nullptr, port, txt);
            if (e == AVAHI_ERR_COLLISION) {
                Rename();
                continue;
            }
            // The commit happens only after the service was added. A failed add reports its own
            // code; a failed commit reports the client's errno.
            if (e < 0 || (avahi_entry_group_commit(group) < 0)) {
                Failed(e < 0 ? e : avahi_client_errno(c));
                return;
            }
            return;
        }
    }

    void Rename()
    {
        // Avahi allocates the alternative name, so it is copied into `name` before avahi_free
        // releases it.
        char *other = avahi_alternative_service_name(name.c_str());
        log(TrFormat(Tr("the mDNS name \"%s\" is taken on the network; the server is announced "
                        "as \"%s\""),
                     name.c_str(), other));
        name = other;
        avahi_free(other);
    }

    void Failed(int e)
    {
        log(TrFormat(Tr("the server could not be announced over mDNS: %s"), avahi_strerror(e)));
    }

    // A name taken by another host after the commit: rename, empty the group, then add the service
    // again under the new name.
    static void GroupChanged(AvahiEntryGroup *g, AvahiEntryGroupState state, void *data)
    {
        auto *p = static_cast<Parts *>(data);
        if (state == AVAHI_ENTRY_GROUP_COLLISION) {
            p->Rename();
            avahi_entry_group_reset(g);
            p->Add(avahi_entry_group_get_client(g));
        } else if (state == AVAHI_ENTRY_GROUP_FAILURE) {
            p->Failed(avahi_client_errno(avahi_entry_group_get_client(g)));
        }
    }

    static void ClientChanged(AvahiClient *c, AvahiClientState state, void *data)
    {
        auto *p = static_cast<Parts *>(data);
        switch (state) {
        // Also reached again after a host rename, which is when the group emptied below gets
        // refilled.
        case AVAHI_CLIENT_S_RUNNING:
            p->Add(c);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name changes: announced again once it is running.
            if (p->group)
                avahi_entry_group_reset(p->group);
            break;
        case AVAHI_CLIENT_FAILURE:
            // Only once started: a failure in avahi_client_new is Start's to tell.
            if (p->client)
                p->Failed(avahi_client_errno(c));
            break;
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }
};

// Only Start constructs this, after all its Avahi parts are set up.
MdnsAnnouncement::MdnsAnnouncement(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

// Defined here, where Parts is complete, so the unique_ptr can destroy it.
MdnsAnnouncement::~MdnsAnnouncement() = default;

// The order matters: fill Parts, create the poll, create the client, add the group if the daemon
// is already running, then start the thread. Each failure returns nullptr with *error set, and p's
// destructor frees whatever had been made.
std::unique_ptr<MdnsAnnouncement> MdnsAnnouncement::Start(const std::string &name,
                                                          const sockaddr_storage &bound,
                                                          const std::vector<std::string> &txt,
                                                          Log log, std::string *error)
{
    auto p = std::make_unique<Parts>();
    p->name = name;
    p->port = PortOf(bound);
    p->interface = InterfaceOf(bound);
    if (!Wildcard(bound))
        p->protocol = bound.ss_family == AF_INET ? AVAHI_PROTO_INET : AVAHI_PROTO_INET6;
    // avahi_string_list_add puts each entry at the head, so walking backwards keeps the order:
    // {"a","b"} adds "b", then "a", giving a, b.
    for (auto i = txt.rbegin(); i != txt.rend(); ++i) // prepended: the first stays first
        p->txt = avahi_string_list_add(p->txt, i->c_str());
    p->log = std::move(log);
    p->poll = avahi_threaded_poll_new();
    if (!p->poll) {
        *error = avahi_strerror(AVAHI_ERR_NO_MEMORY);
        return nullptr;
    }
    int e = 0;
    // Made before the thread runs, so no callback sees the client half set.
    AvahiClient *client = avahi_client_new(avahi_threaded_poll_get(p->poll), AvahiClientFlags(0),
                                           &Parts::ClientChanged, p.get(), &e);
    if (!client) {
        *error = avahi_strerror(e);
        return nullptr;
    }
    p->client = client;
    // The state at creation was handed to the callback already, with client still unset:
    // running now means the group is to be added.
    if (avahi_client_get_state(client) == AVAHI_CLIENT_S_RUNNING && !p->group)
        p->Add(client);
    // If the thread cannot start, returning drops p, whose destructor frees the client and the
    // poll.
    if (avahi_threaded_poll_start(p->poll) < 0) {
        *error = avahi_strerror(AVAHI_ERR_FAILURE);
        return nullptr;
    }
    return std::unique_ptr<MdnsAnnouncement>(new MdnsAnnouncement(std::move(p)));
}

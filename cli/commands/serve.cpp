// SPDX-License-Identifier: GPL-3.0-or-later
// serve: the selector as a bench instrument, SCPI over TCP (docs/scpi.md). The command tree
// and the server are scpi/'s; here only the words for the user and the signals.
#include "backend/connection_kinds.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "scpi/instrument.h"
#include "scpi/listen_address.h"
#include "scpi/mdns_announcement.h"
#include "scpi/tcp_server.h"

#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The announcement's TXT records, from *IDN?'s four fields, as LXI's mDNS names them.
std::vector<std::string> IdentityRecords(const std::string &idn)
{
    static constexpr const char *keys[] = {"Manufacturer", "Model", "SerialNumber",
                                           "FirmwareVersion"};
    std::vector<std::string> txt{"txtvers=1"};
    std::size_t start = 0;
    for (const char *key : keys) {
        const std::size_t end = std::min(idn.find(',', start), idn.size());
        txt.push_back(std::string(key) + "=" + idn.substr(start, end - start));
        start = end + 1;
    }
    return txt;
}

// "TDA6508 selector on bench-3": the model and the computer, so benches tell theirs apart. The
// same in every language: a name on the network, not a message.
std::string InstanceName()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return std::string("TDA6508 selector on ") + host;
}

} // namespace

int RunServe(CommandContext &c)
{
    const CliOptions &o = c.options;
    const std::string listen = o.listen.empty() ? DefaultListen : o.listen;
    const auto address = ParseListenAddress(listen);
    if (!address) {
        Message(Format(_("tuner-cli: serve: the address \"%s\" will not do: an IPv4 address and "
                         "port are needed (127.0.0.1:5025) or an IPv6 address in brackets and "
                         "a port ([::1]:5025), the port from 0 to 65535"),
                       listen.c_str()));
        return ExitUsageOrDevice;
    }
    std::string error;
    const auto server = ScpiServer::Listen(*address, &error);
    if (!server) {
        Message("tuner-cli: serve: " + error + ". " + _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    const std::string where = AddressText(server->bound());
    if (!address->loopback)
        Message(Format(_("tuner-cli: warning: the SCPI socket has no authentication, as "
                         "instruments have none: anyone who reaches %s controls the selector"),
                       where.c_str()));
    Message(Format(_("tuner-cli: the SCPI server listens on %s (one client at a time)"),
                   where.c_str()));

    // *IDN?: the maker field is the project, which has no company behind it; the serial
    // number 0, as no connection kind has one to give.
    InstrumentIdentity identity{"tuner-panel,TDA6508 selector,0," TUNER_VERSION,
                                std::string(KindRow(o.backend.kind).word), o.backend.device};
    // Found on the network where it is reachable from it; loopback is this computer's own.
    std::unique_ptr<MdnsAnnouncement> announcement;
    if (!address->loopback) {
        announcement = MdnsAnnouncement::Start(
            InstanceName(), server->bound(), IdentityRecords(identity.idn),
            [](const std::string &text) { Message("tuner-cli: " + text); }, &error);
        if (announcement)
            Message(
                Format(_("tuner-cli: the server is announced over mDNS as %s"), "_scpi-raw._tcp"));
        else
            Message(Format(_("tuner-cli: warning: the server could not be announced over mDNS "
                             "(%s): clients find it only by its address. Is avahi-daemon "
                             "running?"),
                           error.c_str()));
    }
    Instrument instrument(c.bus, identity,
                          [](const std::string &fault) { Message("tuner-cli: " + fault); });
    server->Run(
        instrument, Interrupted, [](const std::string &text) { Message("tuner-cli: " + text); },
        o.idleTimeout.value_or(ScpiServer::DefaultIdleTimeout));
    Message(_("tuner-cli: the SCPI server has stopped"));
    return ExitOk;
}

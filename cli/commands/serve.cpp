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
#include "scpi/tcp_server.h"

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
    Instrument instrument(c.bus, identity,
                          [](const std::string &fault) { Message("tuner-cli: " + fault); });
    server->Run(
        instrument, Interrupted, [](const std::string &text) { Message("tuner-cli: " + text); },
        o.idleTimeout.value_or(ScpiServer::DefaultIdleTimeout));
    Message(_("tuner-cli: the SCPI server has stopped"));
    return ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// line serve: the line database as a read-only web page (linepage/, docs/line-page.md); line
// export: the same page as files. Here only the command line's words, the connection and the
// signals.
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "linepage/line_page_server.h"
#include "linepage/static_copy.h"
#include "results/line_db.h"
#include "scpi/listen_address.h"

#include <cstdlib>

namespace {

// Loopback by default: the page asks for no login, and only a non-loopback address draws the
// warning in RunLine.
constexpr const char *DefaultPageListen = "127.0.0.1:8080";

// "127.0.0.1:8080" -> host "127.0.0.1", port 8080; "[::1]:8080" -> "::1", 8080. The text was
// checked by ParseListenAddress first.
void SplitListen(const std::string &text, std::string *host, int *port)
{
    // The last colon is the port's, so the colons of an IPv6 address stay in the host: in
    // "[::1]:8080" rfind finds the colon at index 5, the host is "[::1]" and the port text is
    // "8080".
    const auto colon = text.rfind(':');
    *host = text.substr(0, colon);
    // The size guard keeps a lone "[" from being cut to a negative length; "[::1]" loses its first
    // and last characters and becomes "::1".
    if (host->size() >= 2 && host->front() == '[')
        *host = host->substr(1, host->size() - 2);
    *port = std::atoi(text.c_str() + colon + 1);
}

std::string HostPort(const std::string &host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

} // namespace

// o.args.front() is read unguarded, so the caller must pass at least one word; serve takes no more
// words, and export exactly one, the folder.
bool CheckLine(const CliOptions &o, CheckedArguments &)
{
    const std::string &what = o.args.front();
    if (what != "serve" && what != "export") {
        Message(Format(_("tuner-cli: line: \"%s\" is not something line does: line serve, or "
                         "line export DIR"),
                       what.c_str()));
        return false;
    }
    if (what == "serve" && o.args.size() != 1) {
        Message(_("tuner-cli: line serve: too many arguments"));
        return false;
    }
    if (what == "export" && o.args.size() != 2) {
        Message(_("tuner-cli: line export: the folder to write the page to is needed: line "
                  "export DIR"));
        return false;
    }
    // A password on the command line is seen by every user of the computer (ps) and kept in
    // the shell's history: it goes in PGPASSFILE or ~/.pgpass.
    if (ConninfoHasPassword(o.line)) {
        Message(_("tuner-cli: line: the connection string carries a password, which would be "
                  "seen by anyone who lists the computer's processes: put it in ~/.pgpass or "
                  "the file PGPASSFILE names, and leave it out of --line"));
        return false;
    }
    return true;
}

namespace {

// On success `units` holds the count of units that failed a step, used only in the message; on
// failure `error` is filled and shown before the refusal.
int Export(const CliOptions &o, LineDb &db)
{
    const std::string &folder = o.args[1];
    long long units = 0;
    std::string error;
    if (!WriteStaticPage(db.handle(), LinePageOptions{o.silentAfterMinutes}, folder, &units,
                         &error)) {
        Message("tuner-cli: line export: " + error + ". " + _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    Message(Format(_("tuner-cli: the line page of %s is written to %s, with the history of the "
                     "%lld units that failed a step: open %s/index.html"),
                   ConninfoForDisplay(o.line).c_str(), folder.c_str(), units, folder.c_str()));
    return ExitOk;
}

} // namespace

// export needs only the database; serve checks the listen address before connecting, so a bad
// --listen fails without a connection being made.
int RunLine(const CliOptions &o)
{
    if (o.args.front() == "export") {
        std::string error;
        const auto db = LineDb::Connect(o.line, &error);
        if (!db) {
            Message("tuner-cli: line export: " + error + ". " +
                    _("The command was not carried out."));
            return ExitUsageOrDevice;
        }
        return Export(o, *db);
    }
    // --listen left empty means DefaultPageListen, which also goes through ParseListenAddress.
    const std::string listen = o.listen.empty() ? DefaultPageListen : o.listen;
    const auto address = ParseListenAddress(listen);
    if (!address) {
        Message(Format(_("tuner-cli: line serve: the address \"%s\" will not do: an IPv4 "
                         "address and port are needed (127.0.0.1:8080) or an IPv6 address in "
                         "brackets and a port ([::1]:8080), the port from 0 to 65535"),
                       listen.c_str()));
        return ExitUsageOrDevice;
    }
    std::string error;
    const auto db = LineDb::Connect(o.line, &error);
    if (!db) {
        Message("tuner-cli: line serve: " + error + ". " + _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    std::string host;
    int port = 0;
    // Safe only after ParseListenAddress accepted the same text, which guarantees a colon and a
    // port.
    SplitListen(listen, &host, &port);
    LinePageServer server(db->handle(), LinePageOptions{o.silentAfterMinutes, address->loopback});
    // Bind gives the port actually bound, or a negative number with `error` filled; with port 0
    // the system picks one, so the printed address uses `bound`, not `port`.
    const int bound = server.Bind(host, port, &error);
    if (bound < 0) {
        Message("tuner-cli: line serve: " + error + ". " + _("The command was not carried out."));
        return ExitUsageOrDevice;
    }
    const std::string where = HostPort(host, bound);
    if (!address->loopback)
        Message(Format(_("tuner-cli: warning: the line page asks for no login: anyone who "
                         "reaches %s reads the line's results"),
                       where.c_str()));
    Message(Format(_("tuner-cli: the line page of %s is at http://%s/"),
                   ConninfoForDisplay(o.line).c_str(), where.c_str()));
    // Run is given Interrupted as its stop test; once it returns, the stop is reported and the
    // command ends with ExitOk.
    server.Run(Interrupted);
    Message(_("tuner-cli: the line page has stopped"));
    return ExitOk;
}

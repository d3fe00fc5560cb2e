// SPDX-License-Identifier: GPL-3.0-or-later
// serve: the selector as a bench instrument, SCPI over TCP (docs/scpi.md). The command tree
// and the server are scpi/'s; here only the words for the user and the signals.
#include "backend/connection_kinds.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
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
        Message("tuner-cli: serve: адрес «" + listen +
                "» не подходит: нужен IPv4-адрес и порт (127.0.0.1:5025) или IPv6-адрес в "
                "скобках и порт ([::1]:5025), порт от 0 до 65535");
        return ExitUsageOrDevice;
    }
    std::string error;
    const auto server = ScpiServer::Listen(*address, &error);
    if (!server) {
        Message("tuner-cli: serve: " + error + ". Команда не выполнена.");
        return ExitUsageOrDevice;
    }
    const std::string where = AddressText(server->bound());
    if (!address->loopback)
        Message("tuner-cli: предупреждение: у сокета SCPI нет проверки подлинности, как у "
                "приборов: любой, кто достигнет " + where + ", управляет селектором");
    Message("tuner-cli: сервер SCPI слушает " + where + " (клиенты по одному)");

    // *IDN?: the maker field is the project, which has no company behind it; the serial
    // number 0, as no connection kind has one to give.
    InstrumentIdentity identity{"tuner-panel,TDA6508 selector,0," TUNER_VERSION,
                                std::string(KindRow(o.backend.kind).word), o.backend.device};
    Instrument instrument(c.bus, identity, [](const std::string &fault) {
        Message("tuner-cli: " + fault);
    });
    server->Run(instrument, Interrupted, [](const std::string &text) {
        Message("tuner-cli: " + text);
    });
    Message("tuner-cli: сервер SCPI остановлен");
    return ExitOk;
}

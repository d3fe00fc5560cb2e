// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/session.h"

#include "scpi/command_call.h"
#include "scpi/command_tree.h"

namespace {

std::optional<std::string> Finished(std::optional<std::string> response)
{
    if (response)
        *response += "\n";
    return response;
}

} // namespace

std::optional<std::string> ScpiSession::Execute(const LineAssembler::Line &line,
                                                ClientLink &link)
{
    if (line.refused) {
        in_.status().Push(*line.refused);
        return std::nullopt;
    }
    return Execute(line.text, link);
}

std::optional<std::string> ScpiSession::Execute(const std::string &text, ClientLink &link)
{
    const ProgramMessage message = ParseProgramMessage(text);
    path_.clear();
    std::optional<std::string> response;
    for (const ProgramUnit &unit : message.units) {
        std::vector<Mnemonic> header = unit.header;
        if (!unit.common) {
            if (!unit.absolute)
                header.insert(header.begin(), path_.begin(), path_.end());
            path_.assign(header.begin(), header.end() - 1);
        }
        const auto match = FindCommand(unit.common ? CommonCommandRows() : SelectorCommandRows(),
                                       unit.common, header);
        const CommandHandler handler =
            !match ? nullptr : unit.query ? match->row->query : match->row->set;
        if (!handler) {
            in_.status().Push({UndefinedHeader, unit.headerText});
            return Finished(response); // a command error ends the message
        }
        CommandCall call(in_, link, unit, match->suffixes);
        handler(call);
        if (unit.query && call.response())
            response = (response ? *response + ";" : std::string()) + *call.response();
    }
    if (message.error)
        in_.status().Push(*message.error);
    return Finished(response);
}

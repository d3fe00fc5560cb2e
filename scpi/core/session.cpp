// SPDX-License-Identifier: GPL-3.0-or-later
#include "scpi/core/session.h"

#include "scpi/core/command_tree.h"

namespace {

// Adds the LF only to a real response; no response stays none.
std::optional<std::string> Finished(std::optional<std::string> response)
{
    if (response)
        *response += "\n";
    return response;
}

} // namespace

std::optional<std::string> ScpiSession::Execute(const LineAssembler::Line &line, ClientLink &link)
{
    // A line the assembler refused is never parsed; only its error is queued.
    if (line.refused) {
        in_.status().Push(*line.refused);
        return std::nullopt;
    }
    return Execute(line.text, link);
}

std::optional<std::string> ScpiSession::Execute(const std::string &text, ClientLink &link)
{
    const ProgramMessage message = ParseProgramMessage(text);
    // Clearing the path makes each message start at the root.
    path_.clear();
    std::optional<std::string> response;
    for (const ProgramUnit &unit : message.units) {
        // A relative unit is prefixed with the path left by the one before, and the path becomes
        // every mnemonic but the last. For "SYST:ERR?;VERS?", the second unit resolves to
        // SYST:VERS. Common units neither read nor change the path, so "SYST:ERR?;*CLS;VERS?"
        // works the same way. The parser gives every unit at least one mnemonic.
        std::vector<Mnemonic> header = unit.header;
        if (!unit.common) {
            if (!unit.absolute)
                header.insert(header.begin(), path_.begin(), path_.end());
            path_.assign(header.begin(), header.end() - 1);
        }
        std::optional<std::string> answer;
        // The system rows are tried first, then the status rows, then the device's own commands;
        // the first that runs the unit wins.
        const bool ran =
            unit.common
                ? RunCommandRow(CommonCommandRows(), unit, header, &answer, in_, link)
                : RunCommandRow(SystemCommandRows(), unit, header, &answer, in_, link) ||
                      RunCommandRow(StatusCommandRows(), unit, header, &answer, in_, link) ||
                      in_.RunCommand(unit, header, link, &answer);
        if (!ran) {
            in_.status().Push({UndefinedHeader, unit.headerText});
            return Finished(response); // a command error ends the message
        }
        // Query answers are joined with ';', so "*IDN?;*OPC?" comes back as one line.
        if (unit.query && answer)
            response = (response ? *response + ";" : std::string()) + *answer;
    }
    // The parse error is queued after the units before it have run, so the queue follows the order
    // of the message.
    if (message.error)
        in_.status().Push(*message.error);
    return Finished(response);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/client_link.h"
#include "scpi/core/device.h"
#include "scpi/core/line_assembler.h"
#include "scpi/core/program_message.h"

#include <optional>
#include <string>
#include <vector>

// One client's conversation with an instrument (scpi/core/device.h): each program message is read,
// its units run in order with IEEE 488.2's header path (a unit after ';' continues in the subsystem
// of the one before unless it starts with ':' or '*'; a new message starts at the root), and the
// answers of its queries come back as one line.
//
// Errors go to the instrument's queue. A command error (-1xx) ends the message there: what
// ran before it stays done and answered, nothing after it runs. Empty messages and empty
// units are ignored, as instruments do.
class ScpiSession
{
public:
    explicit ScpiSession(ScpiDevice &device) : in_(device) {}

    // The response line with its LF, or nothing when no query answered.
    std::optional<std::string> Execute(const LineAssembler::Line &line, ClientLink &link);
    std::optional<std::string> Execute(const std::string &text, ClientLink &link);

private:
    ScpiDevice &in_;
    std::vector<Mnemonic> path_;
};

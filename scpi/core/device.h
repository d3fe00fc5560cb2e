// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scpi/core/client_link.h"
#include "scpi/core/program_message.h"
#include "scpi/core/status_model.h"

#include <optional>
#include <string>
#include <vector>

// What the SCPI core asks of an instrument, in the manner of libscpi's interface: the status
// model it keeps, the answers of IEEE 488.2's common commands, and its own command tree. The
// core knows no device beyond this; the selector is one (scpi/instrument.h).
class ScpiDevice
{
public:
    virtual ~ScpiDevice() = default;

    virtual StatusModel &status() = 0;
    // *IDN?'s four fields: maker, model, serial, version.
    virtual std::string Identification() const = 0;
    // *RST: the instrument's defaults.
    virtual void Reset() = 0;
    // *TST?: true when the self-test passed.
    virtual bool SelfTest() = 0;
    // Before a STATus register's condition is read: brings the conditions the instrument can
    // see without a command (a device gone) up to date.
    virtual void RefreshConditions() {}

    // Runs a unit of the instrument's own tree, its header already joined to the current path;
    // false when no command of the tree has the form sent (the session queues -113 then). The
    // answer of a query goes into *response.
    virtual bool RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header,
                            ClientLink &link, std::optional<std::string> *response) = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
// list: the parallel ports and I2C buses of this computer, as the kinds of connection find them.
#include "backend/connection_kinds.h"
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"

#include <cstdio>

int RunList(const CliOptions &, OutputFormat format)
{
    RecordWriter out(
        stdout, format,
        {{"kind", 8}, {"device", 16}, {"number", 2}, {"base", 5}, {"name", 30}, {"transfer", 5}});
    int found = 0;
    for (const ConnectionKind &kind : ConnectionKinds()) {
        if (!kind.hasDevices())
            continue;
        for (const FoundDevice &d : kind.find(DeviceRoots{})) {
            char base[16] = "";
            if (d.baseAddress)
                std::snprintf(base, sizeof base, "0x%lX", *d.baseAddress);
            const ConnectionKind::Transfer transfer =
                kind.transfer ? kind.transfer(d) : ConnectionKind::Transfer{};
            out.Write({Value::Text(std::string(kind.listWord)), Value::Text(d.choice.device),
                       d.number ? Value::Int(*d.number) : Value::Null(),
                       d.baseAddress ? Value::Text(base) : Value::Null(),
                       d.adapterName.empty() ? Value::Null() : Value::Text(d.adapterName),
                       kind.transfer ? Value::Text(transfer.word) : Value::Null()});
            ++found;
            // The "?" explained where it is seen, with the reason.
            if (transfer.error != 0) {
                char text[512];
                std::snprintf(text, sizeof text,
                              _("tuner-cli: %s cannot be opened (%s): its transfer is shown as ?"),
                              d.choice.device.c_str(), SystemErrorText(transfer.error).c_str());
                Message(text);
            }
        }
    }
    if (found == 0) {
        // A CSV file always starts with its header, so that a script reads the same columns
        // from an empty list; JSON Lines has no header, and a table no rows to head.
        if (format == OutputFormat::Csv)
            out.Begin();
        Message(_("tuner-cli: no parallel port and no I2C bus found (is the i2c-dev module "
                  "loaded? sudo modprobe i2c-dev)"));
    }
    return ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// list: the parallel ports and I2C buses of this computer, as the kinds of connection find them.
#include "backend/connection_kinds.h"
#include "cli/commands/commands.h"
#include "cli/exit_codes.h"

#include <cstdio>

int RunList(const CliOptions &, OutputFormat format)
{
    RecordWriter out(
        stdout, format,
        {{"kind", 8}, {"device", 16}, {"number", 2}, {"base", 5}, {"name", 30}, {"transfer", 5}});
    for (const ConnectionKind &kind : ConnectionKinds()) {
        if (!kind.hasDevices())
            continue;
        for (const FoundDevice &d : kind.find(DeviceRoots{})) {
            char base[16] = "";
            if (d.baseAddress)
                std::snprintf(base, sizeof base, "0x%lX", *d.baseAddress);
            out.Write({Value::Text(std::string(kind.listWord)), Value::Text(d.choice.device),
                       d.number ? Value::Int(*d.number) : Value::Null(),
                       d.baseAddress ? Value::Text(base) : Value::Null(),
                       d.adapterName.empty() ? Value::Null() : Value::Text(d.adapterName),
                       kind.transfer ? Value::Text(kind.transfer(d)) : Value::Null()});
        }
    }
    return ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// list: the parallel ports and I2C buses of this computer.
#include "bus/fault_text.h"
#include "bus/i2c_bus_list.h"
#include "bus/i2c_system.h"
#include "bus/parport_list.h"
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"

#include <cstdio>

int RunList(const CliOptions &, OutputFormat format)
{
    const std::vector<RecordWriter::Column> columns = {
        {"kind", 8}, {"device", 16}, {"number", 2}, {"base", 5}, {"name", 30}, {"transfer", 5}};
    RecordWriter out(stdout, format, columns);
    int found = 0;
    for (const ParallelPortInfo &p : ListParallelPorts()) {
        char base[16] = "";
        if (p.baseAddress)
            std::snprintf(base, sizeof base, "0x%lX", *p.baseAddress);
        out.Write({Value::Text("parport"), Value::Text(p.device), Value::Int(p.number),
                   p.baseAddress ? Value::Text(base) : Value::Null(), Value::Null(),
                   Value::Null()});
        ++found;
    }
    LinuxI2cSystem system;
    for (const I2cBusInfo &b : ListI2cBuses()) {
        const I2cProbe probe = ProbeI2cTransfer(system, b.device);
        const char *transfer = probe.transfer == I2cTransfer::PlainI2c    ? "i2c"
                               : probe.transfer == I2cTransfer::SmbusOnly ? "smbus"
                               : probe.error != 0                         ? "?"
                                                                          : "none";
        out.Write({Value::Text("i2c"), Value::Text(b.device), Value::Int(b.number), Value::Null(),
                   Value::Text(b.adapterName), Value::Text(transfer)});
        ++found;
        // The "?" explained where it is seen, with the reason.
        if (probe.error != 0) {
            char text[512];
            std::snprintf(text, sizeof text,
                          _("tuner-cli: %s cannot be opened (%s): its transfer is shown as ?"),
                          b.device.c_str(), SystemErrorText(probe.error).c_str());
            Message(text);
        }
    }
    if (found == 0) {
        // A CSV file always starts with its header, so that a script reads the same columns
        // from an empty list; JSON Lines has no header, and a table no rows to head.
        if (format == OutputFormat::Csv) {
            std::string header;
            for (const RecordWriter::Column &c : columns)
                header += (header.empty() ? "" : ",") + c.name;
            std::printf("%s\n", header.c_str());
        }
        Message(_("tuner-cli: no parallel port and no I2C bus found (is the i2c-dev module "
                  "loaded? sudo modprobe i2c-dev)"));
    }
    return ExitOk;
}

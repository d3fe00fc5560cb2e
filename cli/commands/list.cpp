// SPDX-License-Identifier: GPL-3.0-or-later
// list: the parallel ports and I2C buses of this computer.
#include "bus/i2c_bus_list.h"
#include "bus/i2c_system.h"
#include "bus/parport_list.h"
#include "cli/commands/commands.h"
#include "cli/exit_codes.h"

#include <cstdio>

int RunList(const CliOptions &, OutputFormat format)
{
    RecordWriter out(
        stdout, format,
        {{"kind", 8}, {"device", 16}, {"number", 2}, {"base", 5}, {"name", 30}, {"transfer", 5}});
    for (const ParallelPortInfo &p : ListParallelPorts()) {
        char base[16] = "";
        if (p.baseAddress)
            std::snprintf(base, sizeof base, "0x%lX", *p.baseAddress);
        out.Write({Value::Text("parport"), Value::Text(p.device), Value::Int(p.number),
                   p.baseAddress ? Value::Text(base) : Value::Null(), Value::Null(),
                   Value::Null()});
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
    }
    return ExitOk;
}

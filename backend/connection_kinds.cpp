// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/connection_kinds.h"

#include "backend/i2c_bus_opening.h"
#include "bus/i2c_bus_list.h"
#include "bus/i2c_system.h"
#include "bus/lpt_bus_master.h"
#include "bus/lpt_trace_tap.h"
#include "bus/parport_list.h"
#include "bus/ppdev_port.h"
#include "sim/simulated_selector.h"
#include "text/words.h"

#include <algorithm>
#include <cstdio>

namespace {

using Kind = BackendRequest::Kind;

bool Never(const FoundDevice &) { return false; }

// The parallel port's register file, a trace tap on its lines, and the bit-banged bus on them.
void OnLines(std::unique_ptr<LptRegisters> device, const BackendRequest &request,
             BackendParts &parts)
{
    LptRegisters *lines = &parts.Keep(std::move(device));
    if (!request.tracePath.empty())
        lines = &parts.Keep(std::make_unique<LptTraceTap>(*lines, request.tracePath));
    parts.master = &parts.Keep(std::make_unique<LptBusMaster>(*lines, request.delay));
}

// The parallel port through ppdev.

std::vector<FoundDevice> FindPorts(const DeviceRoots &roots)
{
    std::vector<FoundDevice> found;
    for (const ParallelPortInfo &port : ListParallelPorts(roots.parportProc, roots.dev))
        found.push_back({{Kind::ParallelPort, port.device}, port.baseAddress, {}, port.number});
    return found;
}

std::string PortLabel(const FoundDevice &device)
{
    std::string text = "LPT: " + device.choice.device;
    if (device.baseAddress) {
        // Base addresses as the port's own documentation writes them: 378h.
        char hex[24];
        std::snprintf(hex, sizeof hex, " (%lXh)", *device.baseAddress);
        text += hex;
    }
    return text;
}

std::string ResolvePort(const std::string &typed, const DeviceRoots &roots)
{
    return typed.empty() ? PpdevPort::FindDevice(roots.parportProc, roots.dev) : typed;
}

std::string DescribePort(const std::string &device)
{
    return TrFormat(Tr("parallel port %s"), device.c_str());
}

BackendParts OpenPort(const BackendRequest &request)
{
    BackendParts parts;
    auto port = std::make_unique<PpdevPort>(request.device);
    parts.description = DescribePort(port->device());
    OnLines(std::move(port), request, parts);
    return parts;
}

// An I2C bus through i2c-dev (backend/i2c_bus_opening.cpp opens it).

std::vector<FoundDevice> FindI2cBuses(const DeviceRoots &roots)
{
    std::vector<FoundDevice> found;
    for (const I2cBusInfo &bus : ListI2cBuses(roots.i2c))
        found.push_back({{Kind::I2c, bus.device}, std::nullopt, bus.adapterName, bus.number});
    return found;
}

std::string I2cLabel(const FoundDevice &device)
{
    std::string text = "I2C: " + device.choice.device;
    if (!device.adapterName.empty())
        text += " — " + device.adapterName;
    return text;
}

ConnectionKind::Transfer I2cTransferWord(const FoundDevice &device)
{
    LinuxI2cSystem system;
    const I2cProbe probe = ProbeI2cTransfer(system, device.choice.device);
    switch (probe.transfer) {
    case I2cTransfer::PlainI2c:
        return {"i2c"};
    case I2cTransfer::SmbusOnly:
        return {"smbus"};
    case I2cTransfer::Unusable:
        break;
    }
    return {probe.error != 0 ? "?" : "none", probe.error};
}

bool IsPcSmbus(const FoundDevice &device) { return IsPcSmbusController(device.adapterName); }

std::string ResolveI2c(const std::string &typed, const DeviceRoots &roots)
{
    // A number or an adapter name, as i2c-tools take it.
    const I2cBusChoice bus = ResolveI2cBus(typed, roots.i2c);
    return bus.error.empty() ? bus.device : typed;
}

// The simulated selector on a simulated port: no device.

std::string SimulatedLabel(const FoundDevice &) { return Tr("Selector model"); }

std::string NoDevice(const std::string &, const DeviceRoots &) { return {}; }

std::string DescribeSimulated(const std::string &) { return Tr("selector model"); }

BackendParts OpenSimulated(const BackendRequest &request)
{
    BackendParts parts;
    auto selector = std::make_unique<SimulatedSelector>();
    selector->ApplyFaults(request.simulatedFaults);
    parts.simulated = selector.get();
    parts.description = DescribeSimulated({});
    // Told wherever the connection is: nobody should take a planted fault for a real one.
    if (request.simulatedFaults.any())
        parts.description = TrFormat(Tr("selector model (faults: %s)"),
                                     SelectorFaultsText(request.simulatedFaults).c_str());
    OnLines(std::move(selector), request, parts);
    return parts;
}

// One --sim-fault's value: fault descriptions separated by commas.
std::string TakeSimulatedFaults(BackendRequest &request, const std::string &value)
{
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = value.find(',', begin);
        const std::string_view one = std::string_view(value).substr(
            begin, comma == std::string::npos ? comma : comma - begin);
        if (const std::string e = AddSelectorFault(request.simulatedFaults, one); !e.empty())
            return TrFormat(Tr("option --sim-fault %s"), e.c_str());
        if (comma == std::string::npos)
            return {};
        begin = comma + 1;
    }
}

std::string CheckSimulatedFaults(const BackendRequest &request)
{
    if (const std::string e = CheckSelectorFaults(request.simulatedFaults); !e.empty())
        return TrFormat(Tr("option --sim-fault: %s"), e.c_str());
    return {};
}

// i2c-tools' -f: both of what it overrides, the bus and the address a driver holds.
constexpr KindOption I2cOptions[] = {
    {"force", 'f', "",
     TR_NOOP("use the I2C bus even when it is the computer's SMBus controller, and the "
             "address even when a kernel driver holds it"),
     false, TR_NOOP("option --force applies to an I2C bus only (--i2c)"),
     [](BackendRequest &request, const std::string &) {
         request.force = true;
         return std::string();
     }},
};

constexpr KindOption SimulatedOptions[] = {
    {"sim-fault", 0, "FAULT",
     TR_NOOP("a fault of the selector model (with --simulate only): unlock=FROM-TO "
             "(oscillator, kHz), slow=K, adc=N, absent, address=AB, mute-after=N, "
             "lose-after=N, back-after=MS, stall=MS@N, repower=MS; several comma-separated or "
             "the option again"),
     true, TR_NOOP("option --sim-fault applies to the simulated selector only (--simulate)"),
     TakeSimulatedFaults, CheckSimulatedFaults},
};

constexpr ConnectionKind Rows[] = {
    {Kind::ParallelPort, "port", "/dev/parportN",
     TR_NOOP("parallel port /dev/parportN (the port at 378h by default)"), FindPorts, PortLabel,
     Never, ResolvePort, DescribePort, OpenPort, "parport", nullptr},
    {Kind::I2c, "i2c", "BUS",
     TR_NOOP("I2C bus: number N (/dev/i2c-N), adapter name or device path"), FindI2cBuses, I2cLabel,
     IsPcSmbus, ResolveI2c, I2cBusDescription, OpenI2cBus, "i2c", I2cTransferWord, I2cOptions},
    {Kind::Simulated, "simulate", "", TR_NOOP("the simulated selector instead of hardware"),
     nullptr, SimulatedLabel, Never, NoDevice, DescribeSimulated, OpenSimulated, "simulate",
     nullptr, SimulatedOptions},
};

} // namespace

std::span<const ConnectionKind> ConnectionKinds() { return Rows; }

const ConnectionKind &KindRow(BackendRequest::Kind kind)
{
    return *std::find_if(std::begin(Rows), std::end(Rows),
                         [kind](const ConnectionKind &row) { return row.kind == kind; });
}

ConnectionChoice SimulatedChoice() { return {Kind::Simulated, {}}; }

const ConnectionKind *KindRowByWord(std::string_view word)
{
    const auto row = std::find_if(std::begin(Rows), std::end(Rows),
                                  [word](const ConnectionKind &r) { return r.word == word; });
    return row == std::end(Rows) ? nullptr : row;
}

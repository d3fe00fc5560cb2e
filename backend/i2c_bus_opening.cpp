// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/i2c_bus_opening.h"

#include "bus/fault_text.h"
#include "bus/i2c_bus_list.h"
#include "bus/i2c_dev_master.h"
#include "bus/i2c_fault_text.h"
#include "bus/i2c_system.h"
#include "bus/reconstructed_trace.h"
#include "bus/unavailable_bus.h"
#include "text/words.h"

namespace {

std::string TransferName(I2cTransfer t)
{
    switch (t) {
    case I2cTransfer::PlainI2c:
        return Tr("I2C transfers");
    case I2cTransfer::SmbusOnly:
        return Tr("SMBus commands");
    case I2cTransfer::Unusable:
        break;
    }
    return Tr("the bus is not open");
}

// The bus itself, untraced.
BusMaster &OpenBus(const BackendRequest &request, BackendParts &parts)
{
    const I2cBusChoice choice = ResolveI2cBus(request.device);
    if (!choice.error.empty()) {
        parts.description = TrFormat(Tr("I2C bus %s (not found)"), request.device.c_str());
        return parts.Keep(std::make_unique<UnavailableBus>(choice.error));
    }
    const std::string adapter = choice.number ? ReadAdapterName(*choice.number) : std::string();
    if (IsPcSmbusController(adapter) && !request.force) {
        parts.description =
            TrFormat(Tr("I2C bus %s (%s), not used"), choice.device.c_str(), adapter.c_str());
        return parts.Keep(
            std::make_unique<UnavailableBus>(I2cSmbusRefusal(choice.device, adapter)));
    }
    I2cSystem &system = parts.Keep<I2cSystem>(std::make_unique<LinuxI2cSystem>());
    I2cDevMaster &master = parts.Keep(std::make_unique<I2cDevMaster>(request.device, system));
    master.SetForce(request.force); // -f's second meaning: an address a driver holds
    parts.description = I2cBusDescription(master.device());
    if (!master.adapterName().empty())
        parts.description += " (" + master.adapterName() + ")";
    parts.description += ", " + TransferName(master.transfer());
    return master;
}

} // namespace

BackendParts OpenI2cBus(const BackendRequest &request)
{
    BackendParts parts;
    BusMaster &bus = OpenBus(request, parts);
    parts.master = &bus;
    // A bus without lines to sample: the trace is the waveform each transaction would make.
    if (!request.tracePath.empty())
        parts.master =
            &parts.Keep(std::make_unique<ReconstructedTraceMaster>(bus, request.tracePath));
    return parts;
}

std::string I2cBusDescription(const std::string &device)
{
    return TrFormat(Tr("I2C bus %s"), device.c_str());
}

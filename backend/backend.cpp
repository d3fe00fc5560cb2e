// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend.h"

#include "bus/i2c_bus_list.h"
#include "bus/i2c_dev_master.h"
#include "bus/i2c_fault_text.h"
#include "bus/i2c_system.h"
#include "bus/lpt_bus_master.h"
#include "bus/lpt_trace_tap.h"
#include "bus/ppdev_port.h"
#include "bus/reconstructed_trace.h"
#include "bus/unavailable_bus.h"
#include "sim/simulated_selector.h"

Backend::~Backend() = default;

namespace {

std::string TransferName(I2cTransfer t)
{
    switch (t) {
    case I2cTransfer::PlainI2c:
        return "обмен I2C";
    case I2cTransfer::SmbusOnly:
        return "обмен командами SMBus";
    case I2cTransfer::Unusable:
        break;
    }
    return "шина не открыта";
}

// The I2C bus the request names, or the reason it is not used.
void OpenI2c(const BackendRequest &request, std::unique_ptr<I2cSystem> &system,
             std::unique_ptr<BusMaster> &bus, std::string &description)
{
    const I2cBusChoice choice = ResolveI2cBus(request.device);
    if (!choice.error.empty()) {
        bus = std::make_unique<UnavailableBus>(choice.error);
        description = "шина I2C " + request.device + " (не найдена)";
        return;
    }
    const std::string adapter = choice.number ? ReadAdapterName(*choice.number) : std::string();
    if (IsPcSmbusController(adapter) && !request.force) {
        bus = std::make_unique<UnavailableBus>(I2cSmbusRefusal(choice.device, adapter));
        description = "шина I2C " + choice.device + " (" + adapter + "), не используется";
        return;
    }
    system = std::make_unique<LinuxI2cSystem>();
    auto master = std::make_unique<I2cDevMaster>(request.device, *system);
    description = "шина I2C " + master->device();
    if (!master->adapterName().empty())
        description += " (" + master->adapterName() + ")";
    description += ", " + TransferName(master->transfer());
    bus = std::move(master);
}

} // namespace

std::unique_ptr<Backend> OpenBackend(const BackendRequest &request)
{
    std::unique_ptr<Backend> b(new Backend);
    if (request.kind == BackendRequest::Kind::I2c) {
        OpenI2c(request, b->system_, b->bus_, b->description_);
        if (!request.tracePath.empty())
            b->master_ = std::make_unique<ReconstructedTraceMaster>(*b->bus_, request.tracePath);
        return b;
    }
    if (request.kind == BackendRequest::Kind::Simulated) {
        auto sim = std::make_unique<SimulatedSelector>();
        b->simulated_ = sim.get();
        b->description_ = "модель селектора";
        b->device_ = std::move(sim);
    } else {
        auto port = std::make_unique<PpdevPort>(request.device);
        b->description_ = "параллельный порт " + port->device();
        b->device_ = std::move(port);
    }
    LptRegisters *lines = b->device_.get();
    if (!request.tracePath.empty()) {
        b->tap_ = std::make_unique<LptTraceTap>(*lines, request.tracePath);
        lines = b->tap_.get();
    }
    b->bus_ = std::make_unique<LptBusMaster>(*lines, request.delay);
    return b;
}

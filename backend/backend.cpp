#include "backend/backend.h"

#include "bus/lpt_bus_master.h"
#include "bus/lpt_trace_tap.h"
#include "bus/ppdev_port.h"
#include "sim/simulated_selector.h"

Backend::~Backend() = default;

std::unique_ptr<Backend> OpenBackend(const BackendRequest &request)
{
    std::unique_ptr<Backend> b(new Backend);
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
    b->master_ = std::make_unique<LptBusMaster>(*lines, request.delay);
    return b;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/step_run.h"

#include "bus/fault_text.h"
#include "text/words.h"

std::optional<StepEnd> BusEnd(RunBus &bus)
{
    const bool lost = !bus.DeviceOpen();
    if (!lost && !bus.faulted())
        return std::nullopt;
    // The device's own words say what to do; each fault is told here once, and only here.
    std::string reason =
        lost ? Tr("the connection to the selector was lost") : Tr("the bus refused a transaction");
    const char *joint = ": ";
    while (const auto fault = bus.TakeFault()) {
        reason += joint + *fault;
        joint = " ";
    }
    return StepEnd{StepEnd::BusFault, reason};
}

StepEnd StoppedEnd() { return {StepEnd::Stopped, Tr("the run was stopped before its end")}; }

bool Going(const StepRun &run)
{
    // A moment already past returns at once, and still sees a cut-short wait.
    return run.waitUntil(std::chrono::steady_clock::now());
}

std::string AdapterError(const RunBus &bus)
{
    const int error = bus.LastError();
    return error == 0 ? std::string() : SystemErrorText(error);
}

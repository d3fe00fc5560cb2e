// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"
#include "testrun/run_bus.h"
#include "testrun/run_observer.h"
#include "testrun/unit_result.h"
#include "tuner/lock_wait.h"

#include <optional>
#include <string>

// What the runner hands each kind of step (bus_steps.h, tune_steps.h), how a step ends, and
// what every kind of step does between its transactions. Inside testrun/ only.

struct StepRun
{
    RunBus &bus;
    const TestPlan &plan;
    RunObserver &observer;
    const WaitUntil &waitUntil;
    std::size_t index; // of the step in the plan
};

// A step is judged, or the run stops in it: then the step is incomplete and its result keeps
// only what was measured before.
struct StepEnd
{
    enum How
    {
        Judged,
        BusFault, // the device underneath went away, or refused a transaction
        Stopped,  // a wait was cut short, or the operator did not go on
        Unproven  // the reads could neither pass nor fail the step, however often tried
    } how = Judged;
    std::string reason; // why the run stopped, in the program's language
};

// After a step's transactions: the stop of a lost device, or of one that refused a
// transaction while staying open, the device's faults told in the reason; nothing when the
// transactions were carried (answered or not).
std::optional<StepEnd> BusEnd(RunBus &bus);
StepEnd StoppedEnd();
// Before each transaction: false once the run's wait has been cut short (Ctrl+C, SIGTERM, the
// window's Stop), so a stop is seen between transactions, not only inside a wait.
bool Going(const StepRun &run);
// The adapter's error behind the last transaction ("ETIMEDOUT: Connection timed out"); empty
// when it gave none.
std::string AdapterError(const RunBus &bus);

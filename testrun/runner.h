// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "testrun/plan.h"
#include "testrun/run_observer.h"
#include "testrun/unit_result.h"
#include "tuner/lock_wait.h"

#include <string>

// Runs a plan on one unit over a bus, step by step, in order, judging each step as it ends.
// The run costs its transactions and the chip's lock times: no waits of its own beyond the
// plan's pauses. A lost device or a wait cut short stops the run: what was measured is kept,
// nothing is judged that was not measured. A run that stops after a step has failed is a FAIL
// (the failure was measured, stopping cannot undo it); one with no failure yet is incomplete.

struct UnitIdentity
{
    std::string serial;
    std::string operatorName;
    std::string program;    // "tuner-cli 2.0.0.0"
    std::string connection; // the backend's description
    // The run's identity (a UUID made when it starts, results/run_id.h); may be empty when
    // the run is kept in no database.
    std::string runId;
};

// waitUntil is every wait of the run (lock polls, pauses): returning false stops it, as Ctrl+C
// or a Stop button does. The plan must have been read by ReadPlanFile (checked).
UnitResult RunPlan(BusMaster &bus, const TestPlan &plan, const UnitIdentity &unit,
                   RunObserver &observer, const WaitUntil &waitUntil = SleepUntilPlain);

// The run's exit code as tuner-cli's other commands have them: 0 PASS, 3 FAIL, 2 when the chip
// never answered, 1 incomplete for a lost connection, 130 when stopped (as Ctrl+C ends the others).
int UnitExitCode(const UnitResult &result);

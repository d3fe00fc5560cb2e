// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "testrun/plan.h"
#include "testrun/unit_result.h"
#include "tuner/lock_wait.h"

#include <string>

// Runs a plan on one unit over a bus, step by step, in order, judging each step as it ends.
// The run costs its transactions and the chip's lock times: no waits of its own beyond the
// plan's pauses. A lost device or a wait cut short stops the run: what was measured is kept,
// nothing is judged that was not measured. A run that stops after a step has failed is a FAIL
// (the failure was measured, stopping cannot undo it); one with no failure yet is incomplete.

// An operator's answer to a plan's prompt ("Is the P3 lamp lit?"). Only a deliberate key may
// give Yes or No: a scanner's Enter must never answer for the operator.
enum class OperatorAnswer
{
    Yes,
    No,
    Stop
};

// What a program shows while the run goes on. Called on the thread that runs the plan.
class RunObserver
{
public:
    virtual ~RunObserver() = default;
    virtual void StepStarted(std::size_t /*index*/, const PlanStep & /*step*/) {}
    // A point of a tune or sweep step as it is measured.
    virtual void PointMeasured(std::size_t /*index*/, const MeasuredPoint & /*point*/) {}
    virtual void StepFinished(std::size_t /*index*/, const StepResult & /*result*/) {}
    // A write step's prompt: returns the operator's answer. Yes passes the step, No fails it
    // with the answer recorded, Stop ends the run there. A program that cannot ask (no
    // terminal) returns Stop.
    virtual OperatorAnswer AskOperator(const std::string & /*prompt*/)
    {
        return OperatorAnswer::Stop;
    }
};

struct UnitIdentity
{
    std::string serial;
    std::string operatorName;
    std::string program;    // "tuner-cli 2.0.0.0"
    std::string connection; // the backend's description
};

// waitUntil is every wait of the run (lock polls, pauses): returning false stops it, as Ctrl+C
// or a Stop button does. The plan must have been read by ReadPlanFile (checked).
UnitResult RunPlan(BusMaster &bus, const TestPlan &plan, const UnitIdentity &unit,
                   RunObserver &observer, const WaitUntil &waitUntil = SleepUntilPlain);

// The run's exit code as tuner-cli's other commands have them: 0 PASS, 3 FAIL, 2 when the chip
// never answered, 1 incomplete for a lost connection, 130 when stopped (as Ctrl+C ends the others).
int UnitExitCode(const UnitResult &result);

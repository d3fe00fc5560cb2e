// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"
#include "testrun/unit_result.h"

#include <cstddef>
#include <string>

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

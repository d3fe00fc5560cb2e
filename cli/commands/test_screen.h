// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/runner.h"

#include <cstdio>
#include <string>
#include <vector>

// `test` for a person: a line per step on standard output as it finishes (name, measured,
// limit, verdict; why it failed on the next line), then the unit's verdict large, framed, the
// failed steps named. Bold and colour only when standard output is a terminal. While a step
// runs, its progress on standard error when that is a terminal (rewritten in place, cleared
// before each line).
class TestScreen : public RunObserver
{
public:
    TestScreen(const TestPlan &plan, bool colour, bool progress);

    void StepStarted(std::size_t index, const PlanStep &step) override;
    void PointMeasured(std::size_t index, const MeasuredPoint &point) override;
    void StepFinished(std::size_t index, const StepResult &result) override;
    OperatorAnswer AskOperator(const std::string &prompt) override;

    // The steps not run, and the verdict; notSaved: the unit's reports were asked for and
    // could not all be written, said under the verdict.
    void Finish(const UnitResult &result, bool notSaved = false);

private:
    void Line(std::size_t index, const StepResult &result);
    void ClearProgress();
    std::string Coloured(const std::string &text, Verdict verdict, bool bold) const;

    const TestPlan &plan_;
    bool colour_;
    bool progress_;
    bool progressShown_ = false;
    std::size_t nameWidth_ = 0;
    std::vector<int> points_; // each step's number of points: 1 for a tune, 0 for none
    int pointsDone_ = 0;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/step_run.h"

// The steps that tune: one frequency, or every point of a range, each judged on its lock
// within the step's limit.
StepEnd RunTune(StepRun &run, const TuneStep &step, StepResult &result);
StepEnd RunSweep(StepRun &run, const SweepStep &step, StepResult &result);

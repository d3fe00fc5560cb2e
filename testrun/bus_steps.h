// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/step_run.h"

// The steps of plain transactions: a status read that must answer, and a write of the control
// bytes (with the operator's prompt after it, when the plan has one).
StepEnd RunAnswers(StepRun &run, const AnswersStep &step, StepResult &result);
StepEnd RunWrite(StepRun &run, const WriteStep &step, StepResult &result);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/sweep_plot.h"
#include "testrun/plan.h"
#include "testrun/unit_result.h"

#include <QString>

// The window's own words for a plan and its verdicts (Russian, as the whole window).

// What a step checks, from the plan, before it has run: "прием 100 МГц, захват ≤ 50 мс", its
// limit worded as the runner words it in the result (testrun/step_limits.h); `ab` is the plan's
// address, which an answers step names.
QString StepWhat(const PlanStep &step, std::uint8_t ab);

// A step's verdict in its line of the table: "годен", "не годен", "не завершено", "".
QString StepVerdictWord(Verdict verdict);

// The checksum as the window shows it: the first 12 hex digits, as git shortens its hashes.
QString ShortChecksum(const std::string &sha256);

// Elapsed time as a clock: "0:07", "12:45".
QString ClockText(std::chrono::milliseconds elapsed);

// The sweep picture's words for a plan (the report page's, report/sweep_picture.h, with the
// window's own title and note before the first point): "Развертка «…»: 46–440 МГц, шаг 2 МГц".
// No plan, or one without a sweep, says so.
PlotLabels PlanPlotLabels(const TestPlan *plan);
// Whether the plan has a sweep step.
bool HasSweep(const TestPlan &plan);

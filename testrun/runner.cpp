// SPDX-License-Identifier: GPL-3.0-or-later
// Placeholder until the runner lands.
#include "testrun/runner.h"

UnitResult RunPlan(BusMaster &, const TestPlan &, const UnitIdentity &, RunObserver &,
                   const WaitUntil &)
{
    return {};
}

int UnitExitCode(const UnitResult &) { return 1; }

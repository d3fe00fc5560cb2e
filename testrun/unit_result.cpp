// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/unit_result.h"

#include "text/words.h"

// Steps are scanned in plan order, so the earliest failed step wins; incomplete and not-run steps
// are passed over.
const StepResult *UnitResult::FirstFailure() const
{
    for (const StepResult &s : steps)
        if (s.verdict == Verdict::Fail)
            return &s;
    return nullptr;
}

const char *VerdictId(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return "PASS";
    case Verdict::Fail:
        return "FAIL";
    case Verdict::Incomplete:
        return "INCOMPLETE";
    // NotRun leaves the switch, so it and any value outside the four share the one return below.
    case Verdict::NotRun:
        break;
    }
    return "NOT RUN";
}

std::string VerdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return Tr("PASS");
    case Verdict::Fail:
        return Tr("FAIL");
    case Verdict::Incomplete:
        return Tr("incomplete");
    // As in VerdictId, NotRun shares the final return.
    case Verdict::NotRun:
        break;
    }
    return Tr("not run");
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/unit_result.h"

#include <QString>

// The verdict area's words for a finished unit (Russian, as the whole window). `text` may be
// cut short on a small screen; `tail`, what the operator does next, never is.
struct VerdictDetail
{
    QString text, tail;
};

// Why a unit failed: its first failed step and what that step found, how many others failed,
// and that the operator stopped the run after it, when they did.
VerdictDetail FailureText(const UnitResult &result);

// Why a unit was not judged: stopped by the operator or the connection lost, and where.
VerdictDetail IncompleteText(const UnitResult &result);

// The measured verdict of a unit whose reports were not written, and what to do about it.
VerdictDetail NotSavedText(const UnitResult &result, const QString &error);

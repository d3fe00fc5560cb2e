// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/verdict_banner.h"
#include "station/verdict_sound.h"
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

// What the verdict area shows for a unit just finished, and the sound it makes. A report error
// wins over the verdict (a result nobody can find later is not a result); an unjudged unit with
// the fixture's device gone shows that there is no connection.
struct FinishedView
{
    VerdictBanner::State state;
    VerdictDetail detail;
    VerdictSound::Cue cue;
};
FinishedView ViewOfFinished(const UnitResult &result, const QString &reportError, bool linkOpen);

// The tail of the no-connection state: what the operator does.
QString NoLinkTail();

// A serial the plan refuses, and why (CheckSerial's words). Typed in the Russian layout, the
// layout is the reason worth the room (keyboard_layout.h).
QString SerialRefusal(const QString &serial, const QString &why);

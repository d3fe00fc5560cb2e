// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// Masked edits as the panel's users know them: only digits go in, an edit that still lacks a
// required digit keeps the focus (with a message) until it is completed or Escape gives back
// the text it had when it got the focus.
inline const QString IncompleteMaskText =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");

void GuardMaskedEdit(QLineEdit *edit);

// Keeps the focus in an unfinished guarded edit of `window` (a top-level widget) when a click
// would take it to a button, another edit or a page tab: the click is eaten, with the message.
// An event filter on the window's own QWindow, which a click reaches before Qt turns it into the
// control's event and moves the focus there; a filter on the controls would come too late.
// The panel's alone: another window of the same program runs none of it.
void RefuseClicksAwayFromIncompleteEdits(QWidget *window);

// What a masked edit holds in its digit positions, literals dropped and empty positions as
// blanks: " 99950 kHz" -> " 99950", an unfinished "12___" -> "12   ".
QString MaskedText(const QLineEdit *edit);

// Shows a number right-aligned in the edit's digit positions (" 99950 kHz"); Qt fills a mask
// from the left, which would leave the last required position empty.
void SetMaskedNumber(QLineEdit *edit, int value);

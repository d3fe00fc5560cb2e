// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QEvent;
class QLineEdit;
class QObject;

// Masked edits as the panel's users know them: only digits go in, an edit that still lacks a
// required digit keeps the focus (with a message) until it is completed or Escape gives back
// the text it had when it got the focus.
inline const QString IncompleteMaskText =
    QStringLiteral("Invalid input value.  Use escape key to abandon changes");

void GuardMaskedEdit(QLineEdit *edit);

// Called by the application object before it delivers an event: true (the event is eaten)
// for a click that would move the focus out of an unfinished guarded edit. It must come
// before delivery, since Qt moves the focus before any event filter sees the click.
bool RefuseClickAwayFromIncompleteEdit(QObject *receiver, QEvent *event);

// What a masked edit holds in its digit positions, literals dropped and empty positions as
// blanks: " 99950 kHz" -> " 99950", an unfinished "12___" -> "12   ".
QString MaskedText(const QLineEdit *edit);

// Shows a number right-aligned in the edit's digit positions (" 99950 kHz"); Qt fills a mask
// from the left, which would leave the last required position empty.
void SetMaskedNumber(QLineEdit *edit, int value);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A scanner types key codes, not letters: with the Russian layout on, the label's "TS12" comes
// out as "ЕЫ12". These map the letters of the Russian ЙЦУКЕН layout back to the Latin keys
// they sit on (QWERTY), so the window can say what happened.

// The text as the same keys give it in the Latin layout; other characters as they are.
QString LatinFromRussianLayout(const QString &text);

// Whether the text has letters of the Russian layout in it.
bool TypedInRussianLayout(const QString &text);

// What the window says of a refused number typed in the Russian layout: which layout to choose
// and what the keys meant. Empty when the text has no Russian letters.
QString RussianLayoutHint(const QString &text);

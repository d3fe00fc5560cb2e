// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The windows' language for the texts of the libraries under them (text/words.h: fault texts,
// device descriptions, usage errors of the connection options): Russian, whatever the user's
// locale, from the catalogue built into the program (po/ru.po, compiled at build time and
// embedded as the Qt resource :/words/ru.mo). Any window program calls it before its first
// text: RunWindowProgram does so first thing (window/program_start.h), and TApplication does it
// for every program and test built on it.
void UsePanelWords();

// The Russian of msgid from the embedded catalogue; msgid itself when it has none.
const char *PanelWord(const char *msgid);
// The Russian form for n of a plural entry (text/words.h TrN); the English when it has none.
const char *PanelPluralWord(const char *singular, const char *plural, unsigned long n);

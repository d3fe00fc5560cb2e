// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The texts of the libraries under the programs (fault texts, plan errors, verdicts, report
// captions) are written in English in the source, marked Tr("...") for xgettext (po/POTFILES),
// and said in the language the program chooses: tuner-cli the user's, through gettext; the
// windows Russian, always. The libraries have no language of their own: until a program sets
// one, Tr returns the English.
using Translator = const char *(*)(const char *msgid);

void SetTranslator(Translator translate);
const char *Tr(const char *msgid);
// Marks a text for xgettext where it is only stored; Tr(stored) where it is said.
#define TR_NOOP(msgid) msgid

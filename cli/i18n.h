// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// tuner-cli's texts in the user's language, through GNU gettext (docs/translation.md): the
// English text is written in the source and is the message's key; po/ru.po holds its Russian.
//   _("text")   where the text is said: its translation in the user's language;
//   N_("text")  where it is only stored (a table row): marked for xgettext, translated later
//               with _(stored) where it is said.
// Column names, JSON keys and option names are identifiers, never marked.
#include <libintl.h>
#include <string>

#define _(msgid) ::gettext(msgid)
#define N_(msgid) msgid

// printf into a string, for translated messages whose words move around their values:
// Format(_("option %s needs a value"), "--port").
std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));

// The user's language from the environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE) and the
// catalogue beside the program (TranslationDirectory). Numbers keep the C locale's point. The
// libraries' Tr() (text/words.h) is set to the same gettext.
void SetUpTranslation();

// <folder of the program>/../share/locale when it holds the catalogue: both the build tree
// (build/cli/tuner-cli, build/share/locale) and any installed prefix; else the folder the build
// was configured to install to.
std::string TranslationDirectory();

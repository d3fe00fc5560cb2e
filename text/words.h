// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdarg>
#include <string>

// The texts of the libraries under the programs (fault texts, plan errors, verdicts, report
// captions) are written in English in the source, marked Tr("...") for xgettext (po/POTFILES),
// and said in the language the program chooses: tuner-cli the user's, through gettext; the
// windows Russian, always. The libraries have no language of their own: until a program sets
// one, Tr returns the English.
using Translator = const char *(*)(const char *msgid);

void SetTranslator(Translator translate);
const char *Tr(const char *msgid) __attribute__((format_arg(1)));
// A text whose words follow a count ("1 point", "6 points"; Russian has three forms), as
// ngettext takes it: the English singular and plural, the count. Until a program sets a
// plural translator, English's rule: the singular for 1.
using PluralTranslator = const char *(*)(const char *singular, const char *plural, unsigned long n);
void SetPluralTranslator(PluralTranslator translate);
const char *TrN(const char *singular, const char *plural, unsigned long n)
    __attribute__((format_arg(1))) __attribute__((format_arg(2)));
// Marks a text for xgettext where it is only stored; Tr(stored) where it is said.
#define TR_NOOP(msgid) msgid

// printf into a string, for a translated text whose words move around its values:
// TrFormat(Tr("Port %s not found (%s)"), device.c_str(), code.c_str()).
std::string TrFormat(const char *format, ...) __attribute__((format(printf, 1, 2)));
// The same from a va_list, for a program's own printf-style helpers.
std::string TrVFormat(const char *format, va_list args) __attribute__((format(printf, 1, 0)));

// SPDX-License-Identifier: GPL-3.0-or-later
#include "text/words.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<Translator> translator{nullptr};
std::atomic<PluralTranslator> pluralTranslator{nullptr};
} // namespace

void SetTranslator(Translator translate) { translator = translate; }

const char *Tr(const char *msgid)
{
    const Translator t = translator.load();
    return t != nullptr ? t(msgid) : msgid;
}

void SetPluralTranslator(PluralTranslator translate) { pluralTranslator = translate; }

const char *TrN(const char *singular, const char *plural, unsigned long n)
{
    const PluralTranslator t = pluralTranslator.load();
    return t != nullptr ? t(singular, plural, n) : n == 1 ? singular : plural;
}

std::string TrVFormat(const char *format, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

std::string TrFormat(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = TrVFormat(format, args);
    va_end(args);
    return text;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/i18n.h"

#include "text/words.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
constexpr const char *Domain = "tuner-cli";
}

std::string TranslationDirectory()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = program.parent_path().parent_path() / "share" / "locale";
        if (fs::exists(beside / "ru" / "LC_MESSAGES" / (std::string(Domain) + ".mo"), ec))
            return beside.string();
    }
    return TUNER_LOCALEDIR;
}

void SetUpTranslation()
{
    std::setlocale(LC_ALL, "");
    // Records and messages write numbers with a point in every language (3.5, not 3,5).
    std::setlocale(LC_NUMERIC, "C");
    bindtextdomain(Domain, TranslationDirectory().c_str());
    textdomain(Domain);
    // The libraries' texts (text/words.h: fault texts, device descriptions) in the same language,
    // from the same catalogue.
    SetTranslator([](const char *msgid) -> const char * { return ::gettext(msgid); });
    SetPluralTranslator(
        [](const char *singular, const char *plural, unsigned long n) -> const char * {
            return ::ngettext(singular, plural, n);
        });
}

std::string Format(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = TrVFormat(format, args);
    va_end(args);
    return text;
}

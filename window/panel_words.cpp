// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/panel_words.h"

#include "text/words.h"
#include "window/mo_catalogue.h"

#include <QFile>

namespace {

// Read once, on the first text asked for; the resource is registered before main.
const std::optional<MoCatalogue> &Catalogue()
{
    // A lambda-initialised static runs once, on the first call. A missing resource or bytes that
    // Read rejects leave it empty, and every lookup then falls back to the English it was given.
    static const std::optional<MoCatalogue> catalogue = [] {
        QFile file(QStringLiteral(":/words/ru.mo"));
        if (!file.open(QIODevice::ReadOnly))
            return std::optional<MoCatalogue>();
        const QByteArray bytes = file.readAll();
        return MoCatalogue::Read(
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }();
    return catalogue;
}

} // namespace

const char *PanelWord(const char *msgid)
{
    const auto &catalogue = Catalogue();
    const char *word = catalogue ? catalogue->Find(msgid) : nullptr;
    // Without a catalogue or an entry, the caller's own pointer comes back unchanged.
    return word != nullptr ? word : msgid;
}

const char *PanelPluralWord(const char *singular, const char *plural, unsigned long n)
{
    const auto &catalogue = Catalogue();
    const char *word = catalogue ? catalogue->FindPlural(singular, n) : nullptr;
    // The fallback follows the English rule: n of 1 gives singular; 0, 2 or 21 give plural.
    return word != nullptr ? word : n == 1 ? singular : plural;
}

void UsePanelWords()
{
    // Both lookups are installed, so every later text from text/words.h goes through this
    // catalogue.
    SetTranslator(&PanelWord);
    SetPluralTranslator(&PanelPluralWord);
}

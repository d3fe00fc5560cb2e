// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/keyboard_layout.h"

namespace {

// The keys of the ЙЦУКЕН layout row by row, and what the same keys type in QWERTY.
const QString RussianKeys = QStringLiteral("йцукенгшщзхъфывапролджэячсмитьбюё"
                                           "ЙЦУКЕНГШЩЗХЪФЫВАПРОЛДЖЭЯЧСМИТЬБЮЁ");
// RussianKeys and LatinKeys are matched by position: the character at index i in one string
// corresponds to the character at the same index in the other. Both strings therefore have to stay
// the same length and in the same order.
const QString LatinKeys = QStringLiteral("qwertyuiop[]asdfghjkl;'zxcvbnm,.`"
                                         "QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>~");

} // namespace

QString LatinFromRussianLayout(const QString &text)
{
    QString latin = text;
    for (QChar &c : latin)
        if (const qsizetype i = RussianKeys.indexOf(c); i >= 0)
            c = LatinKeys.at(i);
    return latin;
}

bool TypedInRussianLayout(const QString &text)
{
    // A single character from the Russian layout is enough to mark the text.
    for (const QChar c : text)
        if (RussianKeys.contains(c))
            return true;
    return false;
}

QString RussianLayoutHint(const QString &text)
{
    if (!TypedInRussianLayout(text))
        return {};
    return QStringLiteral("Похоже, включена русская раскладка: переключите на английскую (EN) и "
                          "сканируйте снова. На этикетке, вероятно, «%1».")
        .arg(LatinFromRussianLayout(text));
}

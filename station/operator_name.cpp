// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/operator_name.h"

#include "testrun/serial_rules.h"

// Checks a proposed operator name in order: it must not be empty after trimming, it must pass the
// library's CheckOperatorName, and it must contain no digits. The first failure returns its
// message, and passing every check returns an empty string.
QString OperatorNameProblem(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Введите фамилию оператора: она пишется в отчет.");
    // The rules tuner-cli's --operator keeps too (control characters, length), in the
    // libraries' words.
    if (const std::string why = CheckOperatorName(trimmed.toStdString()); !why.empty()) {
        QString text = QString::fromStdString(why);
        // why is non-empty here, so the first character exists; it is upper-cased so the library's
        // phrase starts a sentence.
        text[0] = text[0].toUpper();
        return text + QStringLiteral(": введите фамилию заново.");
    }
    for (const QChar c : trimmed) {
        // Any digit at all refuses the name, in any script QChar counts as a digit.
        if (c.isDigit())
            return QStringLiteral("«%1» похоже на серийный номер, а не на фамилию: введите "
                                  "фамилию, а номер сканируйте в поле номера (F5).")
                .arg(trimmed);
    }
    return {};
}

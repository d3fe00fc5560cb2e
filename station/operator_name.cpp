// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/operator_name.h"

QString OperatorNameProblem(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Введите фамилию оператора: она пишется в отчет.");
    for (const QChar c : trimmed) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return QStringLiteral("В фамилии недопустимый символ: введите ее заново.");
        if (c.isDigit())
            return QStringLiteral("«%1» похоже на серийный номер, а не на фамилию: введите "
                                  "фамилию, а номер сканируйте в поле номера (F5).")
                .arg(trimmed);
    }
    return {};
}

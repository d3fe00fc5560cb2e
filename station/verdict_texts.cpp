// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/verdict_texts.h"

#include "station/keyboard_layout.h"

#include <QStringList>

namespace {

// Converts the result's std::string fields with fromStdString, which reads them as UTF-8.
QString Text(const std::string &s) { return QString::fromStdString(s); }

// Adds a full stop unless the text already ends with '.'; no other closing punctuation counts
// here.
QString WithStop(QString text)
{
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

} // namespace

// The silent-chip sentence, if any, comes first, then the first failed step's name and message.
// trimmed() drops the trailing space when there is no failed step. Other failed steps are counted
// by address, so the first is not counted twice. Example: three failed steps give a tail of 2
// others.
VerdictDetail FailureText(const UnitResult &result)
{
    const StepResult *failed = result.FirstFailure();
    QString text;
    if (result.chipSilent)
        text = QStringLiteral("Микросхема не ответила ни разу. ");
    if (failed != nullptr) {
        text += QStringLiteral("Не прошел шаг «%1»").arg(Text(failed->name));
        if (!failed->message.empty())
            text += QStringLiteral(": ") + Text(failed->message);
    }
    text = text.trimmed();
    QStringList tail;
    int others = 0;
    for (const StepResult &s : result.steps)
        others += (s.verdict == Verdict::Fail && &s != failed) ? 1 : 0;
    if (others > 0)
        tail << QStringLiteral("(и еще шагов: %1)").arg(others);
    // A run stopped after a failed step is a bad unit all the same; say that it was cut short,
    // so nobody wonders why the later steps did not run.
    if (!result.stopReason.empty())
        tail << (result.stopped ? QStringLiteral("Проверка остановлена оператором.")
                                : QStringLiteral("Проверка прервана."));
    return {text, tail.join(QLatin1Char(' '))};
}

// The loop keeps the name of the last Incomplete step, so the text names where the run ended.
VerdictDetail IncompleteText(const UnitResult &result)
{
    QString step;
    for (const StepResult &s : result.steps)
        if (s.verdict == Verdict::Incomplete)
            step = Text(s.name);
    QString text = result.stopped ? QStringLiteral("Проверка остановлена оператором")
                                  : QStringLiteral("Проверка прервана");
    if (!step.isEmpty())
        text += QStringLiteral(" на шаге «%1»").arg(step);
    // Why, when it was not the operator: the lost connection's own words.
    if (!result.stopped && !result.stopReason.empty())
        text += QStringLiteral(": ") + Text(result.stopReason);
    return {WithStop(text), QStringLiteral("Селектор не оценен: проверьте его еще раз.")};
}

VerdictDetail NotSavedText(const UnitResult &result, const QString &error)
{
    QString measured;
    // Incomplete and NotRun read alike: the unit was not judged.
    switch (result.verdict) {
    case Verdict::Pass:
        measured = QStringLiteral("годен");
        break;
    case Verdict::Fail:
        measured = QStringLiteral("не годен");
        break;
    case Verdict::Incomplete:
    case Verdict::NotRun:
        measured = QStringLiteral("не оценен");
        break;
    }
    // The arguments fill in order: serial, the measured verdict's words, the report error.
    const QString text = QStringLiteral("Селектор %1 %2, но отчет не записан: %3")
                             .arg(Text(result.serial), measured, error);
    return {WithStop(text), QStringLiteral("Отложите селектор, проверьте папку отчетов, базу "
                                           "стенда и диск, "
                                           "позовите наладчика. F3 — понятно.")};
}

QString NoLinkTail() { return QStringLiteral("Проверка невозможна: позовите наладчика."); }

// The order of the checks decides the state. A report error comes first whatever the verdict, then
// Pass or Fail, then the unjudged cases split by the link. Example: a Fail with a non-empty
// reportError shows NotSaved with the Attention cue, not Fail.
FinishedView ViewOfFinished(const UnitResult &result, const QString &reportError, bool linkOpen)
{
    using S = VerdictBanner::State;
    using C = VerdictSound::Cue;
    if (!reportError.isEmpty())
        return {S::NotSaved, NotSavedText(result, reportError), C::Attention};
    switch (result.verdict) {
    case Verdict::Pass:
        return {S::Pass,
                {QStringLiteral("Селектор %1: все шаги пройдены").arg(Text(result.serial)), {}},
                C::Pass};
    case Verdict::Fail:
        return {S::Fail, FailureText(result), C::Fail};
    case Verdict::Incomplete:
    case Verdict::NotRun:
        break;
    }
    // An unjudged unit with the link closed shows the stop reason itself as the cause.
    if (!linkOpen)
        return {S::NoLink,
                {QStringLiteral("Селектор %1 не оценен: %2")
                     .arg(Text(result.serial), Text(result.stopReason)),
                 NoLinkTail()},
                C::Attention};
    return {S::Incomplete, IncompleteText(result), C::Attention};
}

// An empty serial says it was not entered. Otherwise a non-empty layout hint replaces `why`, and
// the plan's reason is shown only when there is no hint.
QString SerialRefusal(const QString &serial, const QString &why)
{
    if (serial.isEmpty())
        return QStringLiteral("Номер не введен: %1").arg(why);
    if (const QString hint = RussianLayoutHint(serial); !hint.isEmpty())
        return QStringLiteral("Номер «%1» не принят. %2").arg(serial, hint);
    return QStringLiteral("Номер «%1» не принят: %2").arg(serial, why);
}

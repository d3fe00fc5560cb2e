// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/plan_texts.h"

#include "report/sweep_picture.h"

#include <QStringList>

#include <algorithm>

#include <type_traits>

namespace {

QString Ms(std::chrono::microseconds t)
{
    return QString::number(double(t.count()) / 1000.0, 'g', 6) + QStringLiteral(" мс");
}

QString Adc(const std::optional<int> &lo, const std::optional<int> &hi)
{
    if (lo && hi)
        return QStringLiteral("АЦП %1…%2").arg(*lo).arg(*hi);
    if (lo)
        return QStringLiteral("АЦП не ниже %1").arg(*lo);
    if (hi)
        return QStringLiteral("АЦП не выше %1").arg(*hi);
    return {};
}

QString Bytes(const std::vector<std::uint8_t> &bytes)
{
    QStringList hex;
    for (std::uint8_t b : bytes)
        hex << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return hex.join(QLatin1Char(' '));
}

} // namespace

QString MHz(std::int32_t kHz)
{
    QString t = QString::number(double(kHz) / 1000.0, 'f', 3);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

QString StepWhat(const PlanStep &step)
{
    return std::visit(
        [](const auto &what) -> QString {
            using T = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<T, AnswersStep>) {
                return what.resetFlag ? QStringLiteral("микросхема отвечает, флаг сброса")
                                      : QStringLiteral("микросхема отвечает");
            } else if constexpr (std::is_same_v<T, TuneStep>) {
                QString t = QStringLiteral("прием %1 МГц, захват до %2")
                                .arg(MHz(what.frequencyKHz), Ms(what.lockLimit));
                if (const QString adc = Adc(what.adcMin, what.adcMax); !adc.isEmpty())
                    t += QStringLiteral(", ") + adc;
                return t;
            } else if constexpr (std::is_same_v<T, SweepStep>) {
                QString t = QStringLiteral("развертка %1–%2 МГц, шаг %3 МГц, захват до %4")
                                .arg(MHz(what.fromKHz), MHz(what.toKHz), MHz(what.stepKHz),
                                     Ms(what.lockLimit));
                if (what.maxUnlocked > 0)
                    t += QStringLiteral(", без захвата не более %1").arg(what.maxUnlocked);
                return t;
            } else {
                QString t = QStringLiteral("запись %1").arg(Bytes(what.bytes));
                if (what.pause.count() > 0)
                    t += QStringLiteral(", пауза %1 мс").arg(what.pause.count());
                if (!what.prompt.empty())
                    t += QStringLiteral(", ждет оператора");
                return t;
            }
        },
        step.what);
}

QString StepVerdictWord(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QStringLiteral("годен");
    case Verdict::Fail:
        return QStringLiteral("не годен");
    case Verdict::Incomplete:
        return QStringLiteral("не завершено");
    case Verdict::NotRun:
        break;
    }
    return {};
}

QString ShortChecksum(const std::string &sha256)
{
    return QString::fromStdString(sha256.substr(0, 12));
}

QString ClockText(std::chrono::milliseconds elapsed)
{
    const long long s = elapsed.count() / 1000;
    return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

namespace {

const SweepStep *SweepOf(const PlanStep &step) { return std::get_if<SweepStep>(&step.what); }

PlotLabels Labels(const std::string &title, const std::string &emptyNote)
{
    PlotLabels labels = SweepLabels();
    labels.title = title;
    labels.emptyNote = emptyNote;
    return labels;
}

} // namespace

bool HasSweep(const TestPlan &plan)
{
    return std::any_of(plan.steps.begin(), plan.steps.end(),
                       [](const PlanStep &s) { return SweepOf(s) != nullptr; });
}

PlotLabels PlanPlotLabels(const TestPlan *plan)
{
    std::vector<const PlanStep *> sweeps;
    if (plan)
        for (const PlanStep &s : plan->steps)
            if (SweepOf(s))
                sweeps.push_back(&s);
    if (sweeps.empty())
        return Labels("Развертка", plan ? "В плане нет развертки" : "Плана нет");
    std::string title;
    if (sweeps.size() == 1) {
        const SweepStep &s = *SweepOf(*sweeps.front());
        title = QStringLiteral("Развертка «%1»: %2–%3 МГц, шаг %4 МГц")
                    .arg(QString::fromStdString(sweeps.front()->name), MHz(s.fromKHz), MHz(s.toKHz),
                         MHz(s.stepKHz))
                    .toStdString();
    } else {
        title = "Развертки плана «" + plan->name + "»";
    }
    return Labels(title, "Точки появятся во время проверки");
}

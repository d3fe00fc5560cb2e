// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/plan_texts.h"

#include "report/sweep_picture.h"
#include "testrun/step_limits.h"
#include "text/hex_text.h"
#include "text/mhz_text.h"

#include <QStringList>

#include <algorithm>
#include <type_traits>

namespace {

// Words the Russian window uses for plans and results. StepWhat describes each step variant and
// appends the same limit text the runner writes into results. PlanPlotLabels starts from the
// report page's sweep labels and swaps in a title and an empty-state note that fit the plan. The
// other helpers cover verdict words, the short checksum and the elapsed-time clock.
QString Text(const std::string &text) { return QString::fromStdString(text); }

// As the runner's texts write numbers (testrun/step_texts.h): a point in every language.
QString MHz(std::int32_t kHz) { return Text(ShortMHzText(kHz)); }

// The bytes of a write as the chip's documents write them: "0xC2 0x8E 0x80 0x06".
QString Bytes(const std::vector<std::uint8_t> &bytes)
{
    QStringList hex;
    for (std::uint8_t b : bytes)
        hex << Text(HexByte(b));
    return hex.join(QLatin1Char(' '));
}

} // namespace

QString StepWhat(const PlanStep &step, std::uint8_t ab)
{
    // The limit in the runner's words, the same before the run as in the result after it.
    const QString limit = Text(StepLimitText(step, ab));
    // std::visit picks a branch at compile time for each alternative of step.what. An answers step
    // is described by its limit alone.
    return std::visit(
        [&](const auto &what) -> QString {
            using T = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<T, AnswersStep>) {
                return limit;
            } else if constexpr (std::is_same_v<T, TuneStep>) {
                return QStringLiteral("прием %1 МГц, %2").arg(MHz(what.frequencyKHz), limit);
            } else if constexpr (std::is_same_v<T, SweepStep>) {
                return QStringLiteral("развертка %1–%2 МГц, шаг %3 МГц, %4")
                    .arg(MHz(what.fromKHz), MHz(what.toKHz), MHz(what.stepKHz), limit);
            } else {
                QString t = QStringLiteral("запись %1").arg(Bytes(what.bytes));
                // A zero pause is left out, and so is a step with no prompt.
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
    // NotRun falls through to the empty string, so a step that has not run shows an empty verdict
    // cell.
    case Verdict::NotRun:
        break;
    }
    return {};
}

QString ShortChecksum(const std::string &sha256)
{
    // substr stops at the end of the string, so a checksum shorter than 12 characters is shown
    // whole.
    return QString::fromStdString(sha256.substr(0, 12));
}

QString ClockText(std::chrono::milliseconds elapsed)
{
    // The milliseconds are truncated to whole seconds. 7500 ms becomes "0:07" and 765000 ms
    // becomes "12:45". Minutes do not roll over into hours: 3700 s gives "61:40".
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
        // The title's numbers as the picture's axes write theirs (a comma in Russian).
        const std::string comma = SweepLabels().decimalSeparator;
        const auto mhz = [&](std::int32_t kHz) { return Text(ShortMHzText(kHz, comma)); };
        title = QStringLiteral("Развертка «%1»: %2–%3 МГц, шаг %4 МГц")
                    .arg(Text(sweeps.front()->name), mhz(s.fromKHz), mhz(s.toKHz), mhz(s.stepKHz))
                    .toStdString();
    } else {
        // Several sweeps cannot share one range in the title, so the plan's name is used instead.
        title = "Развертки плана «" + plan->name + "»";
    }
    return Labels(title, "Точки появятся во время проверки");
}

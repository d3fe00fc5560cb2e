// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/test_screen.h"

#include "cli/commands/operator_prompt.h"
#include "cli/commands/text_width.h"
#include "cli/i18n.h"
#include "cli/output/record_writer.h"
#include "text/mhz_text.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr std::size_t MeasuredWidth = 30;
constexpr std::size_t LimitWidth = 36;

int PointCount(const PlanStep &step)
{
    if (std::holds_alternative<TuneStep>(step.what))
        return 1;
    if (const auto *s = std::get_if<SweepStep>(&step.what); s && s->stepKHz > 0)
        return std::abs(s->toKHz - s->fromKHz) / s->stepKHz + 1;
    return 0;
}

const char *ColourCode(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return "32"; // green
    case Verdict::Fail:
        return "31"; // red
    case Verdict::Incomplete:
        return "33"; // yellow
    case Verdict::NotRun:
        break;
    }
    return "2"; // dim
}

// The unit's verdict in capitals, as it stands in the frame.
std::string BigVerdict(Verdict v)
{
    switch (v) {
    case Verdict::Pass:
        return _("PASS");
    case Verdict::Fail:
        return _("FAIL");
    default:
        return _("INCOMPLETE");
    }
}

} // namespace

TestScreen::TestScreen(const TestPlan &plan, bool colour, bool progress)
    : plan_(plan), colour_(colour), progress_(progress)
{
    for (const PlanStep &step : plan.steps) {
        nameWidth_ = std::max(nameWidth_, TextWidth(step.name));
        points_.push_back(PointCount(step));
    }
}

std::string TestScreen::Coloured(const std::string &text, Verdict verdict, bool bold) const
{
    if (!colour_)
        return text;
    return std::string("\033[") + (bold ? "1;" : "") + ColourCode(verdict) + "m" + text + "\033[0m";
}

void TestScreen::ClearProgress()
{
    if (progressShown_) {
        std::fputs("\r\033[K", stderr);
        progressShown_ = false;
    }
}

void TestScreen::StepStarted(std::size_t index, const PlanStep &step)
{
    pointsDone_ = 0;
    if (!progress_)
        return;
    std::fprintf(stderr, "\r\033[K%s ...", step.name.c_str());
    progressShown_ = true;
    (void)index;
}

void TestScreen::PointMeasured(std::size_t index, const MeasuredPoint &point)
{
    ++pointsDone_;
    if (!progress_)
        return;
    std::fprintf(stderr, "\r\033[K%s  %d/%d  %s %s", plan_.steps[index].name.c_str(), pointsDone_,
                 points_[index], MHzText(point.frequencyKHz).c_str(), _("MHz"));
    progressShown_ = true;
}

void TestScreen::Line(std::size_t index, const StepResult &r)
{
    const std::string number = std::to_string(index + 1);
    const std::size_t numberWidth = std::to_string(plan_.steps.size()).size();
    std::string line = std::string(numberWidth - number.size(), ' ') + number + "  " +
                       Padded(r.name, nameWidth_) + Padded(r.measured, MeasuredWidth) +
                       Padded(r.limit, LimitWidth) +
                       Coloured(VerdictText(r.verdict), r.verdict, r.verdict != Verdict::NotRun);
    std::printf("%s\n", line.c_str());
    // An incomplete step's message is the run's stop reason (the device's fault, which can run
    // to a paragraph): said once, under the verdict (Finish).
    if (!r.message.empty() && r.verdict != Verdict::Incomplete)
        std::printf("%s%s\n", std::string(numberWidth + 2 + nameWidth_ + 2, ' ').c_str(),
                    r.message.c_str());
    std::fflush(stdout);
}

void TestScreen::StepFinished(std::size_t index, const StepResult &result)
{
    ClearProgress();
    Line(index, result);
}

OperatorAnswer TestScreen::AskOperator(const std::string &prompt)
{
    ClearProgress();
    return AskAtTerminal(prompt);
}

void TestScreen::Finish(const UnitResult &u, bool notSaved)
{
    ClearProgress();
    for (std::size_t i = 0; i < u.steps.size(); ++i)
        if (u.steps[i].verdict == Verdict::NotRun)
            Line(i, u.steps[i]);

    const std::string big = Spaced(BigVerdict(u.verdict));
    const std::size_t inner = std::max<std::size_t>(30, TextWidth(big) + 10);
    const std::size_t left = (inner - TextWidth(big)) / 2;
    const std::string edge = "+" + std::string(inner, '-') + "+";
    const std::string blank = "|" + std::string(inner, ' ') + "|";
    const std::string middle =
        "|" + std::string(left, ' ') + big + std::string(inner - left - TextWidth(big), ' ') + "|";
    std::printf("\n");
    for (const std::string &row : {edge, blank, middle, blank, edge})
        std::printf("  %s\n", Coloured(row, u.verdict, true).c_str());

    std::printf(
        "  %s\n",
        Format(_("Serial number %s, plan \"%s\""), u.serial.c_str(), u.planName.c_str()).c_str());
    if (u.verdict == Verdict::Fail) {
        // A line each: step names may hold commas.
        std::printf("  %s\n", _("Failed steps:"));
        for (const StepResult &s : u.steps)
            if (s.verdict == Verdict::Fail)
                std::printf("    %s\n", s.name.c_str());
    }
    if (u.chipSilent)
        std::printf("  %s\n", _("The chip never answered: is the selector in the fixture, "
                                "connected and powered?"));
    // Why the run stopped, for a FAIL that stopped after its failed step too.
    if (!u.stopReason.empty())
        for (const StepResult &s : u.steps)
            if (s.verdict == Verdict::Incomplete)
                std::printf("  %s\n", Format(_("Incomplete at the step \"%s\": %s"), s.name.c_str(),
                                             u.stopReason.c_str())
                                          .c_str());
    if (notSaved)
        std::printf("  %s\n",
                    Coloured(_("RESULT NOT SAVED: test the unit again."), Verdict::Incomplete, true)
                        .c_str());
    std::fflush(stdout);
}

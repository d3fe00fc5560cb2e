// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/sweep_summary.h"

#include "cli/output/record_writer.h"

#include <cstdio>

namespace {

std::string MHz(std::int32_t kHz) { return FixedPoint(kHz / 1000.0, 3); }

// Runs of neighbouring points that match, as "a–b МГц" (or "a МГц" for one point).
template <typename Match>
std::string Ranges(const std::vector<SweepPointOutcome> &points, Match match)
{
    std::string out;
    for (std::size_t i = 0; i < points.size();) {
        if (!match(points[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j + 1 < points.size() && match(points[j + 1]))
            ++j;
        out += out.empty() ? "" : ", ";
        out += MHz(points[i].frequencyKHz);
        if (j != i)
            out += "–" + MHz(points[j].frequencyKHz);
        out += " МГц";
        i = j + 1;
    }
    return out;
}

} // namespace

std::string SweepSummary(const std::vector<SweepPointOutcome> &points,
                         std::optional<std::int32_t> lostAtKHz)
{
    std::size_t locked = 0, unanswered = 0;
    for (const auto &p : points) {
        locked += p.locked ? 1 : 0;
        unanswered += p.answered ? 0 : 1;
    }
    std::string s = "Точек: " + std::to_string(points.size()) +
                    ", захват: " + std::to_string(locked) +
                    ", без захвата: " + std::to_string(points.size() - locked - unanswered);
    if (unanswered)
        s += ", без ответа: " + std::to_string(unanswered);
    s += ".";
    const std::string unlocked =
        Ranges(points, [](const SweepPointOutcome &p) { return p.answered && !p.locked; });
    if (!unlocked.empty())
        s += "\nБез захвата: " + unlocked + ".";
    const std::string silent =
        Ranges(points, [](const SweepPointOutcome &p) { return !p.answered; });
    if (!silent.empty())
        s += "\nНет ответа: " + silent + ".";
    if (lostAtKHz)
        s += "\nСвязь с устройством потеряна на " + MHz(*lostAtKHz) +
             " МГц: развертка остановлена, эта точка и следующие не измерены.";
    return s;
}

std::string SweepPlotTitle(const std::vector<SweepPointOutcome> &points, const SweepTitle &t)
{
    const auto mhz = [](std::int32_t kHz) {
        // Three decimals at most, trailing zeros dropped: 38 МГц, 0.05 МГц, 100.025 МГц.
        std::string text = MHz(kHz);
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
        return text;
    };
    const std::int32_t from = points.empty() ? t.fromKHz : points.front().frequencyKHz;
    const std::int32_t to = points.empty() ? t.toKHz : points.back().frequencyKHz;
    std::string title = "Развертка " + mhz(from) + "–" + mhz(to) + " МГц";
    if (t.lostAtKHz)
        title += " (связь потеряна на " + mhz(*t.lostAtKHz) + " МГц)";
    else if (t.interrupted)
        title += " (прервана)";
    return title + ", шаг " + mhz(t.stepKHz) + " МГц, ПЧ " + mhz(t.ifKHz) + " МГц";
}

std::vector<std::int32_t> SweepFrequencies(std::int32_t from, std::int32_t to, std::int32_t step)
{
    std::vector<std::int32_t> out;
    const std::int64_t direction = to >= from ? 1 : -1;
    for (std::int64_t f = from; direction > 0 ? f <= to : f >= to; f += direction * step)
        out.push_back(static_cast<std::int32_t>(f));
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/run_plot.h"

#include "bus/fault_text.h"
#include "cli/commands/shared.h"
#include "cli/output/record_writer.h"
#include "tuner/int_text.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>

namespace {

using Details = std::map<std::string, std::string>;

std::string Get(const Details &d, const std::string &key)
{
    const auto it = d.find(key);
    return it == d.end() ? std::string() : it->second;
}

// kHz as MHz with at most three decimals, trailing zeros dropped: 38, 0.05, 100.025.
std::string MHz(std::int64_t kHz)
{
    std::string t = FixedPoint(static_cast<double>(kHz) / 1000.0, 3);
    t.erase(t.find_last_not_of('0') + 1);
    if (t.back() == '.')
        t.pop_back();
    return t;
}

// A kHz value of the details as MHz; empty when it is missing or not a number.
std::string MHzOf(const Details &d, const std::string &key)
{
    const auto v = TryStrToInt(Get(d, key));
    return v ? MHz(*v) : std::string();
}

// What a reader needs to trust or repeat the run, in short phrases.
std::vector<std::string> Phrases(const Details &d)
{
    std::vector<std::string> out;
    const auto add = [&](const std::string &key, const std::string &before,
                         const std::string &after = {}) {
        if (const std::string v = Get(d, key); !v.empty())
            out.push_back(before + v + after);
    };
    add("version", "tuner-cli ");
    add("connection", "");
    add("address", "адрес ");
    if (const std::string v = MHzOf(d, "if_khz"); !v.empty())
        out.push_back("ПЧ " + v + " МГц");
    if (const std::string band = Get(d, "forced_band"); !band.empty())
        out.push_back("диапазон " + band + " задан");
    else if (const std::string low = MHzOf(d, "low_max_khz"), mid = MHzOf(d, "mid_max_khz");
             !low.empty() && !mid.empty())
        out.push_back("гетеродин LOW/MID " + low + " МГц, MID/HIGH " + mid + " МГц");
    add("charge_pump_ua", "ток накачки ", " мкА");
    if (const std::string bits = Get(d, "test_bits"); !bits.empty())
        out.push_back(bits == "none" ? "тестовые биты не заданы" : "тестовые биты " + bits);
    if (const std::string b = Get(d, "booster"); !b.empty())
        out.push_back(b == "1" ? "усилитель включен" : "усилитель выключен");
    if (!Get(d, "settle_ms").empty())
        out.push_back("пауза " + Get(d, "settle_ms") + " мс, опрос " + Get(d, "poll_ms") +
                      " мс, тайм-аут " + Get(d, "timeout_ms") + " мс");
    add("trace_file", "трасса ");
    if (const std::string start = Get(d, "start_time"); !start.empty()) {
        const std::string end = Get(d, "end_time");
        out.push_back(start + " – " + (end.empty() ? "конец не записан" : end) + " (UTC)");
    }
    if (Get(d, "interrupted") == "1")
        out.push_back("прервана");
    return out;
}

// "записи" after 3: the form of the noun a number takes in Russian.
std::string Records(std::size_t n)
{
    if (n % 10 == 1 && n % 100 != 11)
        return std::to_string(n) + " запись";
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 12 || n % 100 > 14))
        return std::to_string(n) + " записи";
    return std::to_string(n) + " записей";
}

std::string Title(const std::vector<RunToPlot> &runs)
{
    if (runs.size() != 1)
        return "Сравнение разверток (" + Records(runs.size()) + ")";
    const Details &d = runs.front().details;
    std::string from = MHzOf(d, "from_khz"), to = MHzOf(d, "to_khz");
    const auto &pts = runs.front().points;
    if ((from.empty() || to.empty()) && !pts.empty()) {
        const auto [lo, hi] =
            std::minmax_element(pts.begin(), pts.end(), [](const PlotPoint &a, const PlotPoint &b) {
                return a.frequencyKHz < b.frequencyKHz;
            });
        from = MHz(lo->frequencyKHz);
        to = MHz(hi->frequencyKHz);
    }
    std::string title = "Развертка";
    if (!from.empty())
        title += " " + from + "–" + to + " МГц";
    if (const std::string step = MHzOf(d, "step_khz"); !step.empty())
        title += ", шаг " + step + " МГц";
    if (const std::string ifMHz = MHzOf(d, "if_khz"); !ifMHz.empty())
        title += ", ПЧ " + ifMHz + " МГц";
    return title;
}

PlotLabels Labels(const std::string &title)
{
    PlotLabels l;
    l.title = title;
    l.frequencyAxis = "Частота приема, МГц";
    l.receiverRow = "прием";
    l.oscillatorRow = "гетеродин";
    l.oscillatorNote = "гетеродин = прием + {} МГц";
    l.lockAxis = "Захват ФАПЧ";
    l.lockYes = "есть";
    l.lockNo = "нет";
    l.timeAxis = "Время захвата, мс";
    l.noLockTime = "Захвата нет ни в одной точке";
    l.adcAxis = "АЦП";
    l.adcNote = "АЦП: код 0–7 напряжения на выводе ADC микросхемы (биты 2–0 байта состояния), "
                "последнее чтение в точке";
    l.legendLocked = "захват есть";
    l.legendUnlocked = "захвата нет";
    l.legendNoAnswer = "микросхема не ответила";
    l.emptyNote = "Нет измеренных точек: строить нечего";
    l.bandNames[0] = "LOW";
    l.bandNames[1] = "MID";
    l.bandNames[2] = "HIGH";
    return l;
}

std::string ExtensionList()
{
    std::string list;
    const auto exts = PlotFileExtensions();
    for (std::size_t i = 0; i < exts.size(); ++i)
        list += (i == 0 ? "" : i + 1 == exts.size() ? " или " : ", ") + std::string(exts[i]);
    return list;
}

std::string Quoted(const std::string &path) { return "«" + ElidePath(path) + "»"; }

std::string Cause(const PlotFailure &f)
{
    switch (f.reason) {
    case PlotFailure::Reason::Extension:
        return (f.extension.empty() ? "у имени нет расширения"
                                    : "расширение «" + f.extension + "» не поддерживается") +
               ". Укажите имя с расширением " + ExtensionList();
    case PlotFailure::Reason::Drawing:
        return "рисунок не построен (cairo: " + f.detail +
               "). Закройте другие программы, чтобы освободить память, и повторите";
    case PlotFailure::Reason::File:
        break;
    }
    return FileWriteCause(f.error, "sweep.png");
}

} // namespace

PlotPoint PlotPointOf(const TunePlan &plan, std::int32_t ifKHz, const LockResult &result)
{
    const TunedFrequency tuned = Tuned(plan, ifKHz);
    return {tuned.receiverKHz,    result.answered,
            result.locked,        result.timeToLock.count() / 1000.0,
            StatusAdc(result.sb), plan.band,
            tuned.oscillatorKHz};
}

bool WriteRunsPlot(const std::string &path, const std::vector<RunToPlot> &runs, std::string *error,
                   const std::string &title)
{
    std::vector<PlotRun> plotRuns;
    for (const RunToPlot &r : runs)
        plotRuns.push_back({r.name, r.points, Phrases(r.details)});
    PlotFailure failure;
    if (WriteSweepPlot(path, plotRuns, Labels(title.empty() ? Title(runs) : title), &failure))
        return true;
    if (error != nullptr)
        *error = "Не удалось сохранить график развертки в файл " + Quoted(path) + ": " +
                 Cause(failure) + ".";
    return false;
}

bool CheckRunsPlotPath(const std::string &path, std::string *error)
{
    PlotFailure failure;
    if (CheckSweepPlotPath(path, &failure))
        return true;
    if (error != nullptr)
        *error = "Не удалось сохранить график развертки в файл " + Quoted(path) + ": " +
                 Cause(failure) + ".";
    return false;
}

std::string PlotNameProblem(const std::string &path)
{
    if (IsPlotFileName(path))
        return {};
    PlotFailure f;
    f.reason = PlotFailure::Reason::Extension;
    const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        f.extension = path.substr(dot);
    return Quoted(path) + ": " + Cause(f) + ".";
}

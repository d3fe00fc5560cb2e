// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/saved_run.h"

#include "bus/fault_text.h"
#include "cli/i18n.h"
#include "report/point_record.h"
#include "testrun/unit_result.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using Json = nlohmann::json;

// A problem at a line of the file: what is wrong there.
struct Problem
{
    // Line numbers count from 1, so a problem at the first line is 1, and 0 can mean the whole
    // file.
    std::size_t line = 0; // 0: the file as a whole
    std::string what;
};

// The columns a point needs; oscillator_khz is drawn when there.
const auto &Needed = PointKeysNeeded;

// from_chars must consume the whole text, so "+5", " 5", "5 " and "5.0" all give nothing. A value
// beyond long long also gives nothing, through its error code.
std::optional<long long> Integer(const std::string &text)
{
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::optional<double> Real(const std::string &text)
{
    double v = 0;
    // from_chars accepts "inf" and "nan", and isfinite turns those away too.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// A point from its fields as text (CSV, or JSON values turned into CSV's text); the problem.
std::optional<std::string> ToPoint(const std::map<std::string, std::string> &f, PlotPoint *p)
{
    const auto bad = [](const std::string &key, const std::string &value, const char *want) {
        return Format(_("the field %s holds \"%s\", but %s is needed"), key.c_str(), value.c_str(),
                      want);
    };
    // Only "0" and "1" pass. JSON true and false reach here as "1" and "0" through AsCsvText, so
    // both file kinds read alike.
    const auto flag = [&](const std::string &key, bool *out) -> std::optional<std::string> {
        const std::string &v = f.at(key);
        if (v != "0" && v != "1")
            return bad(key, v, _("1 or 0"));
        *out = v == "1";
        return std::nullopt;
    };
    // at() needs every key in Needed to be present. ReadCsv makes sure of this by checking the
    // header, and ReadJsonLines by filling each one.
    const std::string &freq = f.at(PointKey::FrequencyKHz);
    const auto kHz = Integer(freq);
    if (!kHz || *kHz < 0 || *kHz > MaxFrequencyEditKHz)
        return bad(PointKey::FrequencyKHz, freq,
                   Format(_("a frequency, kHz, from 0 to %d"), MaxFrequencyEditKHz).c_str());
    p->frequencyKHz = static_cast<std::int32_t>(*kHz);
    if (auto e = flag(PointKey::Answered, &p->answered))
        return e;
    if (auto e = flag(PointKey::Locked, &p->locked))
        return e;
    const std::string &time = f.at(PointKey::LockTimeMs);
    // An empty lock time becomes NaN, meaning no time, and is kept apart from a measured 0. A
    // negative time is refused.
    p->lockTimeMs = std::nan("");
    if (!time.empty()) {
        const auto t = Real(time);
        if (!t || *t < 0)
            return bad(PointKey::LockTimeMs, time, _("a time, ms, or nothing"));
        p->lockTimeMs = *t;
    }
    const std::string &adc = f.at(PointKey::Adc);
    p->adc = 0;
    if (!adc.empty()) {
        const auto a = Integer(adc);
        if (!a || *a < 0 || *a > 7)
            return bad(PointKey::Adc, adc, _("a number from 0 to 7 or nothing"));
        p->adc = static_cast<int>(*a);
    }
    // The band as the records write it, in capitals (BandWord).
    const std::string &band = f.at(PointKey::Band);
    // The band must equal one of the chip's band words exactly, case included, and its index
    // becomes p->band. The message lists the first three words.
    const auto &bands = ChipFields().bands;
    const auto b = std::find(bands.begin(), bands.end(), band);
    if (b == bands.end())
        return bad(PointKey::Band, band,
                   Format(_("%s, %s or %s"), std::string(bands[0]).c_str(),
                          std::string(bands[1]).c_str(), std::string(bands[2]).c_str())
                       .c_str());
    p->band = static_cast<int>(b - bands.begin());
    p->oscillatorKHz = 0;
    // The oscillator column is optional. When it is missing or empty, the value stays 0. When
    // present, it must lie from 1 to 2'000'000 kHz.
    if (const auto it = f.find(PointKey::OscillatorKHz); it != f.end() && !it->second.empty()) {
        const auto osc = Integer(it->second);
        if (!osc || *osc <= 0 || *osc > 2'000'000)
            return bad(PointKey::OscillatorKHz, it->second, _("a frequency, kHz"));
        p->oscillatorKHz = static_cast<std::int32_t>(*osc);
    }
    return std::nullopt;
}

// One CSV line split at commas outside quotes (RFC 4180); false when a quote is left open.
bool SplitCsv(const std::string &line, std::vector<std::string> *fields)
{
    // Starting with one empty field makes an empty line one empty field, and "a," two fields. A
    // doubled quote inside quotes gives one quote, so a,"b,""c""" splits into a and b,"c". A quote
    // in mid-field also opens quoting.
    fields->assign(1, {});
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"')
                fields->back() += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                fields->back() += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields->emplace_back();
        } else {
            fields->back() += c;
        }
    }
    // Lines are split before this runs, so a quoted field cannot span lines, and an open quote at
    // the line's end is an error.
    return !quoted;
}

// "# key: value": a line of the run's details.
void ReadComment(const std::string &line, std::map<std::string, std::string> *details)
{
    // Both "# key: value" and "#key: value" are read. The split is at the first ": ", so a value
    // may itself hold ": ". "# label:" stores an empty label, and a line with no colon is ignored.
    // A later line with the same key overwrites an earlier one.
    const std::string body = line.substr(line.rfind("# ", 0) == 0 ? 2 : 1);
    const std::size_t colon = body.find(": ");
    if (colon != std::string::npos)
        (*details)[body.substr(0, colon)] = body.substr(colon + 2);
    else if (!body.empty() && body.back() == ':')
        (*details)[body.substr(0, body.size() - 1)] = {};
}

std::optional<Problem> ReadCsv(const std::vector<std::string> &lines, RunToPlot *run)
{
    std::vector<std::string> header;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string &line = lines[n];
        if (line.empty())
            continue;
        // A comment line is read wherever it stands, before or after the header, so details
        // written at the end (the end record) are picked up too.
        if (line[0] == '#') {
            ReadComment(line, &run->details);
            continue;
        }
        std::vector<std::string> fields;
        if (!SplitCsv(line, &fields))
            return Problem{n + 1, _("a quote is not closed")};
        // The first line that is neither blank nor a comment is the header, and it must name every
        // needed column.
        if (header.empty()) {
            header = fields;
            for (const char *need : Needed)
                if (std::find(header.begin(), header.end(), need) == header.end())
                    return Problem{n + 1, Format(_("the header has no column %s: these are not "
                                                   "tuner-cli's sweep points"),
                                                 need)};
            continue;
        }
        if (fields.size() != header.size())
            return Problem{n + 1,
                           Format(ngettext("%zu field, but the header has %zu",
                                           "%zu fields, but the header has %zu", fields.size()),
                                  fields.size(), header.size())};
        // Fields go by column name, so column order is free. Extra columns are carried along but
        // ignored, and with a repeated header name the last column wins.
        std::map<std::string, std::string> byName;
        for (std::size_t i = 0; i < header.size(); ++i)
            byName[header[i]] = fields[i];
        PlotPoint p{};
        if (auto what = ToPoint(byName, &p))
            return Problem{n + 1, *what};
        run->points.push_back(p);
    }
    // A file whose header has no points, or that has only comment lines, is accepted as a run with
    // no points. Only a file with neither is refused as empty.
    if (header.empty() && run->details.empty())
        return Problem{0, _("the file is empty")};
    return std::nullopt;
}

// A JSON value as the CSV text of the same record: the conversion ToPoint reads.
std::optional<std::string> AsCsvText(const Json &v)
{
    // null becomes "", the same as an empty CSV field, so a JSON null lock time or ADC reads as
    // "nothing".
    if (v.is_null())
        return "";
    if (v.is_boolean())
        return v.get<bool>() ? "1" : "0";
    if (v.is_number_integer() || v.is_number_unsigned())
        return std::to_string(v.get<long long>());
    if (v.is_number_float()) {
        char buf[64];
        // to_chars writes the shortest text that reads back the same, so 50000.0 becomes "50000"
        // and passes as a whole-number frequency, while 2.5 stays "2.5".
        const auto r = std::to_chars(buf, buf + sizeof buf, v.get<double>());
        return std::string(buf, r.ptr);
    }
    if (v.is_string())
        return v.get<std::string>();
    // Arrays and objects have no CSV text. For details they are dropped, and for a needed field
    // they give an error.
    return std::nullopt;
}

// A unit's test report (docs/test-reports.md) or tuner-cli test's records: its steps, and the
// points of each by the step's index.
struct UnitSteps
{
    // Any "unit" or "step" record turns the whole file into a unit's test, even if it also holds
    // plain points.
    bool any = false; // a "step" or "unit" record was read
    struct Step
    {
        std::string name, kind, verdict;
    };
    // Each step is keyed by its index. A point's step_index may name a step that has no record,
    // and such points are then never drawn.
    std::map<long long, Step> steps;
    std::map<long long, std::vector<PlotPoint>> points;
};

std::optional<Problem> ReadJsonLines(const std::vector<std::string> &lines, RunToPlot *run,
                                     UnitSteps *unit)
{
    bool any = false;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        if (lines[n].empty())
            continue;
        // Parsing with exceptions off gives a discarded value on bad JSON, which is then reported
        // with its line.
        const Json j = Json::parse(lines[n], nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return Problem{n + 1, _("the line is not a JSON object")};
        any = true;
        // A record without a string "record" field is taken as a point, as plain sweep lines carry
        // no type.
        const std::string type = j.contains("record") && j["record"].is_string()
                                     ? j["record"].get<std::string>()
                                     : "point";
        // The "run" and "end" records merge into one details map, with end's keys overwriting
        // run's. Values without CSV text are dropped.
        if (type == "run" || type == "end") {
            for (const auto &[key, value] : j.items())
                if (key != "record")
                    if (const auto text = AsCsvText(value))
                        run->details[key] = *text;
            continue;
        }
        if (type == "unit")
            unit->any = true;
        if (type == "step") {
            unit->any = true;
            const auto text = [&](const char *key) {
                return j.contains(key) && j[key].is_string() ? j[key].get<std::string>()
                                                             : std::string();
            };
            // A step without an integer index still marks the file as a unit, but it is not
            // stored, so it can give no run.
            if (j.contains("index") && j["index"].is_number_integer())
                unit->steps[j["index"].get<long long>()] = {text("name"), text("kind"),
                                                            text("verdict")};
            continue;
        }
        if (type != "point")
            continue; // a kind of record this program does not draw
        std::map<std::string, std::string> fields;
        for (const char *need : Needed) {
            if (!j.contains(need))
                return Problem{n + 1, Format(_("there is no field %s: this is not a tuner-cli "
                                               "sweep point"),
                                             need)};
            const auto text = AsCsvText(j[need]);
            if (!text)
                return Problem{n + 1,
                               Format(_("the field %s is neither a number nor a string"), need)};
            fields[need] = *text;
        }
        // An oscillator value with no CSV text becomes "x", so ToPoint refuses it as not a
        // frequency instead of dropping it silently.
        if (j.contains(PointKey::OscillatorKHz))
            fields[PointKey::OscillatorKHz] = AsCsvText(j[PointKey::OscillatorKHz]).value_or("x");
        PlotPoint p{};
        if (auto what = ToPoint(fields, &p))
            return Problem{n + 1, *what};
        if (j.contains("step_index") && j["step_index"].is_number_integer())
            unit->points[j["step_index"].get<long long>()].push_back(p);
        else
            run->points.push_back(p);
    }
    // Any JSON object counts, so a file holding only records of kinds not drawn is accepted with
    // no points.
    if (!any)
        return Problem{0, _("the file is empty")};
    return std::nullopt;
}

std::string BaseName(const std::string &path)
{
    // Only '/' is a separator here, so a path written with backslashes is kept whole as the name.
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Verdict VerdictOf(const std::string &id)
{
    // An unknown or empty verdict id is taken as NotRun.
    for (const Verdict v : {Verdict::Pass, Verdict::Fail, Verdict::Incomplete, Verdict::NotRun})
        if (id == VerdictId(v))
            return v;
    return Verdict::NotRun;
}

// A unit's test as runs to draw: each sweep step one run, named by the serial, the step and
// its verdict; its tune steps' single points are not a sweep and are left out, never joined
// to one. The problem when there is no sweep to draw.
std::optional<std::string> UnitRuns(const RunToPlot &whole, const UnitSteps &unit,
                                    std::vector<RunToPlot> *runs)
{
    bool anySweep = false;
    // The steps map is ordered by index, so runs come out in step order.
    for (const auto &[index, step] : unit.steps) {
        if (step.kind != "sweep")
            continue;
        anySweep = true;
        const auto points = unit.points.find(index);
        // A sweep step without points still counts as a sweep step, so the final message can say
        // none was measured rather than that there is none.
        if (points == unit.points.end() || points->second.empty())
            continue;
        RunToPlot run;
        run.details = whole.details;
        // The unit's stop reason is a sentence, not this program's stop_reason identifier.
        run.details.erase("stop_reason");
        const auto serial = whole.details.find("serial");
        // Named "serial, step name: verdict", with the serial and its comma left out when the
        // serial is missing or empty.
        run.name = (serial != whole.details.end() && !serial->second.empty() ? serial->second + ", "
                                                                             : std::string()) +
                   step.name + ": " + VerdictText(VerdictOf(step.verdict));
        run.points = points->second;
        runs->push_back(std::move(run));
    }
    if (!runs->empty())
        return std::nullopt;
    if (!anySweep)
        return std::string(_("this is a unit's test with no sweep step: its tune steps are "
                             "single points, not a sweep to draw"));
    // With no points at all and no details, the file holds only step records, so the user is
    // pointed to the unit's report file instead.
    if (unit.points.empty() && whole.details.empty())
        return std::string(_("these are the step records of tuner-cli test, without their "
                             "points: draw the unit's report file (tuner-cli test --report)"));
    return std::string(_("none of this unit's sweep steps was measured"));
}

} // namespace

bool ReadSavedRuns(const std::string &path, std::vector<RunToPlot> *runs, std::string *error)
{
    const std::string shown = ElidePath(path);
    const char *where = shown.c_str();
    std::error_code ignored;
    // A folder is checked first, so it gets its own message rather than a read error.
    if (std::filesystem::is_directory(path, ignored)) {
        *error = Format(_("\"%s\": this is a folder, not a file."), where);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is copied at once, before anything else can change it, to pick the message: no
        // such file, no permission, or the error's name.
        const int err = errno;
        *error = err == ENOENT   ? Format(_("\"%s\": there is no such file."), where)
                 : err == EACCES ? Format(_("\"%s\": no permission to read it."), where)
                                 : Format(_("\"%s\": the file cannot be read, error %s."), where,
                                          ErrorName(err).c_str());
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back(); // written on Windows or by a spreadsheet
        lines.push_back(std::move(line));
    }
    // bad() marks a real read error, while eof ends the loop normally.
    if (in.bad()) {
        *error = Format(_("\"%s\": the file was not read to its end, a read error."), where);
        return false;
    }
    RunToPlot whole;
    RunToPlot *run = &whole;
    UnitSteps unit;
    std::size_t first = 0;
    // Leading blank lines are skipped. The first line's first character must be '{' for JSON
    // Lines, so a file starting with a space or '#' is read as CSV.
    while (first < lines.size() && lines[first].empty())
        ++first;
    const bool json = first < lines.size() && lines[first][0] == '{';
    const std::optional<Problem> problem =
        json ? ReadJsonLines(lines, run, &unit) : ReadCsv(lines, run);
    if (problem) {
        *error = problem->line ? Format(_("\"%s\", line %zu: %s."), where, problem->line,
                                        problem->what.c_str())
                               : Format(_("\"%s\": %s."), where, problem->what.c_str());
        return false;
    }
    // The command is checked before unit handling, so it applies to every file. A missing or empty
    // command is accepted.
    if (const auto c = run->details.find("command");
        c != run->details.end() && !c->second.empty() && c->second != "sweep") {
        *error = Format(_("\"%s\": this is a record of the command %s, not of sweep."), where,
                        c->second.c_str());
        return false;
    }
    // In a unit's file, only points that belong to steps are drawn. Points without a step_index
    // are left out, and runs is touched only when UnitRuns succeeds.
    if (unit.any) {
        std::vector<RunToPlot> steps;
        if (const auto why = UnitRuns(whole, unit, &steps)) {
            *error = Format(_("\"%s\": %s."), where, why->c_str());
            return false;
        }
        runs->insert(runs->end(), steps.begin(), steps.end());
        return true;
    }
    const auto label = run->details.find("label");
    // The run's label names it. Without a label it is named by the file's name, so several files
    // read into the same runs stay apart in the legend.
    run->name =
        label != run->details.end() && !label->second.empty() ? label->second : BaseName(path);
    // Runs are appended, not replaced, so callers can gather several files into one picture.
    runs->push_back(std::move(whole));
    return true;
}

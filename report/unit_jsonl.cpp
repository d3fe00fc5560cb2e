// SPDX-License-Identifier: GPL-3.0-or-later
// The run as JSON Lines (docs/test-reports.md): a "run" record, each step's record followed by
// the records of its measured points, an "end" record. Keys are English identifiers; values
// that were never measured are null, not zero.
#include "report/unit_jsonl.h"

#include "report/point_record.h"
#include "report/report_text.h"
#include "report/step_numbers.h"
#include "text/hex_text.h"
#include "tuner/chip_fields.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

Json Time(std::chrono::system_clock::time_point t)
{
    return TimeSet(t) ? Json(UtcIso(t)) : Json(nullptr);
}

Json TextOrNull(const std::string &text) { return text.empty() ? Json(nullptr) : Json(text); }

Json Band(int band)
{
    return band >= 0 && band < static_cast<int>(ChipFields().bands.size())
               ? Json(std::string(BandWord(band)))
               : Json(band);
}

// A serial or step name from a scanner may hold bytes that are not UTF-8: they are written
// as U+FFFD rather than the line being lost.
// The step's numbers as an object: a whole one as an integer, null where there is none.
Json Numbers(const std::vector<StepNumber> &numbers)
{
    Json out = Json::object();
    for (const StepNumber &n : numbers)
        out[n.key] = !n.value  ? Json(nullptr)
                     : n.whole ? Json(static_cast<long long>(*n.value))
                               : Json(*n.value);
    return out;
}

std::string Line(const Json &record)
{
    return record.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

} // namespace

std::string StepJsonLine(const StepResult &s, std::size_t index)
{
    return Line(Json{{"record", "step"},
                     {"index", index + 1},
                     {"name", s.name},
                     {"kind", s.kind},
                     {"verdict", VerdictId(s.verdict)},
                     {"measured", TextOrNull(s.measured)},
                     {"limit", TextOrNull(s.limit)},
                     {"value", s.value ? Json(*s.value) : Json(nullptr)},
                     {"limits", Numbers(StepLimitNumbers(s))},
                     {"measurements", Numbers(StepMeasuredNumbers(s))},
                     {"message", TextOrNull(s.message)},
                     {"adapter_error", TextOrNull(s.adapterError)},
                     {"start_time", Time(s.start)},
                     {"end_time", Time(s.end)},
                     {"points", s.points.size()}});
}

std::string UnitJsonLines(const UnitResult &r)
{
    std::string out;
    Json run{{"record", "run"}};
    if (!r.runId.empty())
        run["run_id"] = r.runId; // the station database's identity of this run
    run.update(Json{{"serial", r.serial},
                     {"operator", r.operatorName},
                     {"plan_name", r.planName},
                     {"plan_path", r.planPath},
                     {"plan_sha256", r.planSha256},
                     {"program", r.program},
                     {"connection", r.connection},
                     {"address", HexByte(r.ab)},
                     {"start_time", Time(r.start)}});
    out += Line(run);
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const StepResult &s = r.steps[i];
        out += StepJsonLine(s, i);
        for (const MeasuredPoint &p : s.points) {
            // What the chip never said stays unknown: no lock time without a lock, no ADC or
            // status byte without an answer.
            out += Line(Json{
                {PointKey::Record, PointKey::RecordPoint},
                {"step", s.name},
                {"step_index", i + 1},
                {PointKey::FrequencyKHz, p.frequencyKHz},
                {PointKey::OscillatorKHz, p.oscillatorKHz},
                {PointKey::Band, Band(p.band)},
                {PointKey::Answered, p.answered},
                {PointKey::Locked, p.answered && p.locked},
                {PointKey::LockTimeMs, p.answered && p.locked ? Json(p.lockTimeMs) : Json(nullptr)},
                {PointKey::LockResolutionMs,
                 p.answered && p.locked ? Json(p.lockResolutionMs) : Json(nullptr)},
                {PointKey::Adc, p.answered ? Json(p.adc) : Json(nullptr)},
                {"sb", p.answered ? Json(HexByte(p.sb)) : Json(nullptr)},
                {"reset", p.answered ? Json(p.resetSeen) : Json(nullptr)}});
        }
    }
    out += Line(Json{{"record", "end"},
                     {"end_time", Time(r.end)},
                     {"verdict", VerdictId(r.verdict)},
                     {"stop_reason", TextOrNull(r.stopReason)},
                     {"stopped", r.stopped},
                     {"chip_silent", r.chipSilent}});
    return out;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/run_document.h"

#include "report/report_text.h"
#include "report/step_numbers.h"
#include "text/hex_text.h"
#include "text/words.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <unistd.h>

namespace {

using Json = nlohmann::ordered_json;

// A time point for which TimeSet returns false is written as JSON null, not as a timestamp string.
Json Time(std::chrono::system_clock::time_point t)
{
    return TimeSet(t) ? Json(UtcIso(t)) : Json(nullptr);
}

// The unit a measured number's key ends in, as the statistics show it.
const char *UnitOf(const std::string &key)
{
    // ends tests the key's suffix. For example, "slowest_lock_ms" ends in "_ms" and gives "ms",
    // while "adc" matches no suffix and falls through to "code".
    auto ends = [&](const char *tail) {
        const std::size_t n = std::strlen(tail);
        return key.size() >= n && key.compare(key.size() - n, n, tail) == 0;
    };
    if (ends("_ms"))
        return "ms";
    if (ends("_khz"))
        return "kHz";
    if (ends("_points"))
        return "points";
    return "code"; // the ADC's reading
}

// Returns the first limit whose key equals `key`, compared as C strings, or nullopt when the step
// has no such limit; the document writes that as null.
std::optional<double> Limit(const std::vector<StepNumber> &limits, const char *key)
{
    for (const StepNumber &n : limits)
        if (std::strcmp(n.key, key) == 0)
            return n.value;
    return std::nullopt;
}

Json OrNull(const std::optional<double> &v) { return v ? Json(*v) : Json(nullptr); }

// Each number the step measured, with the limits that judge it.
Json Measurements(const StepResult &s)
{
    const std::vector<StepNumber> limits = StepLimitNumbers(s);
    Json out = Json::array();
    for (const StepNumber &m : StepMeasuredNumbers(s)) {
        // A number the step did not measure is left out of the array entirely, not written with a
        // null value.
        if (!m.value)
            continue;
        std::optional<double> low, high;
        const std::string key = m.key;
        // Only these keys get limits. Both lock-time keys are bounded above by lock_limit_ms, adc
        // is bounded between adc_min and adc_max, and unlocked_points is bounded above by
        // max_unlocked. Every other key has low and high null.
        if (key == "lock_time_ms" || key == "slowest_lock_ms") {
            high = Limit(limits, "lock_limit_ms");
        } else if (key == "adc") {
            low = Limit(limits, "adc_min");
            high = Limit(limits, "adc_max");
        } else if (key == "unlocked_points") {
            high = Limit(limits, "max_unlocked");
        }
        out.push_back(Json{{"name", key},
                           {"value", *m.value},
                           {"low", OrNull(low)},
                           {"high", OrNull(high)},
                           {"unit", UnitOf(key)}});
    }
    return out;
}

// The points as arrays, one a field: the shape the line database keeps them in.
Json Points(const std::vector<MeasuredPoint> &points)
{
    // These are ten parallel arrays with one element per point, all in the same order, so index i
    // in each array describes the same point; their keys match the step_points columns.
    Json f = Json::array(), o = Json::array(), band = Json::array(), answered = Json::array(),
         locked = Json::array(), lock = Json::array(), resolution = Json::array(),
         adc = Json::array(), sb = Json::array(), reset = Json::array();
    for (const MeasuredPoint &p : points) {
        f.push_back(p.frequencyKHz);
        o.push_back(p.oscillatorKHz);
        band.push_back(p.band);
        answered.push_back(p.answered);
        locked.push_back(p.locked);
        // The lock time is null where the point did not lock, and adc and status byte are null
        // where the chip did not answer, matching the NULLs that step_points allows in its arrays.
        lock.push_back(p.locked ? Json(p.lockTimeMs) : Json(nullptr));
        resolution.push_back(p.lockResolutionMs);
        adc.push_back(p.answered ? Json(p.adc) : Json(nullptr));
        sb.push_back(p.answered ? Json(p.sb) : Json(nullptr));
        reset.push_back(p.resetSeen);
    }
    return Json{{"frequency_khz", f},
                {"oscillator_khz", o},
                {"band", band},
                {"answered", answered},
                {"locked", locked},
                {"lock_time_ms", lock},
                {"lock_resolution_ms", resolution},
                {"adc", adc},
                {"status_byte", sb},
                {"reset_seen", reset}};
}

const char *StepUnit(const StepResult &s)
{
    if (!s.value)
        return nullptr;
    // A step with no value gets a null unit. A sweep's value is counted in points and every other
    // kind's value in milliseconds.
    return s.kind == "sweep" ? "points" : "ms";
}

} // namespace

std::string CheckStationName(const std::string &name)
{
    // The checks run in order (empty, then more than 64 bytes, then each byte), and the first one
    // that fails gives the message.
    if (name.empty())
        return Tr("a station's name, not an empty one");
    if (name.size() > 64)
        return Tr("a station's name of at most 64 characters");
    // Each char is compared with ASCII ranges, so any byte of a non-ASCII character, such as one
    // in UTF-8, fails the check.
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-'))
            return Tr("a station's name of Latin letters, digits, '.', '_' and '-'");
    return {};
}

std::string HostStationName()
{
    char name[256] = {};
    // Passing the size minus one leaves the zeroed last byte as a terminator even if gethostname
    // fills the rest. A host name that fails CheckStationName gives "station" instead of the host
    // name.
    if (gethostname(name, sizeof name - 1) != 0 || !CheckStationName(name).empty())
        return "station";
    return name;
}

bool IsRunPurpose(const std::string &text)
{
    // The text must be 1 to 32 characters, each a letter a to z or '-'. So "production" passes,
    // while "Production" and "end_of_line" do not.
    if (text.empty() || text.size() > 32)
        return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || c == '-'))
            return false;
    return true;
}

std::string RunDocument(const UnitResult &r, const RunContext &c)
{
    Json steps = Json::array();
    // Steps are numbered from 1 in the document (index i + 1), so the first step's index is 1.
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const StepResult &s = r.steps[i];
        const char *unit = StepUnit(s);
        steps.push_back(Json{{"index", i + 1},
                             {"name", s.name},
                             {"kind", s.kind},
                             {"verdict", VerdictId(s.verdict)},
                             {"value", OrNull(s.value)},
                             {"unit", unit ? Json(unit) : Json(nullptr)},
                             {"measured", s.measured},
                             {"limit", s.limit},
                             {"message", s.message},
                             {"adapter_error", s.adapterError},
                             {"start", Time(s.start)},
                             {"end", Time(s.end)},
                             {"measurements", Measurements(s)},
                             {"points", Points(s.points)}});
    }
    // ordered_json keeps keys in insertion order, so the same run always gives the same text. That
    // matters because CommitRun stores this text's SHA-256 as document_sha256. The attempt is null
    // for runs given no attempt, which CommitRun does for incomplete runs.
    const Json doc{{"run_id", c.runId},
                   {"station", c.station},
                   {"serial", r.serial},
                   {"operator", r.operatorName},
                   {"plan", r.planName},
                   {"plan_sha256", r.planSha256},
                   {"program", r.program},
                   {"connection", r.connection},
                   {"ab", HexByte(r.ab)},
                   {"purpose", c.purpose},
                   {"attempt", c.attempt ? Json(*c.attempt) : Json(nullptr)},
                   {"start", Time(r.start)},
                   {"end", Time(r.end)},
                   {"verdict", VerdictId(r.verdict)},
                   {"stop_reason", r.stopReason},
                   {"chip_silent", r.chipSilent},
                   {"steps", steps}};
    // Bytes that are not UTF-8 (a scanner's serial) become U+FFFD rather than the run being lost.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

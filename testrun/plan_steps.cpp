// SPDX-License-Identifier: GPL-3.0-or-later
#include "testrun/plan_steps.h"

#include "testrun/control_fields.h"
#include "testrun/plan_table.h"
#include "text/words.h"
#include "tuner/receiver.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;
using std::chrono::milliseconds;

// The keys each step type takes, name and type included; ReadStep's second key check refuses any
// other key in a step of that type and names the type in its message.
constexpr std::array AnswersKeys{"name"sv, "type"sv, "reset_flag"sv};
constexpr std::array TuneKeys{"name"sv, "type"sv, "frequency_khz"sv, "lock_ms"sv, "adc"sv};
constexpr std::array SweepKeys{"name"sv,     "type"sv,    "from_khz"sv,     "to_khz"sv,
                               "step_khz"sv, "lock_ms"sv, "max_unlocked"sv, "allow_unlocked"sv};
// The frame's fields, as `tuner-cli write` takes them without bytes.
constexpr std::array FieldKeys{"divider"sv,   "step_khz"sv, "charge_pump_ua"sv,
                               "test_bits"sv, "booster"sv,  "ports"sv};
// A write step takes either bytes or the frame's fields from FieldKeys, so both sets are listed
// here and ReadWrite refuses a step that mixes them.
constexpr std::array WriteKeys{"name"sv,     "type"sv,           "bytes"sv,     "divider"sv,
                               "step_khz"sv, "charge_pump_ua"sv, "test_bits"sv, "booster"sv,
                               "ports"sv,    "pause_ms"sv,       "prompt"sv};

// Every key some step type has: what is none of them is a slip of the pen, said as such
// before the step's name and type are asked for.
const std::vector<std::string_view> &AnyStepKeys()
{
    // Built once, on first use, from the four lists. Keys that several types share, such as name
    // and type, appear more than once; that does no harm, since the list only answers whether a
    // key is known to any type.
    static const std::vector<std::string_view> keys = [] {
        std::vector<std::string_view> all;
        for (const auto type : {std::span<const std::string_view>(AnswersKeys),
                                std::span<const std::string_view>(TuneKeys),
                                std::span<const std::string_view>(SweepKeys),
                                std::span<const std::string_view>(WriteKeys)})
            all.insert(all.end(), type.begin(), type.end());
        return all;
    }();
    return keys;
}

// The receiver tunes the oscillator in 50 kHz steps: a frequency off that grid would be
// tuned somewhere else than the plan says.
void OnGrid(const PlanTable &s, std::string_view key, std::int64_t fKHz, std::int32_t ifKHz)
{
    // Worked example: with if_khz = 38900, frequency_khz = 48250 gives an oscillator of 87150 kHz,
    // a multiple of 50, and passes; 48260 gives 87160, which is 10 kHz off the grid, and is
    // refused.
    const std::int64_t oscillator = fKHz + ifKHz;
    if (oscillator % ReceiverStepKHz != 0)
        s.Fail(s.PlaceOfKey(key),
               TrFormat(Tr("%s = %lld kHz is off the selector's grid: the oscillator, "
                           "%lld kHz with if_khz, is not a multiple of 50 kHz"),
                        std::string(key).c_str(), static_cast<long long>(fKHz),
                        static_cast<long long>(oscillator)));
}

std::int32_t Frequency(const PlanTable &s, std::string_view key, std::int32_t ifKHz)
{
    // The range is checked first, so the grid check and the narrowing cast only ever see
    // frequencies inside the receiver's range.
    const auto f = s.RequiredInteger(key, MinReceiverKHz, MaxReceiverKHz);
    OnGrid(s, key, f, ifKHz);
    return static_cast<std::int32_t>(f);
}

// The limit must leave room for the reads that time the lock (tuner/lock_wait.h): the first
// status read starts settle_ms after the write, the next one poll_ms after the end of the
// first, and the last one at the limit itself, which ends past it. A lock is timed by the end
// of its read, so a read that starts at or after the limit can never pass the step.
std::chrono::microseconds LockLimit(const PlanTable &s, const TestPlan &plan)
{
    // lock_ms is at least 1. settle and poll were read as whole milliseconds, so converting them
    // back to milliseconds loses nothing.
    const std::int64_t lock = s.RequiredInteger("lock_ms", 1, MaxLockMs);
    const auto ms = [](std::chrono::microseconds t) {
        return static_cast<long long>(std::chrono::duration_cast<milliseconds>(t).count());
    };
    const long long settle = ms(plan.settle), poll = ms(plan.poll);
    if (lock <= settle)
        s.Fail(s.PlaceOfKey("lock_ms"),
               TrFormat(Tr("lock_ms = %lld is not longer than [receiver] settle_ms = %lld: the "
                           "first status read comes settle_ms after the write, past the limit, "
                           "so no lock could ever pass"),
                        static_cast<long long>(lock), settle));
    // Example: settle_ms = 5 and poll_ms = 3 refuse lock_ms = 8 and accept 9. The check against
    // settle alone comes first, so a plan where even the first read is too late gets that message.
    if (lock <= settle + poll)
        s.Fail(s.PlaceOfKey("lock_ms"),
               TrFormat(Tr("lock_ms = %lld is not longer than [receiver] settle_ms + poll_ms = "
                           "%lld + %lld: the second status read comes poll_ms after the first, "
                           "past the limit, so only a lock already there at the first read "
                           "could pass"),
                        static_cast<long long>(lock), settle, poll));
    return milliseconds(lock);
}

AnswersStep ReadAnswers(const PlanTable &s, std::size_t number)
{
    AnswersStep a;
    // An absent or false reset_flag leaves only the check that the chip answers at the plan's
    // address.
    a.resetFlag = s.Bool("reset_flag").value_or(false);
    // The chip clears the flag when its status is read: only the run's first read shows it.
    if (a.resetFlag && number != 1)
        s.Fail(s.PlaceOfKey("reset_flag"),
               Tr("reset_flag is seen only by the run's first status read: it belongs to an "
                  "answers step that is the plan's first step"));
    return a;
}

TuneStep ReadTune(const PlanTable &s, const TestPlan &plan)
{
    TuneStep t;
    // The grid depends on the IF, so [receiver] must be read before any step, and ReadPlan does
    // read it first.
    t.frequencyKHz = Frequency(s, "frequency_khz", plan.receiver.ifKHz);
    t.lockLimit = LockLimit(s, plan);
    if (const toml::array *adc = s.Array("adc")) {
        if (adc->size() != 2)
            s.Fail(PlaceOf(*adc), Tr("adc must be [lowest, highest]: two ADC readings from 0 "
                                     "to 7, both included"));
        // Each reading is checked on its own node, so an error points at that element, not at the
        // whole array.
        const auto low = s.IntegerValue(*adc->get(0), "adc[0]", 0, 7);
        const auto high = s.IntegerValue(*adc->get(1), "adc[1]", 0, 7);
        if (low > high)
            s.Fail(PlaceOf(*adc),
                   TrFormat(Tr("adc = [%lld, %lld]: the lowest reading is above "
                               "the highest"),
                            static_cast<long long>(low), static_cast<long long>(high)));
        t.adcMin = static_cast<int>(low);
        t.adcMax = static_cast<int>(high);
    }
    return t;
}

SweepStep ReadSweep(const PlanTable &s, const TestPlan &plan)
{
    const std::int32_t ifKHz = plan.receiver.ifKHz;
    SweepStep w;
    w.fromKHz = Frequency(s, "from_khz", ifKHz);
    w.toKHz = Frequency(s, "to_khz", ifKHz);
    // from_khz equal to to_khz passes and makes a sweep of a single point.
    if (w.fromKHz > w.toKHz)
        s.Fail(s.PlaceOfKey("to_khz"),
               TrFormat(Tr("to_khz = %d is below from_khz = %d: a sweep goes up"), w.toKHz,
                        w.fromKHz));
    // The step is at least one receiver step and at most the receiver's whole span;
    // IsValidReceiverStep then decides, and a refusal says the step is not a whole number of 50
    // kHz steps.
    const auto step =
        s.RequiredInteger("step_khz", ReceiverStepKHz, MaxReceiverKHz - MinReceiverKHz);
    if (!IsValidReceiverStep(static_cast<std::int32_t>(step)))
        s.Fail(s.PlaceOfKey("step_khz"),
               TrFormat(Tr("step_khz = %lld is not a whole number of the selector's 50 kHz "
                           "steps"),
                        static_cast<long long>(step)));
    // Example for the check below: from 48250 to 48500 in steps of 150 leaves 250 % 150 = 100, so
    // to_khz is refused and the message names 48400 and 48550 kHz as the nearest points.
    w.stepKHz = static_cast<std::int32_t>(step);
    // Both ends are points of the sweep: the last step must land on to_khz.
    if ((w.toKHz - w.fromKHz) % w.stepKHz != 0)
        s.Fail(s.PlaceOfKey("to_khz"),
               TrFormat(Tr("to_khz = %d is not a point of the sweep from %d kHz in steps "
                           "of %d kHz: the nearest are %d and %d kHz"),
                        w.toKHz, w.fromKHz, w.stepKHz, w.toKHz - (w.toKHz - w.fromKHz) % w.stepKHz,
                        w.toKHz - (w.toKHz - w.fromKHz) % w.stepKHz + w.stepKHz));
    w.lockLimit = LockLimit(s, plan);
    // The count includes both ends, so 48250 to 48450 in 100 kHz steps is 3 points. max_unlocked
    // may be anything from 0 to all points; when it is left out it stays 0, and every point
    // outside an allowed range must lock.
    const std::int64_t points = (w.toKHz - w.fromKHz) / w.stepKHz + 1;
    if (const toml::node *n = s.Node("max_unlocked")) {
        const auto m = s.IntegerValue(*n, "max_unlocked", 0, points);
        w.maxUnlocked = static_cast<int>(m);
    }
    // Each range's ends are checked against the receiver's range before their cast, and the range
    // must lie inside the sweep. Nothing here compares the ranges with each other, so they may
    // overlap.
    if (const toml::array *ranges = s.Array("allow_unlocked")) {
        for (std::size_t i = 0; i < ranges->size(); ++i) {
            const toml::node &r = *ranges->get(i);
            const toml::array *pair = r.as_array();
            if (pair == nullptr || pair->size() != 2)
                s.Fail(PlaceOf(r), Tr("allow_unlocked must be a list of [from, to] ranges in "
                                      "kHz: [[470000, 480000]]"));
            // Names such as allow_unlocked[1][0] point messages at a single element; the indices
            // count from 0.
            const std::string name = "allow_unlocked[" + std::to_string(i) + "]";
            const auto from =
                s.IntegerValue(*pair->get(0), name + "[0]", MinReceiverKHz, MaxReceiverKHz);
            const auto to =
                s.IntegerValue(*pair->get(1), name + "[1]", MinReceiverKHz, MaxReceiverKHz);
            if (from > to)
                s.Fail(PlaceOf(r),
                       TrFormat(Tr("%s = [%lld, %lld] runs backwards: its start is above its "
                                   "end"),
                                name.c_str(), static_cast<long long>(from),
                                static_cast<long long>(to)));
            if (from < w.fromKHz || to > w.toKHz)
                s.Fail(PlaceOf(r),
                       TrFormat(Tr("%s = [%lld, %lld] is not inside the sweep, from %d to "
                                   "%d kHz"),
                                name.c_str(), static_cast<long long>(from),
                                static_cast<long long>(to), w.fromKHz, w.toKHz));
            w.allowedUnlocked.push_back(
                {static_cast<std::int32_t>(from), static_cast<std::int32_t>(to)});
        }
    }
    return w;
}

WriteStep ReadWrite(const PlanTable &s)
{
    WriteStep w;
    // With bytes given, any field key that is also present is refused at its own place, the first
    // one found in FieldKeys order.
    if (const toml::array *bytes = s.Array("bytes")) {
        for (const std::string_view field : FieldKeys)
            if (s.Has(field))
                s.Fail(s.PlaceOfKey(field),
                       TrFormat(Tr("%s and bytes exclude each other: a write step gives the "
                                   "frame's bytes or its fields"),
                                std::string(field).c_str()));
        if (bytes->size() != 4)
            s.Fail(PlaceOf(*bytes),
                   TrFormat(Tr("bytes must be the four bytes after the address byte (DB1, "
                               "DB2, CB, BSB), not %zu; the address is [chip] address"),
                            bytes->size()));
        for (std::size_t i = 0; i < bytes->size(); ++i)
            w.bytes.push_back(static_cast<std::uint8_t>(
                s.IntegerValue(*bytes->get(i), "bytes[" + std::to_string(i) + "]", 0, 255)));
    } else {
        // This check runs before RequiredInteger so that a step with neither bytes nor divider
        // gets a message naming both choices, placed at the step rather than at a key.
        if (!s.Has("divider"))
            s.Fail(s.place(), Tr("a write step needs either bytes or the frame's fields, "
                                 "divider first"));
        const auto divider = s.RequiredInteger("divider", 1, MaxDivider);
        MainPageFields f;
        // The reference step is set here because ReadControlFields leaves the reference step and
        // the ports as they are. ReadFlagList then sets the ports from the chip table's words, all
        // off when ports is absent.
        f.rsIndex = ReadReferenceStep(s);
        ReadControlFields(s, f);
        ReadFlagList(s, "ports", ChipFields().ports, f.ports);
        const DividerBytes d = MakeDividerBytes(static_cast<std::uint32_t>(divider));
        // The frame in the order it is sent after the address byte (DB1, DB2, CB, BSB), which is
        // also the order the bytes branch takes.
        w.bytes = {d.DB1, d.DB2, f.MakeCB().CB, f.MakeBSB()};
    }
    // Pause and prompt apply to both branches; a 0 pause and an empty prompt let the run go
    // straight on.
    w.pause = milliseconds(s.Integer("pause_ms", 0, MaxPauseMs).value_or(0));
    w.prompt = s.String("prompt").value_or("");
    return w;
}

} // namespace

PlanStep ReadStep(const toml::node &node, std::size_t number, const TestPlan &plan)
{
    // The caller passes each element of the step array. An element that is not a table has no name
    // to go by, so its error names it by its number.
    const toml::table *table = node.as_table();
    if (table == nullptr)
        Refuse(PlaceOf(node), TrFormat(Tr("step %zu must be a table, written [[step]]"), number));
    PlanTable s(*table, TrFormat(Tr("step %zu"), number));
    // Named by its name as soon as it has a good one, by its number until then.
    const auto named = [&](const std::string &name) {
        s.SetWhere(TrFormat(Tr("step \"%s\""), name.c_str()));
    };
    // The name goes into messages only if RequiredName will accept it (not blank, no control
    // character); until then, errors name the step by its number.
    if (const toml::node *name = table->get("name"); name != nullptr && name->is_string()) {
        const std::string &text = name->as_string()->get();
        if (text.find_first_not_of(" \t") != std::string::npos &&
            std::none_of(text.begin(), text.end(),
                         [](unsigned char c) { return c < 0x20 || c == 0x7F; }))
            named(text);
    }
    // Keys of any step type are checked first, so a misspelt key is reported as unknown before a
    // missing name or type, and before the step's type is known.
    s.CheckKeys(AnyStepKeys());
    PlanStep step;
    step.place = s.place();
    step.name = s.RequiredName("name");
    named(step.name);
    const std::string type = s.RequiredString("type");
    // Fail throws for a type that is none of the four, so the lambda returns a key list for every
    // type that gets past it.
    const auto keysOf = [&]() -> std::span<const std::string_view> {
        if (type == "answers")
            return AnswersKeys;
        if (type == "tune")
            return TuneKeys;
        if (type == "sweep")
            return SweepKeys;
        if (type == "write")
            return WriteKeys;
        s.Fail(s.PlaceOfKey("type"),
               TrFormat(Tr("type = \"%s\" is not a step type: answers, tune, sweep or write"),
                        type.c_str()));
    };
    // A key that only another type takes, such as adc in a sweep step, is refused with this step's
    // type in the message.
    s.CheckKeys(keysOf(), [&](std::string_view key) {
        return TrFormat(Tr("%s steps have no key \"%s\""), type.c_str(), std::string(key).c_str());
    });
    // Only the four known types get this far, so the final branch handles the write step.
    if (type == "answers")
        step.what = ReadAnswers(s, number);
    else if (type == "tune")
        step.what = ReadTune(s, plan);
    else if (type == "sweep")
        step.what = ReadSweep(s, plan);
    else
        step.what = ReadWrite(s);
    return step;
}

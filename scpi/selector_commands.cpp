// SPDX-License-Identifier: GPL-3.0-or-later
// The selector's command tree. Every byte comes from tuner/ (PlanTune, MakeCB, MakeBSB,
// MakeDividerBytes, the status fields), as on the panel's pages and in tuner-cli.
#include "scpi/selector_commands.h"

#include "scpi/core/number_text.h"
#include "scpi/status_bits.h"
#include "scpi/sweep.h"
#include "text/hex_text.h"
#include "tuner/chip_fields.h"
#include "tuner/lock_wait.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>

namespace {

using C = SelectorCall;
using namespace std::chrono_literals;

// The receiver page's edits: six digits for frequencies and limits, five for the IF.
constexpr long MaxKHz = MaxFrequencyEditKHz;
constexpr long MaxIfKHz = MaxIfEditKHz;
constexpr long MaxMs = MaxWaitMs;
// The chip's field table supplies the charge pump list, the reference steps and the band words
// used below.
const ChipFieldTable &Chip = ChipFields();
// Default-constructed settings: *RST's values, and the source of each DEF answer.
const SelectorSettings Defaults; // *RST's values, DEFault's

// The numeric settings (docs/scpi.md lists their MIN, MAX and DEF): frequencies in kHz,
// times in ms by default. FREQuency, DIVider and BYTes have no *RST value (it writes nothing).
const NumericLimits FrequencyLimits{0, MaxKHz, {}, KiloHertz};
// The limit lists run MIN, MAX, DEF, unit; an empty DEF means the setting has no default to
// answer.
const NumericLimits IfLimits{0, MaxIfKHz, double(Defaults.receiver.ifKHz), KiloHertz};
const NumericLimits LowLimits{0, MaxKHz, double(Defaults.receiver.lowMaxKHz), KiloHertz};
const NumericLimits MidLimits{0, MaxKHz, double(Defaults.receiver.midMaxKHz), KiloHertz};
// A divider starts at 1, not 0.
const NumericLimits DividerLimits{1, double(MaxDivider), {}, NoUnit};
const NumericLimits ByteLimits{0, 255, {}, NoUnit};
// MIN and MAX are the first and last write address bytes, and DEF is the default address. ADDRess
// also takes 7-bit addresses, checked in its handler.
const NumericLimits AddressLimits{double(MakeAB(0)), double(MakeAB(3)), double(Defaults.ab),
                                  NoUnit};

// Converts microseconds to fractional milliseconds: 1500 µs gives 1.5.
double Milliseconds(std::chrono::microseconds us) { return double(us.count()) / 1000; }
// Each lock time runs from 0 to MaxMs, with the given default answered in ms.
NumericLimits TimeLimits(std::chrono::microseconds def)
{
    return {0, MaxMs, Milliseconds(def), MilliSeconds};
}
// The ends of a list of choices, and the default among them.
template <typename T, typename F>
NumericLimits ChoiceLimits(std::span<const T> values, std::size_t def, F value, NumericUnit unit)
{
    // Finds the smallest and largest values by scanning, so the list need not be sorted. values[0]
    // is read first, so the list must not be empty.
    double min = value(values[0]), max = min;
    for (const T &v : values) {
        min = std::min(min, double(value(v)));
        max = std::max(max, double(value(v)));
    }
    return {min, max, double(value(values[def])), unit};
}
// The charge pump currents in µA; DEF is the entry at the default index.
NumericLimits ChargePumpLimits()
{
    return ChoiceLimits(
        Chip.chargePumpUA, std::size_t(Defaults.fields.cpIndex), [](int ua) { return double(ua); },
        MicroAmperes);
}
// The reference steps in kHz; DEF is the entry at the default index.
NumericLimits StepLimits()
{
    return ChoiceLimits(
        Chip.referenceSteps, std::size_t(Defaults.fields.rsIndex),
        [](const ReferenceStepChoice &c) { return c.kHz; }, KiloHertz);
}

// Booleans are answered as 1 or 0.
std::string Bool(bool b) { return b ? "1" : "0"; }

// A field's choices in an error's text: "a, b or c".
template <typename T> std::string Choices(std::span<const T> values, std::string (*word)(const T &))
{
    // A separator goes before every item but the first: {1,2,3} gives "1, 2 or 3", {1,2} gives "1
    // or 2", and {1} gives "1".
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : i + 1 == values.size() ? " or " : ", ") + word(values[i]);
    return out;
}
std::string Choices(std::span<const int> values)
{
    return Choices<int>(values, [](const int &v) { return std::to_string(v); });
}
std::string StepChoices()
{
    return Choices<ReferenceStepChoice>(
        Chip.referenceSteps, [](const ReferenceStepChoice &c) { return std::string(c.word); });
}

// Runs `set` with the one integer the command takes, within its limits.
template <typename F> void WithInteger(C &c, const NumericLimits &limits, F set)
{
    // The setter runs only when there is exactly one parameter and Integer yields a value within
    // the limits.
    if (const auto v = c.Count(1, 1) ? c.Integer(0, limits) : std::nullopt)
        set(*v);
}

template <typename F> void WithBoolean(C &c, F set)
{
    // The same as WithInteger, for the one boolean a command takes.
    if (const auto v = c.Count(1, 1) ? c.Boolean(0) : std::nullopt)
        set(*v);
}

template <typename F> void Answer(C &c, F value)
{
    // A plain query: it answers only when it has no parameters.
    if (c.Count(0, 0))
        c.Respond(value());
}

// A numeric setting's query: its value, or MIN, MAX, DEF.
template <typename F> void AnswerSetting(C &c, const NumericLimits &limits, F value)
{
    // With its one parameter, AnsweredLimit gets the first try at answering; the value itself is
    // answered only when it does not.
    if (c.Count(0, 1) && !c.AnsweredLimit(limits))
        c.Respond(value());
}

// The reference step of a control byte, in kHz.
double StepKHz(std::uint8_t cb)
{
    // Looks up the reference step chosen by the control byte's bits.
    return Chip.referenceSteps[static_cast<std::size_t>(ReferenceStepOfCB(Chip, cb))].kHz;
}

// The write address byte an address names: 0x60..0x63 or the byte itself.
std::optional<std::uint8_t> AddressByte(long v)
{
    // Accepts either the write address byte itself or its 7-bit address and returns the byte. By
    // the byte list below, 97 (0x61) and 194 (0xC2) both give 0xC2.
    for (int as = 0; as < 4; ++as)
        if (v == MakeAB(as) || v == ChipAddress7(MakeAB(as)))
            return MakeAB(as);
    return std::nullopt;
}

// The write address bytes the AS pin gives (MakeAB), as an error's detail lists them:
// "0xC0, 0xC2, 0xC4" and `last` before "0xC6".
std::string AddressBytes(const char *last)
{
    std::string out;
    for (int as = 0; as < 4; ++as)
        out += (as == 0 ? "" : as == 3 ? last : ", ") + HexByte(MakeAB(as));
    return out;
}

// The frame last written, when the chip holds it as far as the instrument knows.
std::optional<WrittenFrame> Written(C &c)
{
    if (!c.in.written()) {
        c.Fail(SettingsConflict, "nothing written since reset");
        return std::nullopt;
    }
    if (c.in.notInChip()) {
        c.Fail(SettingsConflict, *c.in.notInChip());
        return std::nullopt;
    }
    return c.in.written();
}

// Rebuilds the divider from the two divider bytes that were written.
std::int32_t WrittenDivider(const WrittenFrame &w)
{
    return static_cast<std::int32_t>(DividerOfBytes(w.db1, w.db2));
}

// Plans the frame from the receiver settings, starting the automatic band choice at the last band.
// The band is stored before the write, so it is kept even when the write is not acknowledged.
void Tune(C &c, long kHz)
{
    const TunePlan p = PlanTune(static_cast<std::int32_t>(kHz), c.in.Receiver(), c.in.band());
    c.in.SetBand(p.band);
    c.in.Write(c.in.settings().ab, p.frame.DB1, p.frame.DB2, p.frame.CB, p.frame.BSB);
}

void WaitForLock(C &c)
{
    // An optional parameter overrides the stored timeout for this query only.
    if (!c.Count(0, 1))
        return;
    const SelectorSettings &s = c.in.settings();
    std::chrono::microseconds timeout = s.timing.timeout;
    if (c.Has(0)) {
        const auto ms = c.Number(0, TimeLimits(timeout));
        if (!ms)
            return;
        // Milliseconds are rounded to whole microseconds: 2.5 ms becomes 2500 µs.
        timeout = std::chrono::microseconds(std::lround(*ms * 1000));
    }
    // From the frame written last (the query's start when none was): its time to lock.
    const auto start = std::chrono::steady_clock::now();
    // The lock time counts from the end of the last write, so time spent since the write is
    // included.
    const auto from = c.in.written() ? c.in.written()->at : start;
    LockResult r;
    {
        // The inner braces end `waiting` before the result is recorded below.
        const HeldCondition waiting(c.in.status().operation(), OperationBit::WaitingForLock);
        // The callback waits through the client link, so the client can cut the wait short; that
        // shows as r.interrupted.
        r = WaitForLock(
            c.in.bus(), s.ab, from, start + timeout, s.timing,
            [&](std::chrono::steady_clock::time_point t) { return c.link.WaitUntil(t); });
    }
    c.in.SawLockWait(r);
    if (r.interrupted)
        return; // nobody to answer
    // A missing answer is reported only when no bus fault was queued already, so one failure is
    // not queued twice.
    if (!c.in.TakeFaults() && !r.answered)
        c.in.NoAnswer("status read");
    // The answer is "1," followed by the time to lock, or "0,-1" when the chip did not lock.
    c.Respond(r.locked ? "1," + std::to_string(r.timeToLock.count()) : std::string("0,-1"));
}

// The lock waits' times: ms by default, kept to the microsecond.
template <typename Field> void Timing(C &c, Field field)
{
    // The value is given in ms and stored in µs, rounded: 0.0015 ms becomes lround(1.5), which is
    // 2 µs.
    if (const auto ms =
            c.Count(1, 1) ? c.Number(0, TimeLimits(Defaults.timing.*field)) : std::nullopt)
        c.in.settings().timing.*field = std::chrono::microseconds(std::lround(*ms * 1000));
}

template <typename Field> void TimingAnswer(C &c, Field field)
{
    // Answers in ms; DEF comes from the matching default field.
    AnswerSetting(c, TimeLimits(Defaults.timing.*field),
                  [&] { return DecimalText(Milliseconds(c.in.settings().timing.*field)); });
}

// The chip's status byte, each query a read (which clears its power-on flag).
void ChipStatusByte(C &c)
{
    // Each query is a bus read, which the chip answers by clearing its power-on flag.
    Answer(c, [&] { return std::to_string(c.in.Read().SB); });
}
void ChipStatusLock(C &c)
{
    Answer(c, [&] {
        const StatusRead r = c.in.Read();
        // A chip that did not answer reads as not locked.
        return Bool(r.acknowledged && StatusLocked(r.SB));
    });
}
void ChipStatusReset(C &c)
{
    Answer(c, [&] {
        const StatusRead r = c.in.Read();
        return Bool(r.acknowledged && StatusPowerOnReset(r.SB));
    });
}
void ChipStatusAdc(C &c)
{
    Answer(c, [&] {
        const StatusRead r = c.in.Read();
        // -1 stands for no answer, so it cannot be mistaken for an ADC value.
        return r.acknowledged ? std::to_string(StatusAdc(r.SB)) : std::string("-1");
    });
}

// Each row holds a header, its setter, then its query; a nullptr setter marks a query-only
// command.
const SelectorCommandRow Rows[] = {
    {"ADDRess",
     [](C &c) {
         // Read as a number, so that both the 7-bit and the 8-bit forms arrive here as the same
         // kind of value.
         const auto n = c.Count(1, 1) ? c.Numeric(0, AddressLimits) : std::nullopt;
         if (!n)
             return;
         // Not a range but two sets of numbers; a huge one is in neither.
         if (const auto ab = *n >= 0 && *n <= 255 ? AddressByte(std::lround(*n)) : std::nullopt)
             c.in.settings().ab = *ab;
         else
             c.Fail(DataOutOfRange, "address: " + HexByte(ChipAddress7(MakeAB(0))) + ".." +
                                        HexByte(ChipAddress7(MakeAB(3))) + " or " +
                                        AddressBytes(", "));
     },
     [](C &c) {
         // Answered as a decimal byte: 192 rather than 0xC0.
         AnswerSetting(c, AddressLimits, [&] { return std::to_string(c.in.settings().ab); });
     }},

    {"FREQuency", [](C &c) { WithInteger(c, FrequencyLimits, [&](long f) { Tune(c, f); }); },
     [](C &c) {
         // Computed from the frame written last, not from what was asked: the oscillator in MHz,
         // times 1000, minus the IF in kHz. For example, 100 MHz with an IF of 38900 kHz gives
         // 61100.
         if (!c.Count(0, 1) || c.AnsweredLimit(FrequencyLimits))
             return;
         if (const auto w = Written(c)) {
             const double osc = OscillatorMHz(static_cast<std::uint32_t>(WrittenDivider(*w)),
                                              StepKHz(w->cb) / 1000) *
                                1000;
             c.Respond(DecimalText(osc - c.in.settings().receiver.ifKHz));
         }
     }},
    {"DIVider",
     [](C &c) {
         // Writes the divider together with the control and band-switch bytes built from the
         // fields. No receiver plan is made, so the stored band stays as it is.
         WithInteger(c, DividerLimits, [&](long n) {
             const SelectorSettings &s = c.in.settings();
             const DividerBytes d = MakeDividerBytes(static_cast<std::uint32_t>(n));
             c.in.Write(s.ab, d.DB1, d.DB2, c.in.ControlByte(), s.fields.MakeBSB());
         });
     },
     [](C &c) {
         if (!c.Count(0, 1) || c.AnsweredLimit(DividerLimits))
             return;
         if (const auto w = Written(c))
             c.Respond(std::to_string(WrittenDivider(*w)));
     }},
    {"BYTes",
     [](C &c) {
         // Takes exactly five bytes, in the order AB, DB1, DB2, CB, BSB, each from 0 to 255.
         if (!c.Count(5, 5))
             return;
         std::array<std::uint8_t, 5> b{};
         for (std::size_t i = 0; i < b.size(); ++i) {
             const auto v = c.Integer(i, ByteLimits);
             if (!v)
                 return;
             b[i] = static_cast<std::uint8_t>(*v);
         }
         const auto ab = AddressByte(b[0]);
         // Only a write address byte itself is taken here: 0x60 maps to 0xC0, which differs from
         // 0x60, so it is refused.
         if (!ab || *ab != b[0]) {
             c.Fail(DataOutOfRange, "address byte: " + AddressBytes(" or "));
             return;
         }
         // The address becomes the setting, so later status reads and writes go to it.
         c.in.settings().ab = b[0];
         c.in.Write(b[0], b[1], b[2], b[3], b[4]);
     },
     [](C &c) {
         if (!c.Count(0, 0))
             return;
         // Answers the five bytes as decimals, in the order they were written.
         if (const auto w = Written(c))
             c.Respond(std::to_string(w->ab) + "," + std::to_string(w->db1) + "," +
                       std::to_string(w->db2) + "," + std::to_string(w->cb) + "," +
                       std::to_string(w->bsb));
     }},

    // The chip's status byte. Its queries were once STATus[...]?, before SCPI's STATus
    // subsystem took that root; those that do not collide with it stay, as aliases.
    {"CHIP:STATus[:BYTE]", nullptr, ChipStatusByte},
    {"CHIP:STATus:LOCK", nullptr, ChipStatusLock},
    {"CHIP:STATus:RESet", nullptr, ChipStatusReset},
    {"CHIP:STATus:ADC", nullptr, ChipStatusAdc},
    {"STATus[:BYTE]", nullptr, ChipStatusByte},
    {"STATus:LOCK", nullptr, ChipStatusLock},
    {"STATus:RESet", nullptr, ChipStatusReset},
    {"STATus:ADC", nullptr, ChipStatusAdc},

    {"LOCK:WAIT", nullptr, WaitForLock},
    {"LOCK:SETTle", [](C &c) { Timing(c, &LockTiming::settle); },
     [](C &c) { TimingAnswer(c, &LockTiming::settle); }},
    {"LOCK:POLL", [](C &c) { Timing(c, &LockTiming::poll); },
     [](C &c) { TimingAnswer(c, &LockTiming::poll); }},
    {"LOCK:TIMEout", [](C &c) { Timing(c, &LockTiming::timeout); },
     [](C &c) { TimingAnswer(c, &LockTiming::timeout); }},

    {"SWEep", nullptr, RunSweep},
    {"FORMat[:DATA]",
     [](C &c) {
         // Choice 0 is ASCii and 1 is INTeger; only INTeger turns the block format on.
         if (const auto v = c.Count(1, 1) ? c.Choice(0, {"ASCii", "INTeger"}) : std::nullopt)
             c.in.settings().blockFormat = *v == 1;
     },
     [](C &c) {
         Answer(c, [&] { return std::string(c.in.settings().blockFormat ? "INT" : "ASC"); });
     }},

    {"RECeiver:IF",
     [](C &c) {
         WithInteger(c, IfLimits, [&](long v) {
             c.in.settings().receiver.ifKHz = static_cast<std::int32_t>(v);
         });
     },
     [](C &c) {
         AnswerSetting(c, IfLimits, [&] { return std::to_string(c.in.settings().receiver.ifKHz); });
     }},
    {"RECeiver:LIMit:LOW",
     [](C &c) {
         WithInteger(c, LowLimits, [&](long v) {
             c.in.settings().receiver.lowMaxKHz = static_cast<std::int32_t>(v);
         });
     },
     [](C &c) {
         AnswerSetting(c, LowLimits,
                       [&] { return std::to_string(c.in.settings().receiver.lowMaxKHz); });
     }},
    {"RECeiver:LIMit:MID",
     [](C &c) {
         WithInteger(c, MidLimits, [&](long v) {
             c.in.settings().receiver.midMaxKHz = static_cast<std::int32_t>(v);
         });
     },
     [](C &c) {
         AnswerSetting(c, MidLimits,
                       [&] { return std::to_string(c.in.settings().receiver.midMaxKHz); });
     }},
    {"RECeiver:BAND",
     [](C &c) {
         const auto &b = Chip.bands;
         // Choice 0 is AUTO; choices 1 to 3 become BandLow plus 0 to 2, so the second band word
         // gives BandLow + 1.
         const auto v = c.Count(1, 1) ? c.Choice(0, {"AUTO", b[0], b[1], b[2]}) : std::nullopt;
         if (!v)
             return;
         auto &forced = c.in.settings().receiver.forcedBand;
         // AUTO drops the forced band, so PlanTune chooses again.
         if (*v == 0)
             forced.reset();
         else
             forced = *v - 1 + BandLow;
     },
     [](C &c) {
         Answer(c, [&] {
             const auto &forced = c.in.settings().receiver.forcedBand;
             return std::string(forced ? BandWord(*forced) : "AUTO");
         });
     }},
    {"RECeiver:BAND:ACTual", nullptr,
     [](C &c) { Answer(c, [&] { return std::string(BandWord(c.in.band())); }); }},

    {"CONTrol[:BYTE]", nullptr,
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.ControlByte()); }); }},
    {"CONTrol:CPUMp",
     [](C &c) {
         // A list: checked against it, not a range.
         const auto ua = c.Count(1, 1) ? c.Numeric(0, ChargePumpLimits()) : std::nullopt;
         if (!ua)
             return;
         // The value is bounded to 0..1000 before lround, then must match a list entry exactly. A
         // value outside the list fails with the list itself as the detail.
         if (const auto cp =
                 *ua >= 0 && *ua <= 1000 ? ChargePumpIndex(Chip, std::lround(*ua)) : std::nullopt)
             c.in.settings().fields.cpIndex = *cp;
         else
             c.Fail(DataOutOfRange, "charge pump: " + Choices(Chip.chargePumpUA) + " uA");
     },
     [](C &c) {
         AnswerSetting(c, ChargePumpLimits(), [&] {
             const auto cp = static_cast<std::size_t>(c.in.settings().fields.cpIndex);
             return std::to_string(Chip.chargePumpUA[cp]);
         });
     }},
    {"CONTrol:TEST#[:STATe]",
     [](C &c) {
         // The suffix picks t0, t1 or t2.
         if (const auto n = c.Suffix(1, 0, 2))
             WithBoolean(c, [&](bool on) {
                 MainPageFields &s = c.in.settings().fields;
                 (*n == 0 ? s.t0 : *n == 1 ? s.t1 : s.t2) = on;
             });
     },
     [](C &c) {
         if (const auto n = c.Suffix(1, 0, 2))
             Answer(c, [&] {
                 const MainPageFields &s = c.in.settings().fields;
                 return Bool(*n == 0 ? s.t0 : *n == 1 ? s.t1 : s.t2);
             });
     }},
    {"CONTrol:BOOSter[:STATe]",
     [](C &c) { WithBoolean(c, [&](bool on) { c.in.settings().fields.booster = on; }); },
     [](C &c) { Answer(c, [&] { return Bool(c.in.settings().fields.booster); }); }},
    {"CONTrol:STEP",
     [](C &c) {
         const auto v = c.Count(1, 1) ? c.Numeric(0, StepLimits()) : std::nullopt;
         if (!v)
             return;
         // A step not found in the table fails with the list of steps in kHz.
         if (const auto rs = ReferenceStepIndex(Chip, *v))
             c.in.settings().fields.rsIndex = *rs;
         else
             c.Fail(DataOutOfRange, "reference step: " + StepChoices() + " kHz");
     },
     [](C &c) {
         AnswerSetting(c, StepLimits(), [&] {
             const auto rs = static_cast<std::size_t>(c.in.settings().fields.rsIndex);
             return DecimalText(Chip.referenceSteps[rs].kHz);
         });
     }},
    {"PORT#[:STATe]",
     [](C &c) {
         // The suffix indexes ports[0] to ports[4].
         if (const auto n = c.Suffix(0, 0, 4))
             WithBoolean(c, [&](bool on) { c.in.settings().fields.ports[*n] = on; });
     },
     [](C &c) {
         if (const auto n = c.Suffix(0, 0, 4))
             Answer(c, [&] { return Bool(c.in.settings().fields.ports[*n]); });
     }},

    {"SYSTem:CONNection", nullptr,
     [](C &c) {
         // Answers kind, device and open state, for example "i2c","7",1.
         Answer(c, [&] {
             const InstrumentIdentity &id = c.in.identity();
             return QuotedText(id.kind) + "," + QuotedText(id.device) + "," +
                    Bool(c.in.DeviceOpen());
         });
     }},
};

} // namespace

// The selector tree's rows, in the order listed above.
std::span<const SelectorCommandRow> SelectorCommandRows() { return Rows; }

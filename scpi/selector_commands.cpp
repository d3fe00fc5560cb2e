// SPDX-License-Identifier: GPL-3.0-or-later
// The selector's command tree. Every byte comes from tuner/ (PlanTune, MakeCB, MakeBSB,
// MakeDividerBytes, the status fields), as on the panel's pages and in tuner-cli.
#include "scpi/selector_commands.h"

#include "scpi/core/number_text.h"
#include "scpi/sweep.h"

#include <array>
#include <string>

namespace {

using C = SelectorCall;
using namespace std::chrono_literals;

const char *const BandWords[] = {"LOW", "MID", "HIGH"};

// The receiver page's edits: six digits for frequencies and limits, five for the IF.
constexpr long MaxKHz = 999999;
constexpr long MaxIfKHz = 99999;
constexpr long MaxMs = 60000;

std::string Bool(bool b) { return b ? "1" : "0"; }

// Runs `set` with the one integer the command takes, in [min, max].
template <typename F> void WithInteger(C &c, long min, long max, F set)
{
    if (const auto v = c.Count(1, 1) ? c.Integer(0, min, max) : std::nullopt)
        set(*v);
}

template <typename F> void WithBoolean(C &c, F set)
{
    if (const auto v = c.Count(1, 1) ? c.Boolean(0) : std::nullopt)
        set(*v);
}

template <typename F> void Answer(C &c, F value)
{
    if (c.Count(0, 0))
        c.Respond(value());
}

// The reference step of a control byte, in kHz, read back through MakeCB: the choice whose
// reference bits it carries; none (the 50 kHz of an unlisted pattern) otherwise.
double StepKHz(std::uint8_t cb)
{
    const std::uint8_t bits = MakeCB(0, false, false, false, 0, false).CB ^
                              MakeCB(0, false, false, false, -1, false).CB;
    for (int rs = 0; rs < 3; ++rs) {
        const ControlByte made = MakeCB(0, false, false, false, rs, false);
        if ((made.CB & bits) == (cb & bits))
            return made.ControlStep * 1000;
    }
    return MakeCB(0, false, false, false, -1, false).ControlStep * 1000;
}

// The write address byte an address names: 0x60..0x63 or the byte itself.
std::optional<std::uint8_t> AddressByte(long v)
{
    for (int as = 0; as < 4; ++as)
        if (v == MakeAB(as) || v == ChipAddress7(MakeAB(as)))
            return MakeAB(as);
    return std::nullopt;
}

std::optional<WrittenFrame> Written(C &c)
{
    if (!c.in.written())
        c.Fail(SettingsConflict, "nothing written since reset");
    return c.in.written();
}

std::int32_t WrittenDivider(const WrittenFrame &w)
{
    return ((w.db1 & 0x7F) << 8) | w.db2; // the inverse of MakeDividerBytes
}

void Tune(C &c, long kHz)
{
    const TunePlan p = PlanTune(static_cast<std::int32_t>(kHz), c.in.Receiver(), c.in.band());
    c.in.SetBand(p.band);
    c.in.Write(c.in.settings().ab, p.frame.DB1, p.frame.DB2, p.frame.CB, p.frame.BSB);
}

void WaitForLock(C &c)
{
    if (!c.Count(0, 1))
        return;
    const SelectorSettings &s = c.in.settings();
    std::chrono::microseconds timeout = s.timing.timeout;
    if (c.Has(0)) {
        const auto ms = c.Integer(0, 0, MaxMs);
        if (!ms)
            return;
        timeout = std::chrono::milliseconds(*ms);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    const Clock::time_point from = c.in.written() ? c.in.written()->at : start;
    const Clock::time_point giveUp = start + timeout;
    Clock::time_point next = std::max(start, from + s.timing.settle);
    for (;;) {
        if (!c.link.WaitUntil(next))
            return; // nobody to answer
        const StatusRead r = c.in.Read();
        const Clock::time_point readAt = Clock::now();
        if (r.acknowledged && StatusLocked(r.SB)) {
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(readAt - from);
            c.Respond("1," + std::to_string(us.count()));
            return;
        }
        if (!r.acknowledged || readAt >= giveUp) {
            c.Respond("0,-1");
            return;
        }
        next = std::min(readAt + s.timing.poll, giveUp);
    }
}

template <typename Field> void Timing(C &c, Field field, long min)
{
    WithInteger(c, min, MaxMs, [&](long v) {
        c.in.settings().timing.*field = std::chrono::milliseconds(v);
    });
}

template <typename Field> std::string TimingText(C &c, Field field)
{
    const auto d = c.in.settings().timing.*field;
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

const SelectorCommandRow Rows[] = {
    {"ADDRess",
     [](C &c) {
         WithInteger(c, 0, 255, [&](long v) {
             if (const auto ab = AddressByte(v))
                 c.in.settings().ab = *ab;
             else
                 c.Fail(DataOutOfRange, "address: 0x60..0x63 or 0xC0, 0xC2, 0xC4, 0xC6");
         });
     },
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.settings().ab); }); }},

    {"FREQuency", [](C &c) { WithInteger(c, 0, MaxKHz, [&](long f) { Tune(c, f); }); },
     [](C &c) {
         if (!c.Count(0, 0))
             return;
         if (const auto w = Written(c)) {
             const double osc = OscillatorMHz(static_cast<std::uint32_t>(WrittenDivider(*w)),
                                              StepKHz(w->cb) / 1000) * 1000;
             c.Respond(DecimalText(osc - c.in.settings().receiver.ifKHz));
         }
     }},
    {"DIVider",
     [](C &c) {
         WithInteger(c, 1, static_cast<long>(MaxDivider), [&](long n) {
             const SelectorSettings &s = c.in.settings();
             const DividerBytes d = MakeDividerBytes(static_cast<std::uint32_t>(n));
             c.in.Write(s.ab, d.DB1, d.DB2, c.in.ControlByte(),
                        MakeBSB(s.ports[0], s.ports[1], s.ports[2], s.ports[3], s.ports[4]));
         });
     },
     [](C &c) {
         if (!c.Count(0, 0))
             return;
         if (const auto w = Written(c))
             c.Respond(std::to_string(WrittenDivider(*w)));
     }},
    {"BYTes",
     [](C &c) {
         if (!c.Count(5, 5))
             return;
         std::array<std::uint8_t, 5> b{};
         for (std::size_t i = 0; i < b.size(); ++i) {
             const auto v = c.Integer(i, 0, 255);
             if (!v)
                 return;
             b[i] = static_cast<std::uint8_t>(*v);
         }
         const auto ab = AddressByte(b[0]);
         if (!ab || *ab != b[0]) {
             c.Fail(DataOutOfRange, "address byte: 0xC0, 0xC2, 0xC4 or 0xC6");
             return;
         }
         c.in.settings().ab = b[0];
         c.in.Write(b[0], b[1], b[2], b[3], b[4]);
     },
     [](C &c) {
         if (!c.Count(0, 0))
             return;
         if (const auto w = Written(c))
             c.Respond(std::to_string(w->ab) + "," + std::to_string(w->db1) + "," +
                       std::to_string(w->db2) + "," + std::to_string(w->cb) + "," +
                       std::to_string(w->bsb));
     }},

    // Each status query reads the chip once (which clears its power-on reset flag).
    {"STATus[:BYTE]", nullptr,
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.Read().SB); }); }},
    {"STATus:LOCK", nullptr,
     [](C &c) {
         Answer(c, [&] {
             const StatusRead r = c.in.Read();
             return Bool(r.acknowledged && StatusLocked(r.SB));
         });
     }},
    {"STATus:RESet", nullptr,
     [](C &c) {
         Answer(c, [&] {
             const StatusRead r = c.in.Read();
             return Bool(r.acknowledged && StatusPowerOnReset(r.SB));
         });
     }},
    {"STATus:ADC", nullptr,
     [](C &c) {
         Answer(c, [&] {
             const StatusRead r = c.in.Read();
             return r.acknowledged ? std::to_string(StatusAdc(r.SB)) : std::string("-1");
         });
     }},

    {"LOCK:WAIT", nullptr, WaitForLock},
    {"LOCK:SETTle", [](C &c) { Timing(c, &LockTiming::settle, 0); },
     [](C &c) { Answer(c, [&] { return TimingText(c, &LockTiming::settle); }); }},
    {"LOCK:POLL", [](C &c) { Timing(c, &LockTiming::poll, 0); },
     [](C &c) { Answer(c, [&] { return TimingText(c, &LockTiming::poll); }); }},
    {"LOCK:TIMEout", [](C &c) { Timing(c, &LockTiming::timeout, 0); },
     [](C &c) { Answer(c, [&] { return TimingText(c, &LockTiming::timeout); }); }},

    {"SWEep", nullptr, RunSweep},
    {"FORMat[:DATA]",
     [](C &c) {
         if (const auto v = c.Count(1, 1) ? c.Choice(0, {"ASCii", "INTeger"}) : std::nullopt)
             c.in.settings().blockFormat = *v == 1;
     },
     [](C &c) { Answer(c, [&] { return std::string(c.in.settings().blockFormat ? "INT" : "ASC"); }); }},

    {"RECeiver:IF",
     [](C &c) {
         WithInteger(c, 0, MaxIfKHz,
                     [&](long v) { c.in.settings().receiver.ifKHz = static_cast<std::int32_t>(v); });
     },
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.settings().receiver.ifKHz); }); }},
    {"RECeiver:LIMit:LOW",
     [](C &c) {
         WithInteger(c, 0, MaxKHz, [&](long v) {
             c.in.settings().receiver.lowMaxKHz = static_cast<std::int32_t>(v);
         });
     },
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.settings().receiver.lowMaxKHz); }); }},
    {"RECeiver:LIMit:MID",
     [](C &c) {
         WithInteger(c, 0, MaxKHz, [&](long v) {
             c.in.settings().receiver.midMaxKHz = static_cast<std::int32_t>(v);
         });
     },
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.settings().receiver.midMaxKHz); }); }},
    {"RECeiver:BAND",
     [](C &c) {
         const auto v = c.Count(1, 1) ? c.Choice(0, {"AUTO", "LOW", "MID", "HIGH"}) : std::nullopt;
         if (!v)
             return;
         auto &forced = c.in.settings().receiver.forcedBand;
         if (*v == 0)
             forced.reset();
         else
             forced = *v - 1 + BandLow;
     },
     [](C &c) {
         Answer(c, [&] {
             const auto &forced = c.in.settings().receiver.forcedBand;
             return std::string(forced ? BandWords[*forced] : "AUTO");
         });
     }},
    {"RECeiver:BAND:ACTual", nullptr,
     [](C &c) { Answer(c, [&] { return std::string(BandWords[c.in.band()]); }); }},

    {"CONTrol[:BYTE]", nullptr,
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.ControlByte()); }); }},
    {"CONTrol:CPUMp",
     [](C &c) {
         WithInteger(c, 0, 1000, [&](long ua) {
             if (ua == 20 || ua == 100)
                 c.in.settings().cpIndex = ua == 100 ? 1 : 0;
             else
                 c.Fail(DataOutOfRange, "charge pump: 20 or 100 uA");
         });
     },
     [](C &c) { Answer(c, [&] { return std::string(c.in.settings().cpIndex ? "100" : "20"); }); }},
    {"CONTrol:TEST#[:STATe]",
     [](C &c) {
         if (const auto n = c.Suffix(1, 0, 2))
             WithBoolean(c, [&](bool on) {
                 SelectorSettings &s = c.in.settings();
                 (*n == 0 ? s.t0 : *n == 1 ? s.t1 : s.t2) = on;
             });
     },
     [](C &c) {
         if (const auto n = c.Suffix(1, 0, 2))
             Answer(c, [&] {
                 const SelectorSettings &s = c.in.settings();
                 return Bool(*n == 0 ? s.t0 : *n == 1 ? s.t1 : s.t2);
             });
     }},
    {"CONTrol:BOOSter[:STATe]",
     [](C &c) { WithBoolean(c, [&](bool on) { c.in.settings().booster = on; }); },
     [](C &c) { Answer(c, [&] { return Bool(c.in.settings().booster); }); }},
    {"CONTrol:STEP",
     [](C &c) {
         const auto v = c.Count(1, 1) ? c.Number(0, 0, MaxKHz) : std::nullopt;
         if (!v)
             return;
         for (int rs = 0; rs < 3; ++rs)
             if (MakeCB(0, false, false, false, rs, false).ControlStep * 1000 == *v) {
                 c.in.settings().rsIndex = rs;
                 return;
             }
         c.Fail(DataOutOfRange, "reference step: 62.5, 50 or 31.25 kHz");
     },
     [](C &c) {
         Answer(c, [&] {
             const SelectorSettings &s = c.in.settings();
             return DecimalText(MakeCB(0, false, false, false, s.rsIndex, false).ControlStep * 1000);
         });
     }},
    {"PORT#[:STATe]",
     [](C &c) {
         if (const auto n = c.Suffix(0, 0, 4))
             WithBoolean(c, [&](bool on) { c.in.settings().ports[*n] = on; });
     },
     [](C &c) {
         if (const auto n = c.Suffix(0, 0, 4))
             Answer(c, [&] { return Bool(c.in.settings().ports[*n]); });
     }},

    {"SYSTem:ERRor[:NEXT]", nullptr,
     [](C &c) { Answer(c, [&] { return ScpiErrorResponse(c.in.status().Next()); }); }},
    {"SYSTem:ERRor:COUNt", nullptr,
     [](C &c) { Answer(c, [&] { return std::to_string(c.in.status().Count()); }); }},
    {"SYSTem:VERSion", nullptr, [](C &c) { Answer(c, [] { return std::string("1999.0"); }); }},
    {"SYSTem:CONNection", nullptr,
     [](C &c) {
         Answer(c, [&] {
             const InstrumentIdentity &id = c.in.identity();
             return QuotedText(id.kind) + "," + QuotedText(id.device) + "," +
                    Bool(c.in.DeviceOpen());
         });
     }},
};

} // namespace

std::span<const SelectorCommandRow> SelectorCommandRows() { return Rows; }

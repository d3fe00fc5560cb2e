// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include "bus/bus_master.h"
#include "bus/i2c_bus_list.h"
#include "bus/i2c_system.h"
#include "bus/parport_list.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/sweep_plot.h"
#include "cli/sweep_summary.h"
#include "cli/tuning.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/rule_texts.h"
#include "tuner/transactions.h"
#include "tuner/tune.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

const char *const BandNames[] = {"LOW", "MID", "HIGH"};

void Message(const std::string &text) { std::fprintf(stderr, "%s\n", text.c_str()); }

// One of the panel's texts on one line of standard error: no leading blanks, no line breaks.
std::string OneLine(std::string_view text)
{
    // If the text is all blanks, find_first_not_of gives npos and min clamps it to size(), so the
    // result is empty rather than substr throwing; "  a\nb" becomes "a b".
    std::string line(text.substr(std::min(text.find_first_not_of(' '), text.size())));
    std::replace(line.begin(), line.end(), '\n', ' ');
    return line;
}

// ChipAddress7 turns the address byte into the 7-bit bus address that the address column shows.
Value Address7(std::uint8_t ab) { return Value::Hex(ChipAddress7(ab)); }

std::uint8_t MainPageCB(const CliOptions &o)
{
    // Only the CB byte of the main page's control settings is kept; ReceiverSettings carries it to
    // every tuned point.
    return MakeCB(o.cpIndex, o.t2, o.t1, o.t0, o.rsIndex, o.booster).CB;
}

ReceiverSettings Receiver(const CliOptions &o)
{
    ReceiverSettings s;
    s.ifKHz = o.ifKHz;
    s.lowMaxKHz = o.lowMaxKHz;
    s.midMaxKHz = o.midMaxKHz;
    s.forcedBand = o.band;
    s.cb = MainPageCB(o);
    return s;
}

// The order is settle, poll, timeout, as LockTiming's fields take them.
LockTiming Timing(const CliOptions &o) { return {o.settle, o.poll, o.timeout}; }

// Columns of a tuned point, shared by tune and sweep.
std::vector<RecordWriter::Column> PointColumns()
{
    // The widths are column widths for RecordWriter. The order must match PointValues value for
    // value, since both tune and sweep write rows from the pair.
    return {{"time", 24},
            {"frequency_khz", 6},
            {"oscillator_khz", 7},
            {"divider", 5},
            {"ab", 4},
            {"db1", 4},
            {"db2", 4},
            {"cb", 4},
            {"bsb", 4},
            {"band", 4},
            {"answered", 1},
            {"locked", 1},
            {"lock_time_ms", 6},
            {"adc", 1},
            {"power_on_reset", 1}};
}

std::vector<Value> PointValues(const std::string &time, std::uint8_t ab, const TunePlan &p,
                               const LockResult &r)
{
    // ADC and power-on reset come from the status byte, so they are only meaningful when the chip
    // answered and at least one status read happened; otherwise they are written as null instead
    // of decoding a byte that was never read.
    const bool known = r.answered && r.reads > 0;
    return {Value::Text(time),
            Value::Int(p.frequencyKHz),
            Value::Int(p.oscillatorKHz),
            Value::Int(p.divider),
            Value::Hex(ab),
            Value::Hex(p.frame.DB1),
            Value::Hex(p.frame.DB2),
            Value::Hex(p.frame.CB),
            Value::Hex(p.frame.BSB),
            Value::Text(BandNames[p.band]),
            Value::Bool(r.answered),
            Value::Bool(r.locked),
            r.locked ? Value::Real(r.timeToLock.count() / 1000.0, 1) : Value::Null(),
            known ? Value::Int(StatusAdc(r.sb)) : Value::Null(),
            known ? Value::Bool(StatusPowerOnReset(r.sb)) : Value::Null()};
}

// A frequency on the command line: what the receiver page's six-digit edit holds.
std::optional<std::int32_t> Frequency(const std::string &text, std::int32_t min)
{
    const auto v = TryStrToInt(text);
    // The lower bound is the caller's choice; the upper bound 999999 is the largest value six
    // digits can hold. Non-numbers and out-of-range values both give nullopt.
    if (!v || *v < min || *v > 999999)
        return std::nullopt;
    return v;
}

} // namespace

// Drains every queued fault, one message each, so later calls see only new faults. The optional
// text is appended to each message. The result says whether any fault was reported, and callers
// map that to ExitUsageOrDevice.
bool ReportFault(BusMaster &bus, const std::string &next)
{
    bool any = false;
    while (auto fault = bus.TakeFault()) {
        Message("tuner-cli: " + *fault + (next.empty() ? "" : " " + next));
        any = true;
    }
    return any;
}

int RunDetect(CommandContext &c)
{
    RecordWriter out(stdout, c.format, {{"address", 4}, {"ab", 4}, {"as_pin", 31}, {"status", 8}});
    int found = 0;
    // Tries each of the four address-pin choices; AsPinTexts is indexed by the same index, so it
    // must hold at least four entries.
    for (int index = 0; index < 4; ++index) {
        const std::uint8_t ab = MakeAB(index);
        const StatusRead r = ReadStatus(c.bus, ab); // a real status read, not a bare probe
        if (!r.acknowledged)
            continue;
        ++found;
        out.Write({Address7(ab), Value::Hex(ab),
                   Value::Text(std::string(AsPinTexts[static_cast<std::size_t>(index)])),
                   Value::Text(ByteToBinaryText(r.SB))});
    }
    // A bus fault outranks the count: even if chips answered, the exit code reports the fault.
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (found == 0) {
        Message("tuner-cli: ни по одному из адресов 0x60–0x63 (0xC0–0xC6) микросхема не ответила");
        return ExitNoAcknowledge;
    }
    return ExitOk;
}

int RunStatus(CommandContext &c)
{
    RecordWriter out(stdout, c.format,
                     {{"time", 24},
                      {"address", 4},
                      {"answered", 1},
                      {"status", 8},
                      {"power_on_reset", 1},
                      {"locked", 1},
                      {"adc", 1}});
    auto write = [&](const StatusRead &r) {
        out.Write({Value::Text(UtcTimestamp()), Address7(c.options.ab), Value::Bool(r.acknowledged),
                   r.acknowledged ? Value::Text(ByteToBinaryText(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Bool(StatusPowerOnReset(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Bool(StatusLocked(r.SB)) : Value::Null(),
                   r.acknowledged ? Value::Int(StatusAdc(r.SB)) : Value::Null()});
    };
    // The first read is always written, answered or not, so a one-shot status always yields
    // exactly one record.
    StatusRead last = ReadStatus(c.bus, c.options.ab);
    write(last);
    // In watch mode the fault is reported but does not change the exit code.
    bool faulted = ReportFault(c.bus);
    if (!c.options.watch) {
        if (faulted)
            return ExitUsageOrDevice;
        if (!last.acknowledged)
            Message("tuner-cli: микросхема не ответила (нет связи с селектором)");
        return last.acknowledged ? ExitOk : ExitNoAcknowledge;
    }
    // Until Ctrl+C, which is how a watch ends: exit code 0.
    Clock::time_point next = Clock::now() + StatusPollInterval;
    // Adding the interval to the previous deadline, rather than to now, keeps a steady cadence no
    // matter how long each read takes.
    while (SleepUntil(next)) {
        next += StatusPollInterval;
        const StatusRead r = ReadStatus(c.bus, c.options.ab);
        ReportFault(c.bus);
        // Only changes are written: a change in answering, or a different status byte while
        // answering. A silent chip that stays silent writes nothing.
        if (r.acknowledged != last.acknowledged || (r.acknowledged && r.SB != last.SB))
            write(r);
        last = r;
    }
    return ExitOk;
}

int RunWrite(CommandContext &c)
{
    const CliOptions &o = c.options;
    std::array<std::uint8_t, 5> bytes{};
    std::optional<std::uint32_t> divider;
    double oscillatorMHz = 0;
    // Two forms: five raw bytes from the arguments, or a frame built from the divider and the
    // control options. The raw branch reads args[0..4], so it assumes exactly five arguments when
    // any are given.
    if (!o.args.empty()) {
        for (std::size_t i = 0; i < 5; ++i) {
            const auto v = TryStrToInt(o.args[i]);
            if (!v || *v < 0 || *v > 255) {
                Message("tuner-cli: write: байт «" + o.args[i] +
                        "» должен быть числом от 0 до 255 (десятичным, $FF или 0xFF)");
                return ExitUsageOrDevice;
            }
            bytes[i] = static_cast<std::uint8_t>(*v);
        }
        // The byte is turned back into text and parsed as a chip address; only a byte that parses
        // to itself is accepted as a write address.
        if (ParseChipAddress(std::to_string(bytes[0])) != bytes[0]) {
            Message("tuner-cli: write: первый байт — адрес записи микросхемы: 0xC0, 0xC2, 0xC4 "
                    "или 0xC6");
            return ExitUsageOrDevice;
        }
    } else {
        // Dereferenced without a check: this branch assumes a divider option whenever no raw bytes
        // were given.
        divider = *o.divider;
        if (!IsValidDivider(*divider)) {
            // The panel's own words for it, then the range.
            Message("tuner-cli: " + OneLine(BadDividerText) + " Делитель должен быть от 1 до " +
                    std::to_string(MaxDivider) + ".");
            return ExitUsageOrDevice;
        }
        const DividerBytes d = MakeDividerBytes(*divider);
        const ControlByte cb = MakeCB(o.cpIndex, o.t2, o.t1, o.t0, o.rsIndex, o.booster);
        bytes = {o.ab, d.DB1, d.DB2, cb.CB,
                 MakeBSB(o.ports[0], o.ports[1], o.ports[2], o.ports[3], o.ports[4])};
        // The oscillator frequency depends on the control step chosen in CB as well as the
        // divider; raw frames leave it at 0 and write it as null.
        oscillatorMHz = OscillatorMHz(*divider, cb.ControlStep);
    }
    // The write happens before the output is set up, so the record shows what was actually sent
    // and whether the chip acknowledged it.
    const bool acknowledged = WriteFrame(c.bus, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
    RecordWriter out(stdout, c.format,
                     {{"time", 24},
                      {"ab", 4},
                      {"db1", 4},
                      {"db2", 4},
                      {"cb", 4},
                      {"bsb", 4},
                      {"divider", 5},
                      {"oscillator_mhz", 10},
                      {"acknowledged", 1}});
    out.Write({Value::Text(UtcTimestamp()), Value::Hex(bytes[0]), Value::Hex(bytes[1]),
               Value::Hex(bytes[2]), Value::Hex(bytes[3]), Value::Hex(bytes[4]),
               divider ? Value::Int(*divider) : Value::Null(),
               divider ? Value::Real(oscillatorMHz, 5) : Value::Null(), Value::Bool(acknowledged)});
    // Exit precedence: bus fault first, then missing acknowledgement; the record has already been
    // written in every case.
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (!acknowledged)
        Message("tuner-cli: микросхема не подтвердила прием (нет связи с селектором)");
    return acknowledged ? ExitOk : ExitNoAcknowledge;
}

int RunTune(CommandContext &c)
{
    const auto f = Frequency(c.options.args[0], 0);
    if (!f) {
        Message("tuner-cli: tune: частота приема, кГц, — целое число от 0 до 999999");
        return ExitUsageOrDevice;
    }
    // A single tune always starts band selection from LOW, just as a sweep does.
    const TunePlan plan = PlanTune(*f, Receiver(c.options), BandLow);
    // The timestamp is taken before tuning, so it marks when the point started, not when the lock
    // wait ended.
    const std::string time = UtcTimestamp();
    const LockResult r = TuneAndWait(c.bus, c.options.ab, plan.frame, Timing(c.options));
    RecordWriter out(stdout, c.format, PointColumns());
    out.Write(PointValues(time, c.options.ab, plan, r));
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    // An interrupted tune still writes its record, unlike a sweep point, but exits with
    // ExitInterrupted before judging answer or lock.
    if (r.interrupted)
        return ExitInterrupted;
    if (!r.answered) {
        Message("tuner-cli: микросхема не ответила (нет связи с селектором)");
        return ExitNoAcknowledge;
    }
    return r.locked ? ExitOk : ExitNotLocked;
}

int RunSweep(CommandContext &c)
{
    const CliOptions &o = c.options;
    const auto from = Frequency(o.args[0], 0);
    const auto to = Frequency(o.args[1], 0);
    const auto step = TryStrToInt(o.args[2]);
    if (!from || !to) {
        Message("tuner-cli: sweep: частоты приема, кГц, — целые числа от 0 до 999999");
        return ExitUsageOrDevice;
    }
    // The step must be positive and allowed by the receiver page's own rule; BadStepText is the
    // panel's message for a step that rule refuses.
    if (!step || *step <= 0 || !IsValidReceiverStep(*step)) {
        Message("tuner-cli: sweep: " + OneLine(BadStepText) + " Шаг должен быть больше нуля.");
        return ExitUsageOrDevice;
    }
    const std::vector<std::int32_t> frequencies = SweepFrequencies(*from, *to, *step);
    const ReceiverSettings settings = Receiver(o);
    const LockTiming timing = Timing(o);

    RecordWriter out(stdout, c.format, PointColumns());
    std::vector<SweepPointOutcome> outcomes;
    std::vector<PlotPoint> plot;
    bool faulted = false;
    bool interrupted = false;
    // The band is carried from point to point: each plan starts from the band of the point before
    // it.
    int band = BandLow; // the receiver page starts at LOW
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        // Ctrl+C is checked before each point as well as inside the lock wait, so a sweep stops
        // between points without starting another tune.
        if (Interrupted()) {
            interrupted = true;
            break;
        }
        const TunePlan p = PlanTune(frequencies[i], settings, band);
        band = p.band;
        const std::string time = UtcTimestamp();
        const LockResult r = TuneAndWait(c.bus, o.ab, p.frame, timing);
        if (r.interrupted) {
            interrupted = true;
            // The cut-short point is neither written nor counted in the summary or the plot.
            break; // a point cut short is no measurement
        }
        out.Write(PointValues(time, o.ab, p, r));
        // Faults are collected across all points and affect only the final exit code; the sweep
        // goes on.
        faulted |= ReportFault(c.bus);
        outcomes.push_back({p.frequencyKHz, r.answered, r.locked});
        plot.push_back({p.frequencyKHz, r.answered, r.locked, r.timeToLock.count() / 1000.0,
                        StatusAdc(r.sb), p.band});
        if (c.progress) {
            // "\r\033[K" moves back to the line's start and clears it, so each point overwrites
            // the one before. The clear after the loop leaves the line empty before the summary.
            std::fprintf(stderr, "\r\033[K%zu/%zu  %s МГц  %s", i + 1, frequencies.size(),
                         FixedPoint(p.frequencyKHz / 1000.0, 3).c_str(),
                         !r.answered ? "нет ответа"
                         : r.locked  ? "захват"
                                     : "нет захвата");
        }
    }
    if (c.progress)
        std::fprintf(stderr, "\r\033[K");
    // The summary is printed even after an interrupt, covering only the points measured.
    Message(SweepSummary(outcomes) + (interrupted ? "\nРазвертка прервана." : ""));

    if (!o.plot.empty()) {
        const auto mhz = [](std::int32_t kHz) {
            // Three decimals at most, trailing zeros dropped: 38 МГц, 0.05 МГц, 100.025 МГц.
            std::string t = FixedPoint(kHz / 1000.0, 3);
            // After the zeros are stripped, a whole number ends in a bare '.', which is then
            // dropped too.
            t.erase(t.find_last_not_of('0') + 1);
            if (t.back() == '.')
                t.pop_back();
            return t;
        };
        const std::string title = "Развертка " + mhz(*from) + "–" + mhz(*to) + " МГц, шаг " +
                                  mhz(*step) + " МГц, ПЧ " + mhz(o.ifKHz) + " МГц";
        std::string error;
        if (!WriteSweepPlot(o.plot, plot,
                            {title, std::chrono::duration<double, std::milli>(o.timeout).count()},
                            &error)) {
            Message("tuner-cli: " + error);
            faulted = true;
        }
    }

    // Exit precedence: interrupt, then any fault (bus or plot file), then any silent point, then
    // any point that answered but did not lock.
    if (interrupted)
        return ExitInterrupted;
    if (faulted)
        return ExitUsageOrDevice;
    bool anySilent = false, anyUnlocked = false;
    for (const auto &p : outcomes) {
        anySilent |= !p.answered;
        anyUnlocked |= p.answered && !p.locked;
    }
    return anySilent ? ExitNoAcknowledge : anyUnlocked ? ExitNotLocked : ExitOk;
}

// Lists parallel ports and then I2C buses as rows of one table; each kind fills its own columns
// and leaves the others null.
int RunList(const CliOptions &, OutputFormat format)
{
    RecordWriter out(
        stdout, format,
        {{"kind", 8}, {"device", 16}, {"number", 2}, {"base", 5}, {"name", 30}, {"transfer", 5}});
    for (const ParallelPortInfo &p : ListParallelPorts()) {
        char base[16] = "";
        if (p.baseAddress)
            std::snprintf(base, sizeof base, "0x%lX", *p.baseAddress);
        out.Write({Value::Text("parport"), Value::Text(p.device), Value::Int(p.number),
                   p.baseAddress ? Value::Text(base) : Value::Null(), Value::Null(),
                   Value::Null()});
    }
    LinuxI2cSystem system;
    for (const I2cBusInfo &b : ListI2cBuses()) {
        // Each I2C bus is opened and probed for the transfer kind it supports.
        const I2cProbe probe = ProbeI2cTransfer(system, b.device);
        // "?" means the probe itself failed with an error; "none" means it succeeded but found
        // neither plain I2C nor SMBus transfers.
        const char *transfer = probe.transfer == I2cTransfer::PlainI2c    ? "i2c"
                               : probe.transfer == I2cTransfer::SmbusOnly ? "smbus"
                               : probe.error != 0                         ? "?"
                                                                          : "none";
        out.Write({Value::Text("i2c"), Value::Text(b.device), Value::Int(b.number), Value::Null(),
                   Value::Text(b.adapterName), Value::Text(transfer)});
    }
    // Always ExitOk: an empty system just yields an empty table.
    return ExitOk;
}

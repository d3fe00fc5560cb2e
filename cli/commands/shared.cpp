// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/shared.h"

#include "bus/bus_master.h"
#include "cli/i18n.h"
#include "cli/transaction_log.h"
#include "report/point_record.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

#include <algorithm>
#include <cstdio>

// Every command's diagnostics go through here, so each one closes the transaction log's repeat
// count before its text reaches standard error.
void Message(const std::string &text)
{
    EndTransactionRepeats(); // the log's count before what follows it
    std::fprintf(stderr, "%s\n", text.c_str());
}

bool ReportFault(BusMaster &bus, const std::string &next)
{
    bool any = false;
    // TakeFault is called until it returns an empty optional, so several faults from one
    // transaction each get their own line and none is left over for a later call.
    while (auto fault = bus.TakeFault()) {
        // With next empty no space is added, giving "tuner-cli: <fault>"; otherwise it is
        // "tuner-cli: <fault> <next>".
        Message("tuner-cli: " + *fault + (next.empty() ? "" : " " + next));
        any = true;
    }
    return any;
}

bool ReportWriteFailure(const RecordWriter &out, const std::string &next)
{
    // An error of zero means the writer has not failed; nothing is printed and the caller goes on.
    if (out.error() == 0)
        return false;
    Message("tuner-cli: " + out.FailureText() + ". " + next);
    return true;
}

// The record shows the 7-bit form in hex rather than the write address byte the options hold.
Value Address7(std::uint8_t ab) { return Value::Hex(ChipAddress7(ab)); }

ReceiverSettings Receiver(const CliOptions &o)
{
    ReceiverSettings s;
    s.ifKHz = o.ifKHz;
    s.lowMaxKHz = o.lowMaxKHz;
    s.midMaxKHz = o.midMaxKHz;
    s.forcedBand = o.band;
    // Only the CB member of what the options' chip fields build is taken into the settings.
    s.cb = o.fields.MakeCB().CB;
    return s;
}

// Aggregate initialisation, so the order settle, poll, timeout must follow LockTiming's member
// order.
LockTiming Timing(const CliOptions &o) { return {o.settle, o.poll, o.timeout}; }

std::optional<std::int32_t> Frequency(const std::string &text, std::int32_t min)
{
    const auto v = TryStrToInt(text);
    // Both bounds are inclusive: Frequency(t, 0) accepts "0" and MaxFrequencyEditKHz itself, and
    // text that is not a whole number gives nullopt.
    if (!v || *v < min || *v > MaxFrequencyEditKHz)
        return std::nullopt;
    return v;
}

TunedFrequency Tuned(const TunePlan &p, std::int32_t ifKHz)
{
    // The oscillator comes from the divider actually sent, not from the asked frequency; e.g. an
    // oscillator of 150000 kHz with ifKHz 38900 gives a receiver frequency of 111100 kHz.
    const std::int32_t oscillator = p.TunedOscillatorKHz();
    return {oscillator, oscillator - ifKHz};
}

std::string RoundingNote(const TunePlan &p, std::int32_t ifKHz)
{
    const TunedFrequency t = Tuned(p, ifKHz);
    // The IF is subtracted from both alike, so equal oscillators mean the grid left the asked
    // frequency as it was.
    if (t.oscillatorKHz == p.oscillatorKHz)
        return {};
    return Format(_("tuner-cli: the oscillator is tuned in steps of 50 kHz: instead of %d kHz, "
                    "%d kHz is received (oscillator at %d kHz instead of %d kHz). The frequency "
                    "asked for is in the column requested_khz."),
                  static_cast<int>(p.frequencyKHz), static_cast<int>(t.receiverKHz),
                  static_cast<int>(t.oscillatorKHz), static_cast<int>(p.oscillatorKHz));
}

std::vector<RecordWriter::Column> PointColumns()
{
    // The order here is the order PointValues fills, entry for entry.
    return {{"time", 24},
            {"requested_khz", 6},
            {PointKey::FrequencyKHz, 6},
            {PointKey::OscillatorKHz, 7},
            {"divider", 5},
            {"ab", 4},
            {"db1", 4},
            {"db2", 4},
            {"cb", 4},
            {"bsb", 4},
            {PointKey::Band, 4},
            {PointKey::Answered, 1},
            {PointKey::Locked, 1},
            {PointKey::LockTimeMs, 7},
            {PointKey::LockResolutionMs, 6},
            {PointKey::Adc, 1},
            {"power_on_reset", 1}};
}

std::vector<Value> PointValues(const std::string &time, std::uint8_t ab, const TunePlan &p,
                               std::int32_t ifKHz, const LockResult &r)
{
    // The ADC and power-on-reset columns are filled only when the chip answered and at least one
    // status byte was read; otherwise they are null rather than bits of an unread byte.
    const bool known = r.answered && r.reads > 0;
    const TunedFrequency tuned = Tuned(p, ifKHz);
    // Microseconds to milliseconds with three decimals, e.g. 12345 µs becomes 12.345.
    const auto ms = [](std::chrono::microseconds t) { return Value::Real(t.count() / 1000.0, 3); };
    // One value per column of PointColumns and in its order, so adding a column there means adding
    // its value here at the same position.
    return {Value::Text(time),
            Value::Int(p.frequencyKHz),
            Value::Int(tuned.receiverKHz),
            Value::Int(tuned.oscillatorKHz),
            Value::Int(p.divider),
            Value::Hex(ab),
            Value::Hex(p.frame.DB1),
            Value::Hex(p.frame.DB2),
            Value::Hex(p.frame.CB),
            Value::Hex(p.frame.BSB),
            Value::Text(std::string(BandWord(p.band))),
            Value::Bool(r.answered),
            Value::Bool(r.locked),
            r.locked ? ms(r.timeToLock) : Value::Null(),
            r.locked ? ms(r.resolution) : Value::Null(),
            known ? Value::Int(StatusAdc(r.sb)) : Value::Null(),
            known ? Value::Bool(StatusPowerOnReset(r.sb)) : Value::Null()};
}

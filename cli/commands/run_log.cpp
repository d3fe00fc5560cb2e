// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/run_log.h"

#include "backend/connection_kinds.h"
#include "cli/commands/shared.h"
#include "cli/interrupt.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"

#include <algorithm>

namespace {

// An empty text is written as null, so CSV and JSON Lines show a missing value rather than an
// empty string.
Value TextOrNull(const std::string &text)
{
    return text.empty() ? Value::Null() : Value::Text(text);
}

// The connection as data, from the table of kinds: its word, its device node, and for a bus
// the adapter's name and how it carries the transactions, as `tuner-cli list` shows them.
RunFields Connection(const CommandContext &c)
{
    // The device named in the options is resolved to a node, then looked up among the devices the
    // kind finds; with no match, or a kind without devices, the adapter and transfer stay empty
    // and come out null.
    const ConnectionKind &kind = KindRow(c.options.backend.kind);
    const DeviceRoots roots;
    const std::string device = kind.resolve(c.options.backend.device, roots);
    std::string adapter, transfer;
    if (kind.hasDevices())
        for (const FoundDevice &d : kind.find(roots))
            if (d.choice.device == device) {
                adapter = d.adapterName;
                if (kind.transfer != nullptr)
                    transfer = kind.transfer(d).word;
            }
    return {{"connection", Value::Text(c.connection)},
            {"connection_kind", Value::Text(std::string(kind.listWord))},
            {"connection_device", TextOrNull(device)},
            {"connection_adapter", TextOrNull(adapter)},
            {"connection_transfer", TextOrNull(transfer)},
            {"trace_file", TextOrNull(c.options.backend.tracePath)}};
}

// The names of the set test bits joined by commas, in the table's order: with the first and third
// set, the first and third names as "a,c"; with none set, the word "none".
std::string TestBits(const CliOptions &o)
{
    std::string bits;
    const bool set[] = {o.fields.t0, o.fields.t1, o.fields.t2};
    for (std::size_t i = 0; i < ChipFields().testBits.size(); ++i)
        if (set[i])
            bits += (bits.empty() ? "" : ",") + std::string(ChipFields().testBits[i]);
    return bits.empty() ? "none" : bits;
}

// The sweep's range arrives as command-line text; text that is not an integer is recorded as null
// instead of failing the run log.
Value KHz(const std::string &text)
{
    const auto v = TryStrToInt(text);
    return v ? Value::Int(*v) : Value::Null();
}

// Fields are appended in the order the start record shows them: the program and run, the
// connection, the chip settings, then the sweep's range.
RunFields Details(const CommandContext &c)
{
    const CliOptions &o = c.options;
    RunFields f{{"program", Value::Text("tuner-cli")},
                {"version", Value::Text(TUNER_VERSION)},
                {"command", Value::Text(o.command)},
                {"label", TextOrNull(o.label)},
                {"start_time", Value::Text(UtcTimestamp())}};
    for (RunField &field : Connection(c))
        f.push_back(std::move(field));
    // cpIndex indexes the charge-pump table directly, so it must already lie within that table.
    const RunFields settings{
        {"address", Address7(o.ab)},
        {"if_khz", Value::Int(o.ifKHz)},
        {"low_max_khz", Value::Int(o.lowMaxKHz)},
        {"mid_max_khz", Value::Int(o.midMaxKHz)},
        {"forced_band", o.band ? Value::Text(std::string(BandWord(*o.band))) : Value::Null()},
        {"charge_pump_ua",
         Value::Int(ChipFields().chargePumpUA[static_cast<std::size_t>(o.fields.cpIndex)])},
        {"test_bits", Value::Text(TestBits(o))},
        {"booster", Value::Bool(o.fields.booster)},
        {"settle_ms", Value::Int(o.settle.count())},
        {"poll_ms", Value::Int(o.poll.count())},
        {"timeout_ms", Value::Int(o.timeout.count())}};
    f.insert(f.end(), settings.begin(), settings.end());
    // Only a sweep with its three positional words (from, to, step) records a range.
    if (o.command == "sweep" && o.args.size() == 3) {
        f.push_back({"from_khz", KHz(o.args[0])});
        f.push_back({"to_khz", KHz(o.args[1])});
        f.push_back({"step_khz", KHz(o.args[2])});
    }
    return f;
}

} // namespace

// Point records are tagged before the start record is written; because the start is written here
// in the constructor, it precedes every point.
RunLog::RunLog(const CommandContext &c, RecordWriter &records)
    : out_(stdout), format_(c.format), start_(Details(c))
{
    records.TagJsonRecords("point");
    WriteRunStart(out_, format_, start_);
}

// A RunLog destroyed without End stopped early: a pending signal is told as interrupted, anything
// else as an output failure.
RunLog::~RunLog()
{
    if (!ended_)
        End(Interrupted() ? Stop::Interrupted : Stop::OutputFailed);
}

// ended_ makes End run once: a later call, including the destructor's, writes nothing.
void RunLog::End(Stop stop, std::optional<std::int32_t> stoppedAtKHz)
{
    if (ended_)
        return;
    ended_ = true;
    // Stop::None has no reason: stop_reason is null and completed is true.
    const char *reason = stop == Stop::Interrupted    ? "interrupted"
                         : stop == Stop::DeviceLost   ? "device_lost"
                         : stop == Stop::OutputFailed ? "output_failed"
                                                      : nullptr;
    // stopped_at_khz is kept only for an early stop that was given a frequency; a completed run
    // writes null even when one is passed.
    end_ = {{"end_time", Value::Text(UtcTimestamp())},
            {"completed", Value::Bool(stop == Stop::None)},
            {"stop_reason", reason != nullptr ? Value::Text(reason) : Value::Null()},
            {"stopped_at_khz",
             stoppedAtKHz && stop != Stop::None ? Value::Int(*stoppedAtKHz) : Value::Null()},
            {"interrupted", Value::Bool(stop == Stop::Interrupted)}};
    WriteRunEnd(out_, format_, end_);
}

// start_ and end_ merged into one map of texts keyed by field name, end_ read last, so it would
// win on a shared key; before End, only the start's fields are present.
std::map<std::string, std::string> RunLog::Texts() const
{
    std::map<std::string, std::string> texts;
    for (const RunFields *fields : {&start_, &end_})
        for (const RunField &f : *fields)
            texts[f.key] = RunFieldText(f.value);
    return texts;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/option_table.h"

#include "backend/backend_options.h"
#include "cli/i18n.h"
#include "report/day_log.h"
#include "tuner/chip_address.h"
#include "tuner/int_text.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr CommandSet List = CommandBit(CliCommand::List);
constexpr CommandSet Status = CommandBit(CliCommand::Status);
constexpr CommandSet Write = CommandBit(CliCommand::Write);
constexpr CommandSet Tune = CommandBit(CliCommand::Tune);
constexpr CommandSet Sweep = CommandBit(CliCommand::Sweep);
constexpr CommandSet Serve = CommandBit(CliCommand::Serve);
constexpr CommandSet Plot = CommandBit(CliCommand::Plot);
constexpr CommandSet Test = CommandBit(CliCommand::Test);
constexpr CommandSet Report = CommandBit(CliCommand::Report);
constexpr CommandSet Every = EveryCommand;
constexpr CommandSet OnTheChip = Status | Write | Tune | Sweep; // at the address given
constexpr CommandSet Tuning = Tune | Sweep;

std::optional<std::int32_t> Number(const std::string &text, std::int32_t min, std::int32_t max)
{
    const auto v = TryStrToInt(text);
    if (!v || *v < min || *v > max)
        return std::nullopt;
    return v;
}

// "P0,P2" or "none"; false for anything else.
bool ParseList(const std::string &text, char prefix, int count, bool *out)
{
    std::fill(out, out + count, false);
    if (text == "none")
        return true;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, end - start);
        std::transform(item.begin(), item.end(), item.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (item.size() != 2 || item[0] != prefix || item[1] < '0' || item[1] >= '0' + count)
            return false;
        out[item[1] - '0'] = true;
        start = end + 1;
    }
    return true;
}

const char *Milliseconds(std::chrono::milliseconds &out, const std::string &value, int min)
{
    const auto v = Number(value, min, 60000);
    if (!v)
        return min == 1 ? _("milliseconds, from 1 to 60000") : _("milliseconds, from 0 to 60000");
    out = std::chrono::milliseconds(*v);
    return nullptr;
}

// The receiver page's edits: five digits for the IF, six for the limits.
const char *KHz(std::int32_t &out, const std::string &value, std::int32_t max)
{
    const auto v = Number(value, 0, max);
    if (!v)
        return max == 99999 ? _("frequency, kHz, from 0 to 99999")
                            : _("frequency, kHz, from 0 to 999999");
    out = *v;
    return nullptr;
}

using O = CliOptions;
using V = const std::string &;

// tuner-cli's own options, each with what it does to CliOptions.
const CliOptionRow OwnRows[] = {
    {"address", 0, "A", OnTheChip, HelpGroup::Connection,
     N_("chip address: 0x60-0x63 (7-bit) or 0xC0, 0xC2, 0xC4, 0xC6\n"
        "(the write address byte); 0xC2 by default"),
     [](O &o, V v) -> const char * {
         const auto ab = ParseChipAddress(v);
         if (!ab)
             return _("the chip address is given 7-bit (0x60, 0x61, 0x62, 0x63) or as the "
                      "write address byte (0xC0, 0xC2, 0xC4, 0xC6)");
         o.ab = *ab;
         o.addressGiven = true;
         return nullptr;
     }},
    {"format", 0, "FORMAT", Every, HelpGroup::Output,
     N_("table (the default on a terminal), csv (the default into a file\n"
        "or pipe) or jsonl (JSON Lines); times are UTC, ISO 8601"),
     [](O &o, V v) -> const char * {
         if (v == "table")
             o.format = OutputFormat::Table;
         else if (v == "csv")
             o.format = OutputFormat::Csv;
         else if (v == "jsonl" || v == "json")
             o.format = OutputFormat::JsonLines;
         else
             return _("table, csv or jsonl");
         return nullptr;
     }},
    {"verbose", 'v', "", Every & ~List & ~Report, HelpGroup::Output,
     N_("log every transaction on standard error: its bytes, the\n"
        "acknowledge and the adapter's system error (ENXIO, ETIMEDOUT...)"),
     [](O &o, V) -> const char * {
         o.verbose = true;
         return nullptr;
     }},
    {"quiet", 'q', "", Every & ~List & ~Report, HelpGroup::Output,
     N_("no connection line and no progress; errors are still said"),
     [](O &o, V) -> const char * {
         o.quiet = true;
         return nullptr;
     }},
    {"watch", 0, "", Status, HelpGroup::Status,
     N_("read every 100 ms until Ctrl+C and print a line at each change"),
     [](O &o, V) -> const char * {
         o.watch = true;
         return nullptr;
     }},
    {"divider", 0, "N", Write, HelpGroup::Write, N_("division ratio, 1-32767"),
     [](O &o, V v) -> const char * {
         const auto n = TryStrToInt(v);
         if (!n)
             return _("a whole number (decimal, $ or 0x for hexadecimal)");
         o.divider = static_cast<std::uint32_t>(*n);
         o.fieldGiven = true;
         return nullptr;
     }},
    {"step", 0, "KHZ", Write, HelpGroup::Write, N_("step size: 62.5, 50 (the default) or 31.25"),
     [](O &o, V v) -> const char * {
         if (v == "62.5")
             o.rsIndex = 0;
         else if (v == "50")
             o.rsIndex = 1;
         else if (v == "31.25")
             o.rsIndex = 2;
         else
             return _("step size, kHz: 62.5, 50 or 31.25");
         o.fieldGiven = true;
         return nullptr;
     }},
    {"cp", 0, "UA", Write | Tuning, HelpGroup::Write,
     N_("charge pump current, uA: 20 (the default) or 100"),
     [](O &o, V v) -> const char * {
         if (v == "20")
             o.cpIndex = 0;
         else if (v == "100")
             o.cpIndex = 1;
         else
             return _("charge pump current, uA: 20 or 100");
         return nullptr;
     }},
    {"test", 0, "LIST", Write | Tuning, HelpGroup::Write,
     N_("test bits: T0,T1,T2 (comma-separated) or none"),
     [](O &o, V v) -> const char * {
         bool t[3];
         if (!ParseList(v, 'T', 3, t))
             return _("test bits, comma-separated (T0, T1, T2), or none");
         o.t0 = t[0];
         o.t1 = t[1];
         o.t2 = t[2];
         return nullptr;
     }},
    {"booster", 0, "", Write | Tuning, HelpGroup::Write, N_("switch the weak-signal booster on"),
     [](O &o, V) -> const char * {
         o.booster = true;
         return nullptr;
     }},
    {"ports", 0, "LIST", Write, HelpGroup::Write,
     N_("output ports: P0,P1,P2,P3,P4 (comma-separated) or none"),
     [](O &o, V v) -> const char * {
         if (!ParseList(v, 'P', 5, o.ports))
             return _("ports, comma-separated (P0 ... P4), or none");
         o.fieldGiven = true;
         return nullptr;
     }},
    {"if", 0, "KHZ", Tuning, HelpGroup::Receiver,
     N_("intermediate frequency, kHz (38000 by default)"),
     [](O &o, V v) { return KHz(o.ifKHz, v, 99999); }},
    {"low-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     N_("oscillator frequency of the LOW/MID change, kHz (184000 by default)"),
     [](O &o, V v) { return KHz(o.lowMaxKHz, v, 999999); }},
    {"mid-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     N_("oscillator frequency of the MID/HIGH change, kHz (478000 by default)"),
     [](O &o, V v) { return KHz(o.midMaxKHz, v, 999999); }},
    {"band", 0, "BAND", Tuning, HelpGroup::Receiver,
     N_("LOW, MID or HIGH instead of choosing the band by the limits"),
     [](O &o, V v) -> const char * {
         std::string b = v;
         std::transform(b.begin(), b.end(), b.begin(),
                        [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
         if (b == "LOW")
             o.band = 0;
         else if (b == "MID")
             o.band = 1;
         else if (b == "HIGH")
             o.band = 2;
         else
             return _("band: LOW, MID or HIGH");
         return nullptr;
     }},
    {"settle", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("pause after the write before the first poll (0 by default)"),
     [](O &o, V v) { return Milliseconds(o.settle, v, 0); }},
    {"poll", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("interval between polls of the lock bit (0 by default: one read after another)"),
     [](O &o, V v) { return Milliseconds(o.poll, v, 0); }},
    {"timeout", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("longest wait for the lock (200 by default)"),
     [](O &o, V v) { return Milliseconds(o.timeout, v, 0); }},
    {"reconnect-wait", 0, "SECONDS", Tuning, HelpGroup::Receiver,
     N_("how long to wait for a lost device to come back, s (5 by default)"),
     [](O &o, V v) -> const char * {
         const auto s = Number(v, 0, 3600);
         if (!s)
             return _("seconds, from 0 to 3600");
         o.reconnectWait = std::chrono::seconds(*s);
         return nullptr;
     }},
    {"plot", 0, "FILE", Sweep, HelpGroup::Receiver,
     N_("(sweep) plot: lock, time to lock and ADC by frequency (.png, .svg, .pdf)"),
     [](O &o, V v) -> const char * {
         o.plot = v;
         return nullptr;
     }},
    {"listen", 0, "ADDRESS:PORT", Serve, HelpGroup::Connection,
     N_("(serve) where to take SCPI clients; 127.0.0.1:5025 by default"),
     [](O &o, V v) -> const char * {
         o.listen = v;
         return nullptr; // checked by serve, which knows the address forms
     }},
    {"label", 0, "TEXT", Tuning, HelpGroup::Receiver,
     N_("what is measured (the selector's serial, \"before repair\"): in the run's\n"
        "details and in the picture's legend"),
     [](O &o, V v) -> const char * {
         o.label = v;
         return nullptr;
     }},
    {"serial", 0, "TEXT", Test, HelpGroup::Test,
     N_("the unit's serial number, as the plan's pattern wants it (needed)"),
     [](O &o, V v) -> const char * {
         o.serial = v;
         return nullptr; // checked against the plan, once it is read
     }},
    {"operator", 0, "NAME", Test, HelpGroup::Test, N_("who tests: in the reports"),
     [](O &o, V v) -> const char * {
         o.operatorName = v;
         return nullptr;
     }},
    {"report", 0, "FOLDER", Test, HelpGroup::Test,
     N_("write the unit's reports there (JSON Lines, JUnit XML, PDF) and\n"
        "append its line to the day's log"),
     [](O &o, V v) -> const char * {
         if (v.empty())
             return _("a folder");
         o.reportFolder = v;
         return nullptr;
     }},
    {"output", 'o', "FILE", Plot, HelpGroup::Output,
     N_("(plot) the picture's file: .png, .svg or .pdf"),
     [](O &o, V v) -> const char * {
         o.output = v;
         return nullptr;
     }},
    {"day", 0, "YYYY-MM-DD", Report, HelpGroup::Output,
     N_("(report) only the units of that day (UTC), from its day log"),
     [](O &o, V v) -> const char * {
         if (!IsDayLogDay(v))
             return _("a date, YYYY-MM-DD");
         o.day = v;
         return nullptr;
     }},
    {"help", 'h', "", Every, HelpGroup::General, N_("this help"),
     [](O &o, V) -> const char * {
         o.help = true;
         return nullptr;
     }},
    {"version", 'V', "", Every, HelpGroup::General, N_("version"),
     [](O &o, V) -> const char * {
         o.version = true;
         return nullptr;
     }},
};

// The connection options' help in tuner-cli's words, translated (backend/ has the panel's,
// fixed in Russian); a row not named here keeps backend/'s.
std::string_view ConnectionHelp(const BackendOptionRow &b)
{
    static constexpr std::pair<std::string_view, std::string_view> Help[] = {
        {"port", N_("parallel port /dev/parportN (the port at 378h by default)")},
        {"i2c", N_("I2C bus: number N or 0xN (/dev/i2c-N), adapter name or device path")},
        {"simulate", N_("the simulated selector instead of hardware")},
        {"force", N_("with --i2c, as i2c-tools' -f: use the bus even when it is the\n"
                     "PC's own SMBus controller, and the address even when a kernel\n"
                     "driver holds it (I2C_SLAVE_FORCE)")},
        {"trace", N_("record the SCL and SDA lines into a VCD file (PulseView, sigrok-cli)")},
        {"sim-fault", N_("a fault of the simulated selector (with --simulate only):\n"
                         "unlock=FROM-TO (oscillator, kHz), slow=K, adc=N, absent,\n"
                         "address=AB, mute-after=N, lose-after=N, back-after=MS,\n"
                         "stall=MS@N, repower=MS; several comma-separated,\n"
                         "or the option again")},
    };
    for (const auto &[name, help] : Help)
        if (name == b.name)
            return help;
    return b.help;
}

std::vector<CliOptionRow> MakeTable()
{
    std::vector<CliOptionRow> rows;
    // The connection options reach the chip: every command takes them but list, plot and report.
    for (const BackendOptionRow &b : BackendOptionRows())
        rows.push_back({b.name, b.shortName, b.valueName, Every & ~List & ~Plot & ~Report,
                        HelpGroup::Connection, ConnectionHelp(b), nullptr});
    rows.insert(rows.end(), std::begin(OwnRows), std::end(OwnRows));
    return rows;
}

} // namespace

const std::vector<CliOptionRow> &CliOptionTable()
{
    static const std::vector<CliOptionRow> table = MakeTable();
    return table;
}

const CliOptionRow *CliOptionNamed(const std::string &arg)
{
    const std::vector<CliOptionRow> &table = CliOptionTable();
    const CliOptionRow *found = nullptr;
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
        for (const CliOptionRow &r : table)
            if (r.shortName == arg[1])
                found = &r;
    } else if (arg.rfind("--", 0) == 0) {
        const std::string name = arg.substr(2, arg.find('=') - 2);
        for (const CliOptionRow &r : table)
            if (r.name == name)
                found = &r;
    }
    return found;
}

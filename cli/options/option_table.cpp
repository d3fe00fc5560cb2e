// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/option_table.h"

#include "backend/backend_options.h"
#include "cli/i18n.h"
#include "report/day_log.h"
#include "results/run_document.h"
#include "scpi/tcp_server.h"
#include "tuner/chip_address.h"
#include "tuner/chip_fields.h"
#include "tuner/int_text.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <utility>

namespace {

// Short names for single commands' bits, so each row's set of commands reads as a union such as
// Write | Tuning.
constexpr CommandSet List = CommandBit(CliCommand::List);
constexpr CommandSet Status = CommandBit(CliCommand::Status);
constexpr CommandSet Write = CommandBit(CliCommand::Write);
constexpr CommandSet Tune = CommandBit(CliCommand::Tune);
constexpr CommandSet Sweep = CommandBit(CliCommand::Sweep);
constexpr CommandSet Serve = CommandBit(CliCommand::Serve);
constexpr CommandSet Plot = CommandBit(CliCommand::Plot);
constexpr CommandSet Test = CommandBit(CliCommand::Test);
constexpr CommandSet Report = CommandBit(CliCommand::Report);
constexpr CommandSet Repair = CommandBit(CliCommand::Repair);
constexpr CommandSet Db = CommandBit(CliCommand::Db);
constexpr CommandSet Line = CommandBit(CliCommand::Line);
constexpr CommandSet Every = EveryCommand;
constexpr CommandSet OnTheChip = Status | Write | Tune | Sweep; // at the address given
constexpr CommandSet Tuning = Tune | Sweep;

// Parses with TryStrToInt, then holds the value to the closed range from min to max. Text that
// cannot be parsed, or falls outside the range, gives nullopt: Number("3600", 0, 3600) is 3600,
// while Number("3601", 0, 3600) is nullopt.
std::optional<std::int32_t> Number(const std::string &text, std::int32_t min, std::int32_t max)
{
    const auto v = TryStrToInt(text);
    if (!v || *v < min || *v > max)
        return std::nullopt;
    return v;
}

// An error text made from the table's numbers; kept until the next one, as the parser copies
// it at once.
const char *Said(std::string text)
{
    // All calls share one buffer, and each call moves its text over the previous one, so the
    // returned pointer is valid only until the next call. apply returns a const char *, which must
    // outlive the local string a message is built in.
    static std::string kept;
    kept = std::move(text);
    return kept.c_str();
}

// "P0,P2" or "none" from the table's words, any case; false for anything else.
template <std::size_t N>
bool ParseList(const std::string &text, std::span<const std::string_view> words,
               std::array<bool, N> &out)
{
    // The flags are cleared first, so a list sets exactly the flags it names, and "none" leaves
    // them all false.
    out.fill(false);
    if (text == "none")
        return true;
    std::size_t start = 0;
    // The test is start <= size rather than <, so a list ending in a comma still looks up its
    // empty last item. Take "P0,P2": the first item runs from 0 to the comma at 2 and is "P0", and
    // start becomes 3. find then gives npos, min turns that into 5, the item is "P2", and start 6
    // ends the loop.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        const auto i = WordIndex(words, std::string_view(text).substr(start, end - start));
        // An index at or past N is refused, so a word list longer than the array cannot set a flag
        // outside it.
        if (!i || *i >= static_cast<int>(N))
            return false;
        out[static_cast<std::size_t>(*i)] = true;
        start = end + 1;
    }
    return true;
}

// "P0,P1,P2,P3,P4"
std::string Words(std::span<const std::string_view> words, const char *separator)
{
    // separator goes between words only, never before the first.
    std::string out;
    for (const std::string_view w : words)
        out += (out.empty() ? "" : separator) + std::string(w);
    return out;
}

const char *Milliseconds(std::chrono::milliseconds &out, const std::string &value, int min)
{
    // The range runs from min to MaxWaitMs inclusive. The error names both bounds, so it is built
    // at run time and kept by Said. Every row here passes 0 as min.
    const auto v = Number(value, min, MaxWaitMs);
    if (!v)
        return Said(Format(_("milliseconds, from %d to %d"), min, MaxWaitMs));
    out = std::chrono::milliseconds(*v);
    return nullptr;
}

// The receiver page's edits: five digits for the IF, six for the limits.
const char *KHz(std::int32_t &out, const std::string &value, std::int32_t max)
{
    // Accepts 0 to max kHz. The IF row passes MaxIfEditKHz, and the two band limits pass
    // MaxFrequencyEditKHz.
    const auto v = Number(value, 0, max);
    if (!v)
        return Said(Format(_("frequency, kHz, from 0 to %d"), max));
    out = *v;
    return nullptr;
}

const ChipFieldTable &Chip = ChipFields();

std::string StepChoices(const char *format)
{
    // Expects a format with three %s and fills them with the first three reference-step words.
    // Both the step row's help and its error text use it.
    const auto &s = Chip.referenceSteps;
    return Format(format, std::string(s[0].word).c_str(), std::string(s[1].word).c_str(),
                  std::string(s[2].word).c_str());
}

// The limit between a band and the next, and its default.
std::string BandChange(const char *format, int band, std::int32_t defaultKHz)
{
    // band and band + 1 name the bands on either side of the limit, and the default follows in
    // kHz. For --low-max, that is BandLow and the band after it.
    return Format(format, std::string(BandWord(band)).c_str(),
                  std::string(BandWord(band + 1)).c_str(), static_cast<int>(defaultKHz));
}

std::string BandChoices(const char *format)
{
    // Puts the first three band words into a format with three %s, for the band row's help and
    // error text.
    return Format(format, std::string(Chip.bands[0]).c_str(), std::string(Chip.bands[1]).c_str(),
                  std::string(Chip.bands[2]).c_str());
}

using O = CliOptions;
using V = const std::string &;

// tuner-cli's own options, each with what it does to CliOptions.
const CliOptionRow OwnRows[] = {
    {"address", 0, "A", OnTheChip, HelpGroup::Connection,
     N_("chip address: 0x60-0x63 (7-bit) or 0xC0, 0xC2, 0xC4, 0xC6\n"
        "(the write address byte); 0x%02X by default"),
     [](O &o, V v) -> const char * {
         // ParseChipAddress takes either the 7-bit form or the write-byte form. ab holds the write
         // address byte, and addressGiven records that the user chose the address instead of
         // taking the default.
         const auto ab = ParseChipAddress(v);
         if (!ab)
             return _("the chip address is given 7-bit (0x60, 0x61, 0x62, 0x63) or as the "
                      "write address byte (0xC0, 0xC2, 0xC4, 0xC6)");
         o.ab = *ab;
         o.addressGiven = true;
         return nullptr;
     },
     [](const char *help) { return Format(help, static_cast<unsigned>(Chip.defaultAddress)); }},
    {"format", 0, "FORMAT", Every, HelpGroup::Output,
     N_("table (the default on a terminal), csv (the default into a file\n"
        "or pipe) or jsonl (JSON Lines); times are UTC, ISO 8601"),
     [](O &o, V v) -> const char * {
         // "json" is taken as jsonl too, though the help and the error text name only jsonl.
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
    {"verbose", 'v', "", Every & ~CommandsWithoutDevice | Plot, HelpGroup::Output,
     N_("log every transaction on standard error: its bytes, the\n"
        "acknowledge and the adapter's system error (ENXIO, ETIMEDOUT...)"),
     [](O &o, V) -> const char * {
         // The row's set, Every & ~CommandsWithoutDevice | Plot, groups as (Every &
         // ~CommandsWithoutDevice) | Plot because & binds before |. It covers every command that
         // opens a device, plus plot. The quiet row's set adds db as well.
         o.verbose = true;
         return nullptr;
     }},
    {"quiet", 'q', "", (Every & ~CommandsWithoutDevice) | Plot | Db, HelpGroup::Output,
     N_("no connection line and no progress; errors are still said"),
     [](O &o, V) -> const char * {
         o.quiet = true;
         return nullptr;
     }},
    {"watch", 0, "", Status, HelpGroup::Status,
     N_("read every 100 ms until Ctrl+C and print a line at each change"),
     [](O &o, V) -> const char * {
         // Only status takes --watch. The parser refuses it with any other command, as it refuses
         // any option whose commands lack the command's bit.
         o.watch = true;
         return nullptr;
     }},
    {"divider", 0, "N", Write, HelpGroup::Write, N_("division ratio, 1-32767"),
     [](O &o, V v) -> const char * {
         const auto n = TryStrToInt(v);
         if (!n)
             return _("a whole number (decimal, $ or 0x for hexadecimal)");
         // fieldGiven is set only by divider, step and ports, the options that only write takes.
         // cp, test and booster leave it alone, because tune and sweep take them too.
         o.divider = static_cast<std::uint32_t>(*n);
         o.fieldGiven = true;
         return nullptr;
     }},
    {"step", 0, "KHZ", Write, HelpGroup::Write, N_("step size: %s, %s (the default) or %s"),
     [](O &o, V v) -> const char * {
         const auto &steps = Chip.referenceSteps;
         const auto rs = std::find_if(steps.begin(), steps.end(),
                                      [&](const ReferenceStepChoice &c) { return c.word == v; });
         if (rs == steps.end())
             return Said(StepChoices(_("step size, kHz: %s, %s or %s")));
         // The step word is matched exactly, and fields keeps its position in referenceSteps, not
         // its kHz value.
         o.fields.rsIndex = static_cast<int>(rs - steps.begin());
         o.fieldGiven = true;
         return nullptr;
     },
     [](const char *help) { return StepChoices(help); }},
    {"cp", 0, "UA", Write | Tuning, HelpGroup::Write,
     N_("charge pump current, uA: %d (the default) or %d"),
     [](O &o, V v) -> const char * {
         const auto ua = TryStrToInt(v);
         // The round trip through std::to_string lets through only plain decimal text, without a
         // plus sign or leading zeros. "0x32" parses to 50, but "50" differs from the text, so it
         // is refused before ChargePumpIndex is asked. A nullopt from ChargePumpIndex, for any
         // other current, gives the same error.
         const auto cp = ua && std::to_string(*ua) == v ? ChargePumpIndex(Chip, *ua) : std::nullopt;
         if (!cp)
             return Said(Format(_("charge pump current, uA: %d or %d"), Chip.chargePumpUA[0],
                                Chip.chargePumpUA[1]));
         o.fields.cpIndex = *cp;
         return nullptr;
     },
     [](const char *help) { return Format(help, Chip.chargePumpUA[0], Chip.chargePumpUA[1]); }},
    {"test", 0, "LIST", Write | Tuning, HelpGroup::Write,
     N_("test bits: %s (comma-separated) or none"),
     [](O &o, V v) -> const char * {
         // The three flags go into t0, t1 and t2 in the order of Chip.testBits; "none" clears all
         // three.
         std::array<bool, 3> t{};
         if (!ParseList(v, Chip.testBits, t))
             return Said(Format(_("test bits, comma-separated (%s), or none"),
                                Words(Chip.testBits, ", ").c_str()));
         o.fields.t0 = t[0];
         o.fields.t1 = t[1];
         o.fields.t2 = t[2];
         return nullptr;
     },
     [](const char *help) { return Format(help, Words(Chip.testBits, ",").c_str()); }},
    {"booster", 0, "", Write | Tuning, HelpGroup::Write, N_("switch the weak-signal booster on"),
     [](O &o, V) -> const char * {
         o.fields.booster = true;
         return nullptr;
     }},
    {"ports", 0, "LIST", Write, HelpGroup::Write, N_("output ports: %s (comma-separated) or none"),
     [](O &o, V v) -> const char * {
         // The list is parsed straight into fields.ports, whose array size caps which port words
         // may be named.
         if (!ParseList(v, Chip.ports, o.fields.ports))
             return Said(Format(_("ports, comma-separated (%s ... %s), or none"),
                                std::string(Chip.ports.front()).c_str(),
                                std::string(Chip.ports.back()).c_str()));
         o.fieldGiven = true;
         return nullptr;
     },
     [](const char *help) { return Format(help, Words(Chip.ports, ",").c_str()); }},
    {"if", 0, "KHZ", Tuning, HelpGroup::Receiver, N_("intermediate frequency, kHz (%d by default)"),
     [](O &o, V v) { return KHz(o.ifKHz, v, MaxIfEditKHz); },
     [](const char *help) { return Format(help, static_cast<int>(DefaultIfKHz)); }},
    {"low-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     N_("oscillator frequency of the %s/%s change, kHz (%d by default)"),
     [](O &o, V v) { return KHz(o.lowMaxKHz, v, MaxFrequencyEditKHz); },
     [](const char *help) { return BandChange(help, BandLow, DefaultLowMaxKHz); }},
    {"mid-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     N_("oscillator frequency of the %s/%s change, kHz (%d by default)"),
     [](O &o, V v) { return KHz(o.midMaxKHz, v, MaxFrequencyEditKHz); },
     [](const char *help) { return BandChange(help, BandMid, DefaultMidMaxKHz); }},
    {"band", 0, "BAND", Tuning, HelpGroup::Receiver,
     N_("%s, %s or %s instead of choosing the band by the limits"),
     [](O &o, V v) -> const char * {
         // The band's index among the chip's band words is what gets stored.
         const auto band = WordIndex(Chip.bands, v);
         if (!band)
             return Said(BandChoices(_("band: %s, %s or %s")));
         o.band = *band;
         return nullptr;
     },
     [](const char *help) { return BandChoices(help); }},
    {"settle", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("pause after the write before the first poll (0 by default)"),
     [](O &o, V v) { return Milliseconds(o.settle, v, 0); }},
    {"poll", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("interval between polls of the lock bit (0 by default: one read after another)"),
     [](O &o, V v) { return Milliseconds(o.poll, v, 0); }},
    {"timeout", 0, "MS", Tuning, HelpGroup::Receiver,
     N_("longest wait for the lock (%lld by default)"),
     [](O &o, V v) { return Milliseconds(o.timeout, v, 0); },
     [](const char *help) {
         // The default's count goes through long long to match the %lld in the help text.
         return Format(help, static_cast<long long>(DefaultLockTimeout.count()));
     }},
    {"reconnect-wait", 0, "SECONDS", Tuning, HelpGroup::Receiver,
     N_("how long to wait for a lost device to come back, s (5 by default)"),
     [](O &o, V v) -> const char * {
         // Up to an hour, 0 included.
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
    {"listen", 0, "ADDRESS:PORT", Serve | Line, HelpGroup::Connection,
     N_("(serve) where to take SCPI clients; 127.0.0.1:5025 by default;\n"
        "(line serve) where to serve the page; 127.0.0.1:8080 by default"),
     [](O &o, V v) -> const char * {
         o.listen = v;
         return nullptr; // checked by serve, which knows the address forms
     }},
    {"idle-timeout", 0, "SECONDS", Serve, HelpGroup::Connection,
     N_("(serve) close a session that sends nothing for this long, s; 0: never (%lld by "
        "default)"),
     [](O &o, V v) -> const char * {
         // 0 is let through, and the help reads it as "never". idleTimeout stays unset when the
         // option is absent, so serve keeps ScpiServer's default, which the help prints.
         const auto s = Number(v, 0, 86400);
         if (!s)
             return _("seconds, from 0 to 86400");
         o.idleTimeout = std::chrono::seconds(*s);
         return nullptr;
     },
     [](const char *help) {
         return Format(help, static_cast<long long>(ScpiServer::DefaultIdleTimeout.count()));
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
         // An empty folder is refused, because an empty reportFolder already means no reports. An
         // empty --report would otherwise look given but do nothing.
         if (v.empty())
             return _("a folder");
         o.reportFolder = v;
         return nullptr;
     }},
    {"station-db", 0, "FILE", Test | Report | Repair | Db, HelpGroup::Records,
     N_("the station's database (SQLite); by default\n"
        "$XDG_DATA_HOME/tuner-panel/station.sqlite"),
     [](O &o, V v) -> const char * {
         // Empty is refused for the same reason: an empty stationDb means DefaultStationDbPath(),
         // not a file the user named.
         if (v.empty())
             return _("a file");
         o.stationDb = v;
         return nullptr;
     }},
    {"station", 0, "NAME", Test | Repair | Db, HelpGroup::Records,
     N_("this station's name in the line; the computer's name by default"),
     [](O &o, V v) -> const char * {
         // CheckStationName gives an empty text for a good name and the reason otherwise. Said
         // keeps that reason alive after why goes out of scope at the return.
         if (const std::string why = CheckStationName(v); !why.empty())
             return Said(why);
         o.station = v;
         return nullptr;
     }},
    {"purpose", 0, "WORD", Test, HelpGroup::Records,
     N_("(test) production (the default: counted in the yield), golden,\n"
        "engineering...: a check of the station stays out of the yield"),
     [](O &o, V v) -> const char * {
         // IsRunPurpose decides which words count. When the option is absent, purpose keeps
         // "production".
         if (!IsRunPurpose(v))
             return _("a word of small Latin letters, such as production, golden or "
                      "engineering");
         o.purpose = v;
         return nullptr;
     }},
    {"line", 0, "CONNINFO", Db | Line, HelpGroup::Records,
     N_("(db sync, line serve) the line database, as libpq takes it:\n"
        "postgresql://host/db or host=... dbname=...; its password from\n"
        "~/.pgpass or PGPASSFILE, never here"),
     [](O &o, V v) -> const char * {
         o.line = v; // one with a password is refused by db sync and line, which never repeat it
         return nullptr;
     }},
    {"every", 0, "SECONDS", Db, HelpGroup::Records,
     N_("(db sync) send again every SECONDS until Ctrl+C; once by default"),
     [](O &o, V v) -> const char * {
         // From 1 s up to 86400 s, which is a day. When every is unset, db sync runs once.
         const auto s = Number(v, 1, 86400);
         if (!s)
             return _("seconds, from 1 to 86400");
         o.every = std::chrono::seconds(*s);
         return nullptr;
     }},
    {"technician", 0, "NAME", Repair, HelpGroup::Records,
     N_("(repair) who repaired the unit (needed)"),
     [](O &o,
        V v) -> const char
                 * {
                     // Stored as given, empty text included.
                     o.technician = v;
                     return nullptr;
                 }},
    {"code", 0, "CODE", Repair, HelpGroup::Records,
     N_("(repair) the repair's code, as the factory's list has it (needed)"),
     [](O &o, V v) -> const char * {
         o.repairCode = v;
         return nullptr;
     }},
    {"note", 0, "TEXT", Repair, HelpGroup::Records, N_("(repair) what was done"),
     [](O &o, V v) -> const char * {
         o.note = v;
         return nullptr;
     }},
    {"output", 'o', "FILE", Plot, HelpGroup::Output,
     N_("(plot) the picture's file: .png, .svg or .pdf"),
     [](O &o,
        V v) -> const char
                 * {
                     // The parser refuses plot when this is still empty after all options are
                     // applied.
                     o.output = v;
                     return nullptr;
                 }},
    {"day", 0, "YYYY-MM-DD", Report, HelpGroup::Output,
     N_("(report) only the units of that day (UTC), from its day log"),
     [](O &o, V v) -> const char * {
         if (!IsDayLogDay(v))
             return _("a date, YYYY-MM-DD");
         // Only a text that IsDayLogDay accepts is stored.
         o.day = v;
         return nullptr;
     }},
    {"silent-after", 0, "MINUTES", Line, HelpGroup::Records,
     N_("(line serve) a station silent for longer stands out (10 by default)"),
     [](O &o, V v) -> const char * {
         // From 1 to 10080 minutes: 7 days times 24 hours times 60 minutes is 10080, a week.
         const auto m = Number(v, 1, 10080);
         if (!m)
             return _("minutes, from 1 to 10080");
         o.silentAfterMinutes = *m;
         return nullptr;
     }},
    {"help", 'h', "", Every, HelpGroup::General, N_("this help"),
     [](O &o, V) -> const char
                     * {
                         // The parser applies help and version before it looks for a command. So
                         // --help works on its own, and it wins over a missing or unknown command.
                         o.help = true;
                         return nullptr;
                     }},
    {"version", 'V', "", Every, HelpGroup::General, N_("version"),
     [](O &o, V) -> const char
                     * {
                         o.version = true;
                         return nullptr;
                     }},
};

// The connection options' help in tuner-cli's words, translated (backend/ has the panel's,
// fixed in Russian); a row not named here keeps backend/'s.
std::string_view ConnectionHelp(const BackendOptionRow &b)
{
    // Maps option names to English texts, marked with N_ only so the texts are extracted for
    // translation; HelpLine translates them when the help is built. The views point into string
    // literals, so they stay valid for the program's whole run.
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
    // Connection rows come first and have no apply. TakeBackendOptions has already removed them
    // from the line, so the parser treats one that still reaches it as unknown. They stay in the
    // table for the help and for the check that the command takes connection options.
    std::vector<CliOptionRow> rows;
    // The connection options reach the chip: every command takes them but list, plot and report.
    for (const BackendOptionRow &b : BackendOptionRows())
        rows.push_back({b.name, b.shortName, b.valueName, Every & ~CommandsWithoutDevice,
                        HelpGroup::Connection, ConnectionHelp(b), nullptr});
    // The program's own rows follow, in OwnRows order, which is also their order within each group
    // of the help.
    rows.insert(rows.end(), std::begin(OwnRows), std::end(OwnRows));
    return rows;
}

} // namespace

const std::vector<CliOptionRow> &CliOptionTable()
{
    // Built once, on the first call, and never changed afterwards. The row pointers that
    // CliOptionNamed returns and the parser holds therefore stay valid.
    static const std::vector<CliOptionRow> table = MakeTable();
    return table;
}

const CliOptionRow *CliOptionNamed(const std::string &arg)
{
    const std::vector<CliOptionRow> &table = CliOptionTable();
    const CliOptionRow *found = nullptr;
    // Only an argument of exactly two characters counts as a short option: "-v" is found, but
    // "-vq" is not.
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
        // The loop keeps going after a match, so if two rows share a name, the last one wins.
        for (const CliOptionRow &r : table)
            if (r.shortName == arg[1])
                found = &r;
    } else if (arg.rfind("--", 0) == 0) {
        // The name ends at '=' or at the end of the text. For "--timeout=500", find gives 9 and
        // the name is the 7 characters "timeout". With no '=', npos minus 2 is a count past the
        // end, which substr cuts down to the rest of the text.
        const std::string name = arg.substr(2, arg.find('=') - 2);
        for (const CliOptionRow &r : table)
            if (r.name == name)
                found = &r;
    }
    // nullptr for a lone "-", for a bundle such as "-vq" and for an unknown name.
    return found;
}

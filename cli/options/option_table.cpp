// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/option_table.h"

#include "backend/backend_options.h"
#include "tuner/int_text.h"

#include <algorithm>
#include <optional>

namespace {

constexpr CliCommandRow Commands[] = {
    {CliCommand::List, "list"},   {CliCommand::Detect, "detect"}, {CliCommand::Status, "status"},
    {CliCommand::Write, "write"}, {CliCommand::Tune, "tune"},     {CliCommand::Sweep, "sweep"},
    {CliCommand::Plot, "plot"},
};

constexpr CommandSet List = CommandBit(CliCommand::List);
constexpr CommandSet Detect = CommandBit(CliCommand::Detect);
constexpr CommandSet Status = CommandBit(CliCommand::Status);
constexpr CommandSet Write = CommandBit(CliCommand::Write);
constexpr CommandSet Tune = CommandBit(CliCommand::Tune);
constexpr CommandSet Sweep = CommandBit(CliCommand::Sweep);
constexpr CommandSet Plot = CommandBit(CliCommand::Plot);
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
        return min == 1 ? "миллисекунды, от 1 до 60000" : "миллисекунды, от 0 до 60000";
    out = std::chrono::milliseconds(*v);
    return nullptr;
}

// The receiver page's edits: five digits for the IF, six for the limits.
const char *KHz(std::int32_t &out, const std::string &value, std::int32_t max)
{
    const auto v = Number(value, 0, max);
    if (!v)
        return max == 99999 ? "частота, кГц, от 0 до 99999" : "частота, кГц, от 0 до 999999";
    out = *v;
    return nullptr;
}

using O = CliOptions;
using V = const std::string &;

// tuner-cli's own options, each with what it does to CliOptions.
const CliOptionRow OwnRows[] = {
    {"address", 0, "A", OnTheChip, HelpGroup::Connection,
     "адрес микросхемы: 0x60–0x63 (7 бит) или 0xC0, 0xC2, 0xC4, 0xC6\n"
     "(байт адреса записи); по умолчанию 0xC2",
     [](O &o, V v) -> const char * {
         const auto ab = ParseChipAddress(v);
         if (!ab)
             return "адрес микросхемы задается 7-битным (0x60, 0x61, 0x62, 0x63) или байтом "
                    "адреса записи (0xC0, 0xC2, 0xC4, 0xC6)";
         o.ab = *ab;
         o.addressGiven = true;
         return nullptr;
     }},
    {"format", 0, "FORMAT", Every, HelpGroup::Output,
     "table (по умолчанию в терминале), csv (по умолчанию в файл или\n"
     "канал) или jsonl (JSON Lines); время — UTC, ISO 8601",
     [](O &o, V v) -> const char * {
         if (v == "table")
             o.format = OutputFormat::Table;
         else if (v == "csv")
             o.format = OutputFormat::Csv;
         else if (v == "jsonl" || v == "json")
             o.format = OutputFormat::JsonLines;
         else
             return "допустимы table, csv, jsonl";
         return nullptr;
     }},
    {"watch", 0, "", Status, HelpGroup::Status,
     "читать каждые 100 мс до Ctrl+C и выводить строку при изменении",
     [](O &o, V) -> const char * {
         o.watch = true;
         return nullptr;
     }},
    {"divider", 0, "N", Write, HelpGroup::Write, "коэффициент деления, 1–32767",
     [](O &o, V v) -> const char * {
         const auto n = TryStrToInt(v);
         if (!n)
             return "нужно целое число (десятичное, $ или 0x для шестнадцатеричного)";
         o.divider = static_cast<std::uint32_t>(*n);
         o.fieldGiven = true;
         return nullptr;
     }},
    {"step", 0, "KHZ", Write, HelpGroup::Write, "шаг сетки: 62.5, 50 (по умолчанию) или 31.25",
     [](O &o, V v) -> const char * {
         if (v == "62.5")
             o.rsIndex = 0;
         else if (v == "50")
             o.rsIndex = 1;
         else if (v == "31.25")
             o.rsIndex = 2;
         else
             return "шаг сетки, кГц: 62.5, 50 или 31.25";
         o.fieldGiven = true;
         return nullptr;
     }},
    {"cp", 0, "UA", Write | Tuning, HelpGroup::Write, "ток накачки, мкА: 20 (по умолчанию) или 100",
     [](O &o, V v) -> const char * {
         if (v == "20")
             o.cpIndex = 0;
         else if (v == "100")
             o.cpIndex = 1;
         else
             return "ток накачки, мкА: 20 или 100";
         return nullptr;
     }},
    {"test", 0, "LIST", Write | Tuning, HelpGroup::Write,
     "тестовые биты: T0,T1,T2 (через запятую) или none",
     [](O &o, V v) -> const char * {
         bool t[3];
         if (!ParseList(v, 'T', 3, t))
             return "тестовые биты через запятую (T0, T1, T2) или none";
         o.t0 = t[0];
         o.t1 = t[1];
         o.t2 = t[2];
         return nullptr;
     }},
    {"booster", 0, "", Write | Tuning, HelpGroup::Write, "включить усилитель слабого сигнала",
     [](O &o, V) -> const char * {
         o.booster = true;
         return nullptr;
     }},
    {"ports", 0, "LIST", Write, HelpGroup::Write,
     "выходные порты: P0,P1,P2,P3,P4 (через запятую) или none",
     [](O &o, V v) -> const char * {
         if (!ParseList(v, 'P', 5, o.ports))
             return "порты через запятую (P0 ... P4) или none";
         o.fieldGiven = true;
         return nullptr;
     }},
    {"if", 0, "KHZ", Tuning, HelpGroup::Receiver, "промежуточная частота, кГц (по умолчанию 38000)",
     [](O &o, V v) { return KHz(o.ifKHz, v, 99999); }},
    {"low-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     "частота гетеродина перехода LOW/MID, кГц (по умолчанию 184000)",
     [](O &o, V v) { return KHz(o.lowMaxKHz, v, 999999); }},
    {"mid-max", 0, "KHZ", Tuning, HelpGroup::Receiver,
     "частота гетеродина перехода MID/HIGH, кГц (по умолчанию 478000)",
     [](O &o, V v) { return KHz(o.midMaxKHz, v, 999999); }},
    {"band", 0, "BAND", Tuning, HelpGroup::Receiver,
     "LOW, MID или HIGH вместо автоматического выбора диапазона",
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
             return "диапазон: LOW, MID или HIGH";
         return nullptr;
     }},
    {"settle", 0, "MS", Tuning, HelpGroup::Receiver,
     "пауза после записи до первого опроса (по умолчанию 10)",
     [](O &o, V v) { return Milliseconds(o.settle, v, 0); }},
    {"poll", 0, "MS", Tuning, HelpGroup::Receiver, "интервал опроса бита захвата (по умолчанию 10)",
     [](O &o, V v) { return Milliseconds(o.poll, v, 1); }},
    {"timeout", 0, "MS", Tuning, HelpGroup::Receiver,
     "предельное время ожидания захвата (по умолчанию 200)",
     [](O &o, V v) { return Milliseconds(o.timeout, v, 0); }},
    {"plot", 0, "FILE", Sweep, HelpGroup::Receiver,
     "(sweep) рисунок: захват, время захвата и АЦП по частоте (.png, .svg, .pdf)",
     [](O &o, V v) -> const char * {
         o.plot = v;
         return nullptr;
     }},
    {"label", 0, "TEXT", Tuning, HelpGroup::Receiver,
     "что измеряется (номер селектора, «до ремонта»): в сведениях о записи\n"
     "и в легенде рисунка",
     [](O &o, V v) -> const char * {
         o.label = v;
         return nullptr;
     }},
    {"output", 'o', "FILE", Plot, HelpGroup::Output,
     "(plot) файл рисунка: .png, .svg или .pdf",
     [](O &o, V v) -> const char * {
         o.output = v;
         return nullptr;
     }},
    {"help", 'h', "", Every, HelpGroup::General, "эта справка",
     [](O &o, V) -> const char * {
         o.help = true;
         return nullptr;
     }},
    {"version", 'V', "", Every, HelpGroup::General, "версия",
     [](O &o, V) -> const char * {
         o.version = true;
         return nullptr;
     }},
};

std::vector<CliOptionRow> MakeTable()
{
    std::vector<CliOptionRow> rows;
    // The connection options reach the chip: every command takes them but list and plot.
    for (const BackendOptionRow &b : BackendOptionRows())
        rows.push_back({b.name, b.shortName, b.valueName, Every & ~List & ~Plot, HelpGroup::Connection,
                        b.help, nullptr});
    rows.insert(rows.end(), std::begin(OwnRows), std::end(OwnRows));
    return rows;
}

} // namespace

std::span<const CliCommandRow> CliCommands() { return Commands; }

const CliCommandRow *CliCommandByName(std::string_view name)
{
    const auto row = std::find_if(std::begin(Commands), std::end(Commands),
                                  [name](const CliCommandRow &r) { return r.name == name; });
    return row == std::end(Commands) ? nullptr : row;
}

std::string CliCommandNames()
{
    std::string names;
    for (const CliCommandRow &c : Commands)
        names += (names.empty() ? "" : ", ") + std::string(c.name);
    return names;
}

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

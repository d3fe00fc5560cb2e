// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_options.h"

#include "tuner/int_text.h"

#include <algorithm>
#include <set>

namespace {

struct KnownOption
{
    const char *name;
    bool takesValue;
};

constexpr KnownOption KnownOptions[] = {
    {"simulate", false}, {"port", true},    {"trace", true},  {"i2c", true},
    {"force", false},    {"address", true}, {"format", true}, {"watch", false},
    {"divider", true},   {"step", true},    {"cp", true},     {"test", true},
    {"booster", false},  {"ports", true},   {"if", true},     {"low-max", true},
    {"mid-max", true},   {"band", true},    {"settle", true}, {"poll", true},
    {"timeout", true},   {"plot", true},    {"help", false},  {"version", false},
};

// Which options each command takes, besides --help and --format.
const std::set<std::string> BackendOptions{"simulate", "port", "trace", "i2c", "force"};
const std::set<std::string> FieldOptions{"divider", "step", "cp", "test", "booster", "ports"};
const std::set<std::string> ReceiverOptions{"cp",      "test", "booster", "if",   "low-max",
                                            "mid-max", "band", "settle",  "poll", "timeout"};

bool Allowed(const std::string &command, const std::string &option)
{
    if (option == "help" || option == "version" || option == "format")
        return true;
    if (command == "list")
        return false;
    if (BackendOptions.count(option))
        return true;
    if (command == "detect")
        return false;
    if (option == "address")
        return true;
    if (command == "status")
        return option == "watch";
    if (command == "write")
        return FieldOptions.count(option) > 0;
    if (command == "tune")
        return ReceiverOptions.count(option) > 0;
    if (command == "sweep")
        return ReceiverOptions.count(option) > 0 || option == "plot";
    return false;
}

const std::set<std::string> Commands{"list", "detect", "status", "write", "tune", "sweep"};

std::string Quoted(const std::string &s) { return "«" + s + "»"; }

std::optional<std::int32_t> Number(const std::string &text, std::int32_t min, std::int32_t max)
{
    const auto v = TryStrToInt(text);
    if (!v || *v < min || *v > max)
        return std::nullopt;
    return v;
}

// "P0,P2" or "none"; false for anything else.
bool ParseList(const std::string &text, const char *prefix, int count, bool *out)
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
        if (item.size() != 2 || item[0] != prefix[0] || item[1] < '0' || item[1] >= '0' + count)
            return false;
        out[item[1] - '0'] = true;
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::uint8_t> ParseChipAddress(const std::string &text)
{
    const auto v = TryStrToInt(text);
    if (!v)
        return std::nullopt;
    if (*v >= 0x60 && *v <= 0x63)
        return static_cast<std::uint8_t>(*v << 1);
    if (*v == 0xC0 || *v == 0xC2 || *v == 0xC4 || *v == 0xC6)
        return static_cast<std::uint8_t>(*v);
    return std::nullopt;
}

ParsedCommandLine ParseCliCommandLine(const std::vector<std::string> &args)
{
    ParsedCommandLine r;
    CliOptions &o = r.options;
    std::vector<std::pair<std::string, std::string>> given; // in order, checked below
    std::vector<std::string> positional;
    bool onlyPositional = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        if (arg == "-h")
            arg = "--help";
        else if (arg == "-V")
            arg = "--version";
        else if (arg == "-f")
            arg = "--force";
        if (arg.rfind("--", 0) != 0) {
            r.error = "неизвестный ключ " + Quoted(args[i]);
            return r;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> value;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const auto known = std::find_if(std::begin(KnownOptions), std::end(KnownOptions),
                                        [&](const KnownOption &s) { return name == s.name; });
        if (known == std::end(KnownOptions)) {
            r.error = "неизвестный ключ " + Quoted(args[i]);
            return r;
        }
        if (known->takesValue && !value) {
            if (i + 1 >= args.size()) {
                r.error = "после ключа --" + name + " нужно значение";
                return r;
            }
            value = args[++i];
        } else if (!known->takesValue && value) {
            r.error = "ключ --" + name + " не принимает значения";
            return r;
        }
        given.emplace_back(name, value.value_or(""));
    }

    for (const auto &[name, value] : given) {
        if (name == "help")
            o.help = true;
        if (name == "version")
            o.version = true;
    }
    if (o.help || o.version)
        return r;

    if (positional.empty()) {
        r.error = "не указана команда (list, detect, status, write, tune, sweep)";
        return r;
    }
    o.command = positional.front();
    o.args.assign(positional.begin() + 1, positional.end());
    if (!Commands.count(o.command)) {
        r.error = "неизвестная команда " + Quoted(o.command) +
                  "; команды: list, detect, status, write, tune, sweep";
        return r;
    }

    int backends = 0;
    for (const auto &option : given) {
        // Named, not bound: a lambda below uses them, and clang 14 cannot capture a binding.
        const std::string &name = option.first;
        const std::string &value = option.second;
        if (!Allowed(o.command, name)) {
            r.error = "ключ --" + name + " не относится к команде " + o.command;
            return r;
        }
        auto bad = [&](const std::string &what) {
            r.error = "неверное значение " + Quoted(value) + " ключа --" + name + ": " + what;
        };
        if (name == "simulate") {
            o.backend.kind = BackendRequest::Kind::Simulated;
            ++backends;
        } else if (name == "port") {
            o.backend.kind = BackendRequest::Kind::ParallelPort;
            o.backend.device = value;
            ++backends;
        } else if (name == "i2c") {
            o.backend.kind = BackendRequest::Kind::I2c;
            o.backend.device = value;
            ++backends;
        } else if (name == "trace") {
            o.backend.tracePath = value;
        } else if (name == "force") {
            o.backend.force = true;
        } else if (name == "address") {
            const auto ab = ParseChipAddress(value);
            if (!ab) {
                bad("адрес микросхемы задается 7-битным (0x60, 0x61, 0x62, 0x63) или байтом "
                    "адреса записи (0xC0, 0xC2, 0xC4, 0xC6)");
                return r;
            }
            o.ab = *ab;
            o.addressGiven = true;
        } else if (name == "format") {
            if (value == "table")
                o.format = OutputFormat::Table;
            else if (value == "csv")
                o.format = OutputFormat::Csv;
            else if (value == "jsonl" || value == "json")
                o.format = OutputFormat::JsonLines;
            else {
                bad("допустимы table, csv, jsonl");
                return r;
            }
        } else if (name == "watch") {
            o.watch = true;
        } else if (name == "divider") {
            const auto v = TryStrToInt(value);
            if (!v) {
                bad("нужно целое число (десятичное, $ или 0x для шестнадцатеричного)");
                return r;
            }
            o.divider = static_cast<std::uint32_t>(*v);
            o.fieldGiven = true;
        } else if (name == "step") {
            if (value == "62.5")
                o.rsIndex = 0;
            else if (value == "50")
                o.rsIndex = 1;
            else if (value == "31.25")
                o.rsIndex = 2;
            else {
                bad("шаг сетки, кГц: 62.5, 50 или 31.25");
                return r;
            }
            o.fieldGiven = true;
        } else if (name == "cp") {
            if (value == "20")
                o.cpIndex = 0;
            else if (value == "100")
                o.cpIndex = 1;
            else {
                bad("ток накачки, мкА: 20 или 100");
                return r;
            }
        } else if (name == "test") {
            bool t[3];
            if (!ParseList(value, "T", 3, t)) {
                bad("тестовые биты через запятую (T0, T1, T2) или none");
                return r;
            }
            o.t0 = t[0];
            o.t1 = t[1];
            o.t2 = t[2];
        } else if (name == "booster") {
            o.booster = true;
        } else if (name == "ports") {
            if (!ParseList(value, "P", 5, o.ports)) {
                bad("порты через запятую (P0 ... P4) или none");
                return r;
            }
            o.fieldGiven = true;
        } else if (name == "if" || name == "low-max" || name == "mid-max") {
            // The receiver page's edits: five digits for the IF, six for the limits.
            const auto v = Number(value, 0, name == "if" ? 99999 : 999999);
            if (!v) {
                bad(name == "if" ? "частота, кГц, от 0 до 99999" : "частота, кГц, от 0 до 999999");
                return r;
            }
            (name == "if" ? o.ifKHz : name == "low-max" ? o.lowMaxKHz : o.midMaxKHz) = *v;
        } else if (name == "band") {
            std::string b = value;
            std::transform(b.begin(), b.end(), b.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            if (b == "LOW")
                o.band = 0;
            else if (b == "MID")
                o.band = 1;
            else if (b == "HIGH")
                o.band = 2;
            else {
                bad("диапазон: LOW, MID или HIGH");
                return r;
            }
        } else if (name == "settle" || name == "poll" || name == "timeout") {
            const auto v = Number(value, name == "poll" ? 1 : 0, 60000);
            if (!v) {
                bad(name == "poll" ? "миллисекунды, от 1 до 60000" : "миллисекунды, от 0 до 60000");
                return r;
            }
            (name == "settle" ? o.settle
             : name == "poll" ? o.poll
                              : o.timeout) = std::chrono::milliseconds(*v);
        } else if (name == "plot") {
            o.plot = value;
        }
    }
    if (backends > 1) {
        r.error = "ключи --simulate, --port и --i2c исключают друг друга";
        return r;
    }
    if (o.backend.kind != BackendRequest::Kind::I2c && o.backend.force) {
        r.error = "ключ --force относится только к шине I2C (--i2c)";
        return r;
    }

    // Positional arguments of each command.
    const std::size_t n = o.args.size();
    const bool rawWrite = o.command == "write" && n > 0;
    const bool fieldOption = std::any_of(given.begin(), given.end(), [](const auto &option) {
        return FieldOptions.count(option.first) > 0 || option.first == "address";
    });
    if (rawWrite && fieldOption) {
        r.error = "write: либо пять байтов, либо ключи полей (--divider, --step, --cp, --test, "
                  "--booster, --ports), но не вместе";
        return r;
    }
    if ((o.command == "list" || o.command == "detect" || o.command == "status") && n != 0)
        r.error = o.command + ": лишние аргументы";
    else if (o.command == "write" && n != 0 && n != 5)
        r.error = "write: нужно пять байтов: AB DB1 DB2 CB BSB";
    else if (o.command == "write" && n == 0 && !o.divider)
        r.error = "write: укажите пять байтов (AB DB1 DB2 CB BSB) или делитель (--divider N)";
    else if (o.command == "tune" && n != 1)
        r.error = "tune: нужна одна частота приема, кГц";
    else if (o.command == "sweep" && n != 3)
        r.error = "sweep: нужны начальная и конечная частоты и шаг, кГц: FROM TO STEP";
    return r;
}

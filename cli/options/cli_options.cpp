// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/cli_options.h"

#include "backend/backend_options.h"
#include "cli/options/option_table.h"
#include "tuner/int_text.h"

#include <algorithm>
#include <optional>

namespace {

std::string Quoted(const std::string &s) { return "«" + s + "»"; }

// The first of args that TakeBackendOptions took, rest being what it left; nullptr when it took
// none.
const CliOptionRow *FirstConnectionOption(const std::vector<std::string> &args,
                                          const std::vector<std::string> &rest)
{
    std::size_t kept = 0;
    for (const std::string &arg : args) {
        if (kept < rest.size() && arg == rest[kept])
            ++kept;
        else
            return CliOptionNamed(arg);
    }
    return nullptr;
}

// "--divider, --step, --cp, --test, --booster, --ports": the main page's fields.
std::string FieldOptionNames()
{
    std::string names;
    for (const CliOptionRow &row : CliOptionTable())
        if (row.group == HelpGroup::Write)
            names += (names.empty() ? "--" : ", --") + std::string(row.name);
    return names;
}

struct GivenOption
{
    const CliOptionRow *row;
    std::string value;
};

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

    // The connection options first, by the rules both programs share; then the rest here.
    const BackendOptionsParse connection = TakeBackendOptions(args);
    if (!connection.error.empty()) {
        r.error = connection.error;
        return r;
    }
    o.backend = connection.options.request;

    std::vector<GivenOption> given; // in order, checked below
    std::vector<std::string> positional;
    bool onlyPositional = false;
    const std::vector<std::string> &rest = connection.rest;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string &arg = rest[i];
        if (onlyPositional || arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPositional = true;
            continue;
        }
        const CliOptionRow *row = CliOptionNamed(arg);
        if (!row || !row->apply) { // connection options were all taken above

            r.error = "неизвестный ключ " + Quoted(arg);
            return r;
        }
        const std::string option = "--" + std::string(row->name);
        const auto eq = arg.find('=');
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
            value = arg.substr(eq + 1);
        if (row->takesValue() && !value) {
            if (i + 1 >= rest.size()) {
                r.error = "после ключа " + option + " нужно значение";
                return r;
            }
            value = rest[++i];
        } else if (!row->takesValue() && value) {
            r.error = "ключ " + option + " не принимает значения";
            return r;
        }
        given.push_back({row, value.value_or("")});
    }

    // --help and --version win over everything else on the line, even a missing command.
    for (const GivenOption &g : given)
        if (g.row->name == "help" || g.row->name == "version")
            g.row->apply(o, g.value);
    if (o.help || o.version)
        return r;

    if (positional.empty()) {
        r.error = "не указана команда (" + CliCommandNames() + ")";
        return r;
    }
    o.command = positional.front();
    o.args.assign(positional.begin() + 1, positional.end());
    const CliCommandRow *command = CliCommandByName(o.command);
    if (!command) {
        r.error = "неизвестная команда " + Quoted(o.command) + "; команды: " + CliCommandNames();
        return r;
    }
    const CommandSet bit = CommandBit(command->command);
    const auto notFor = [&](std::string_view name) {
        r.error = "ключ --" + std::string(name) + " не относится к команде " + o.command;
    };
    if (const CliOptionRow *row = FirstConnectionOption(args, rest);
        row && !(row->commands & bit)) {
        notFor(row->name);
        return r;
    }
    for (const GivenOption &g : given) {
        if (!(g.row->commands & bit)) {
            notFor(g.row->name);
            return r;
        }
        if (const char *what = g.row->apply(o, g.value)) {
            r.error = "неверное значение " + Quoted(g.value) + " ключа --" +
                      std::string(g.row->name) + ": " + what;
            return r;
        }
    }

    // Positional arguments of each command. With five bytes, write takes none of its own
    // options: each one write takes but not every command does shapes the bytes.
    const std::size_t n = o.args.size();
    const bool rawWrite = command->command == CliCommand::Write && n > 0;
    const bool fieldOption = std::any_of(given.begin(), given.end(), [&](const GivenOption &g) {
        return g.row->commands != EveryCommand;
    });
    if (rawWrite && fieldOption) {
        r.error =
            "write: либо пять байтов, либо ключи полей (" + FieldOptionNames() + "), но не вместе";
        return r;
    }
    switch (command->command) {
    case CliCommand::List:
    case CliCommand::Detect:
    case CliCommand::Status:
        if (n != 0)
            r.error = o.command + ": лишние аргументы";
        break;
    case CliCommand::Write:
        if (n != 0 && n != 5)
            r.error = "write: нужно пять байтов: AB DB1 DB2 CB BSB";
        else if (n == 0 && !o.divider)
            r.error = "write: укажите пять байтов (AB DB1 DB2 CB BSB) или делитель (--divider N)";
        break;
    case CliCommand::Tune:
        if (n != 1)
            r.error = "tune: нужна одна частота приема, кГц";
        break;
    case CliCommand::Sweep:
        if (n != 3)
            r.error = "sweep: нужны начальная и конечная частоты и шаг, кГц: FROM TO STEP";
        break;
    case CliCommand::Plot:
        if (n == 0)
            r.error = "plot: укажите файлы записей развертки (CSV или JSON Lines)";
        else if (o.output.empty())
            r.error = "plot: укажите файл рисунка: -o FILE (.png, .svg или .pdf)";
        break;
    }
    return r;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/cli_options.h"

#include "backend/backend_options.h"
#include "backend/connection_kinds.h"
#include "cli/i18n.h"
#include "cli/options/option_table.h"

#include <algorithm>
#include <optional>

namespace {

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

// "--port, --i2c, --simulate": the connection kinds, of which one may be given.
std::string ConnectionKindNames()
{
    std::string names;
    for (const ConnectionKind &kind : ConnectionKinds())
        names += (names.empty() ? "--" : ", --") + std::string(kind.word);
    return names;
}

// The connection options' usage error in the user's language.
std::string ConnectionError(const BackendOptionsParse &p)
{
    using P = BackendOptionsParse::Problem;
    switch (p.problem) {
    case P::NoValue:
        return Format(_("option %s needs a value"), p.option.c_str());
    case P::UnwantedValue:
        return Format(_("option %s takes no value"), p.option.c_str());
    case P::Twice:
        return Format(_("option %s is given twice"), p.option.c_str());
    case P::Exclusive:
        return Format(_("options %s exclude each other"), ConnectionKindNames().c_str());
    case P::WithoutItsKind: // its words are in its kind's row, already in the user's language
    case P::None:
        break;
    }
    return p.error;
}

struct GivenOption
{
    const CliOptionRow *row;
    std::string value;
};

} // namespace

ParsedCommandLine ParseCliCommandLine(const std::vector<std::string> &args)
{
    ParsedCommandLine r;
    CliOptions &o = r.options;

    // The connection options first, by the rules both programs share; then the rest here.
    const BackendOptionsParse connection = TakeBackendOptions(args);
    if (!connection.error.empty()) {
        r.error = ConnectionError(connection);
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

            r.error = Format(_("unknown option \"%s\""), arg.c_str());
            return r;
        }
        const std::string option = "--" + std::string(row->name);
        const auto eq = arg.find('=');
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos)
            value = arg.substr(eq + 1);
        if (row->takesValue() && !value) {
            if (i + 1 >= rest.size()) {
                r.error = Format(_("option %s needs a value"), option.c_str());
                return r;
            }
            value = rest[++i];
        } else if (!row->takesValue() && value) {
            r.error = Format(_("option %s takes no value"), option.c_str());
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
        r.error = Format(_("no command given (%s)"), CliCommandNames().c_str());
        return r;
    }
    o.command = positional.front();
    o.args.assign(positional.begin() + 1, positional.end());
    const CliCommandRow *command = CliCommandByName(o.command);
    if (!command) {
        r.error = Format(_("unknown command \"%s\"; the commands: %s"), o.command.c_str(),
                         CliCommandNames().c_str());
        return r;
    }
    const CommandSet bit = CommandBit(command->command);
    const auto notFor = [&](std::string_view name) {
        r.error = Format(_("option --%s does not apply to the command %s"),
                         std::string(name).c_str(), o.command.c_str());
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
            r.error = Format(_("invalid value \"%s\" of option --%s: %s"), g.value.c_str(),
                             std::string(g.row->name).c_str(), what);
            return r;
        }
    }

    // Positional arguments of each command. With five bytes, write takes none of its own
    // options: each one write takes but not every command does shapes the bytes (--address
    // is the first of them). The message names the ones given.
    const std::size_t n = o.args.size();
    const bool rawWrite = command->command == CliCommand::Write && n > 0;
    std::string shaping;
    for (const GivenOption &g : given)
        if (g.row->commands != EveryCommand)
            shaping += (shaping.empty() ? "--" : ", --") + std::string(g.row->name);
    if (rawWrite && !shaping.empty()) {
        r.error = Format(_("write: the five bytes are the whole frame, address first; %s cannot "
                           "be given with them"),
                         shaping.c_str());
        return r;
    }
    const bool countGood =
        (n >= command->minArgs && n <= command->maxArgs) || (n == 0 && command->orNone);
    if (!countGood)
        r.error = command->countError ? std::string(_(command->countError))
                                      : Format(_("%s: too many arguments"), o.command.c_str());
    // The options a command cannot go without.
    else if (command->command == CliCommand::Write && n == 0 && !o.divider)
        r.error = _("write: give five bytes (AB DB1 DB2 CB BSB) or a divider (--divider N)");
    else if (command->command == CliCommand::Plot && o.output.empty())
        r.error = _("plot: give the picture's file: -o FILE (.png, .svg or .pdf)");
    else if (command->command == CliCommand::Line && o.line.empty())
        r.error = _("line: give the line database: --line postgresql://HOST/DATABASE");
    return r;
}

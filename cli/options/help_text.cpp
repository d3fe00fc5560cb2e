// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/help_text.h"

#include "cli/i18n.h"
#include "cli/options/option_table.h"

namespace {

// Translated whole: a translation may rewrap its lines. The commands follow, from their table.
const char *const Intro = N_(
    "Usage: tuner-cli [OPTIONS] COMMAND [ARGUMENTS]\n"
    "\n"
    "Tests TV channel selectors built on the TDA6508(9) from scripts: finds the chip, reads its\n"
    "status byte, writes the control bytes, tunes to a frequency and sweeps a range. Data go to\n"
    "standard output, messages to standard error, in the language of the locale.\n"
    "\n"
    "Commands:\n");

// Appended after the last option group. It is translated whole, like Intro, so a translation may
// reword the exit-code table and the examples.
const char *const Outro = N_(
    "\n"
    "Exit codes:\n"
    "  0    success\n"
    "  1    a usage error, or a device that cannot be opened or was lost\n"
    "  2    the chip did not acknowledge (no connection to the selector)\n"
    "  3    the chip answered, but the PLL did not lock (tune; in sweep, at one point at least)\n"
    "  130  interrupted (Ctrl+C); what was measured until then has been written\n"
    "  test: 0 the unit passed, 3 it failed, 2 the chip never answered, 1 the run was\n"
    "  incomplete (the device was lost), 130 stopped (Ctrl+C)\n"
    "\n"
    "Examples:\n"
    "  tuner-cli --simulate detect\n"
    "  tuner-cli --i2c 7 status --watch\n"
    "  tuner-cli -v --i2c 0x7 status\n"
    "  tuner-cli --port /dev/parport0 write --divider 2000 --ports P0\n"
    "  tuner-cli --simulate tune 100000\n"
    "  tuner-cli --simulate sweep 50000 900000 1000 --format csv --plot sweep.png > sweep.csv\n"
    "  tuner-cli plot before.csv after.csv -o compare.pdf\n"
    "  tuner-cli --simulate test incoming-inspection.toml --serial TS000001 --report reports\n");

// One heading of the options part of the help. The options under it are the table rows whose group
// equals group.
struct Group
{
    HelpGroup group;
    const char *title; // nullptr: none
    // The options of an earlier group that this group's commands take too, named together on
    // one line with this text; nullptr: none.
    const char *alsoText = nullptr;
    HelpGroup alsoFrom = HelpGroup::General;
    CommandSet commands = 0;
};

// The groups are printed in this order, each after an empty line. General has no title, so help
// and version close the list without a heading. Only Receiver has an "also" line. With the shown
// table, the Write-group rows whose commands include tune or sweep are cp, test and booster, which
// gives "      --cp, --test, --booster" followed by the alsoText.
const Group Groups[] = {
    {HelpGroup::Connection, N_("Connection (as in tuner-panel):")},
    {HelpGroup::Output, N_("Output:")},
    {HelpGroup::Status, "status:"},
    {HelpGroup::Write, N_("write (the fields, as on the \"Main\" page):")},
    {HelpGroup::Receiver,
     N_("tune and sweep (as on the \"Radio receiver\" and \"Settings\" pages):"),
     N_("bits of the control byte, as for write"), HelpGroup::Write,
     CommandBit(CliCommand::Tune) | CommandBit(CliCommand::Sweep)},
    {HelpGroup::Test, N_("test (a production test plan, docs/test-runner.md):")},
    {HelpGroup::Records,
     N_("The station's records (test, report, repair, db; docs/line-database.md):")},
    {HelpGroup::General, nullptr},
};

// The column where every help text starts, and the indent of its continuation lines.
constexpr std::size_t HelpColumn = 26;

// "      --port DEVICE       text", continuation lines under the text. A name too long for
// its column puts the text on the next line.
std::string Item(const std::string &names, std::string_view help)
{
    std::string out = names;
    // At least two columns of gap are kept. "  -v, --verbose" is 15 characters long and is padded
    // to 26. "      --reconnect-wait SECONDS" is 30 characters long, so its text starts on a new
    // line indented by 26.
    if (out.size() + 2 > HelpColumn)
        out += "\n" + std::string(HelpColumn, ' ');
    else
        out.append(HelpColumn - out.size(), ' ');
    // Each '\n' in a help text becomes a line break plus 26 spaces, so continuation lines sit
    // under the text.
    for (const char c : help)
        out += c == '\n' ? "\n" + std::string(HelpColumn, ' ') : std::string(1, c);
    return out + "\n";
}

std::string Names(const CliOptionRow &row)
{
    // Both prefixes are six characters long, "  -v, " or six spaces, so the long names start in
    // one column whether or not a short name exists.
    std::string names = row.shortName ? std::string("  -") + row.shortName + ", " : "      ";
    names += "--" + std::string(row.name);
    if (row.takesValue())
        names += " " + std::string(row.valueName);
    return names;
}

std::string HelpLine(const CliOptionRow &row)
{
    // gettext hands back its argument when there is no translation (English): the msgid must
    // outlive the text it returns.
    const std::string msgid(row.help);
    const std::string translated = _(msgid.c_str());
    // Where a row has helpText, it fills the translated text's %s and %d from the chip table or
    // the defaults, so those numbers and words stay out of the translations. For example, the
    // address row puts in the default address.
    return row.helpText ? row.helpText(translated.c_str()) : translated;
}

} // namespace

std::string CliHelpText()
{
    const std::vector<CliOptionRow> &table = CliOptionTable();
    // Each command adds one Item: two spaces, its name and its arguments, then its help.
    std::string text = _(Intro);
    for (const CliCommandRow &c : CliCommands())
        text += Item("  " + std::string(c.name) +
                         (c.arguments.empty() ? "" : " " + std::string(c.arguments)),
                     _(c.help));
    for (const Group &g : Groups) {
        text += "\n";
        if (g.title)
            text += std::string(_(g.title)) + "\n";
        std::string also;
        // Names are collected only for a group with alsoText. Groups without it keep commands at
        // 0, so row.commands & g.commands is 0 for them as well.
        for (const CliOptionRow &row : table)
            if (g.alsoText && row.group == g.alsoFrom && (row.commands & g.commands))
                also += (also.empty() ? "--" : ", --") + std::string(row.name);
        if (!also.empty())
            text += Item("      " + also, _(g.alsoText));
        for (const CliOptionRow &row : table)
            if (row.group == g.group)
                text += Item(Names(row), HelpLine(row));
    }
    return text + _(Outro);
}

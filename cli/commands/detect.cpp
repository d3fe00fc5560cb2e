// SPDX-License-Identifier: GPL-3.0-or-later
// detect: a status read at each of the four addresses; the ones that answer.
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "tuner/rule_texts.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

#include <array>

namespace {

// The AS pin's voltage for people, in the user's language (its Russian is the panel's caption).
// CSV and JSON Lines keep the panel's own words (tuner/rule_texts.h) as the value, the same in
// every language, to compare with what the panel shows (docs/translation.md).
const char *const AsPinCaptions[] = {N_("0 V - 0.1 Vcc"), N_("(0.2 - 0.3) Vcc or not connected"),
                                     N_("(0.4 - 0.6) Vcc"), N_("(0.9 - 1.0) Vcc")};

} // namespace

int RunDetect(CommandContext &c)
{
    RecordWriter out(stdout, c.format, {{"address", 4}, {"ab", 4}, {"as_pin", 31}, {"status", 8}});
    int found = 0;
    int lastError = 0;
    for (int index = 0; index < 4; ++index) {
        const std::uint8_t ab = MakeAB(index);
        const StatusRead r = ReadStatus(c.bus, ab); // a real status read, not a bare probe
        if (!r.acknowledged) {
            lastError = c.bus.LastError();
            continue;
        }
        ++found;
        const auto i = static_cast<std::size_t>(index);
        const std::string asPin =
            c.format == OutputFormat::Table ? _(AsPinCaptions[i]) : std::string(AsPinTexts[i]);
        out.Write({Address7(ab), Value::Hex(ab), Value::Text(asPin),
                   Value::Text(ByteToBinaryText(r.SB))});
    }
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    if (found == 0) {
        Message(std::string("tuner-cli: ") +
                _("the chip answered at none of the addresses 0x60-0x63 (0xC0-0xC6)") +
                (lastError != 0 ? " (" + SystemErrorText(lastError) + ")" : std::string()));
        return ExitNoAcknowledge;
    }
    return ExitOk;
}

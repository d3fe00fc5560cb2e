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
        out.Write({Address7(ab), Value::Hex(ab),
                   Value::Text(std::string(AsPinTexts[static_cast<std::size_t>(index)])),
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

// SPDX-License-Identifier: GPL-3.0-or-later
// write: five bytes as given, or made up from the main page's fields.
#include "cli/bus_words.h"
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "tuner/chip_address.h"
#include "tuner/int_text.h"
#include "tuner/rule_texts.h"
#include "tuner/transactions.h"
#include "tuner/tuner_bytes.h"

#include <array>
#include <cstdio>

bool CheckWrite(const CliOptions &o, CheckedArguments &)
{
    if (!o.args.empty()) {
        for (const std::string &arg : o.args) {
            const auto v = TryStrToInt(arg);
            if (!v || *v < 0 || *v > 255) {
                char text[256];
                std::snprintf(text, sizeof text,
                              _("tuner-cli: write: byte \"%s\" must be a number from 0 to 255 "
                                "(decimal, $FF or 0xFF)"),
                              arg.c_str());
                Message(text);
                return false;
            }
        }
        const auto ab = static_cast<std::uint8_t>(*TryStrToInt(o.args[0]));
        if (ChipAddressByte(ab) != ab) {
            Message(_("tuner-cli: write: the first byte is the chip's write address: 0xC0, "
                      "0xC2, 0xC4 or 0xC6"));
            return false;
        }
    } else if (!IsValidDivider(*o.divider)) {
        // The panel's warning (tuner/rule_texts.h) in the user's language, then the range.
        char text[256];
        std::snprintf(text, sizeof text,
                      _("tuner-cli: Warning! The divider value is not valid! The divider must "
                        "be from 1 to %d."),
                      static_cast<int>(MaxDivider));
        Message(text);
        return false;
    }
    return true;
}

int RunWrite(CommandContext &c)
{
    const CliOptions &o = c.options;
    std::array<std::uint8_t, 5> bytes{};
    std::optional<std::uint32_t> divider;
    double oscillatorMHz = 0;
    if (!o.args.empty()) {
        for (std::size_t i = 0; i < 5; ++i) // CheckWrite has found them good
            bytes[i] = static_cast<std::uint8_t>(*TryStrToInt(o.args[i]));
    } else {
        divider = *o.divider;
        const DividerBytes d = MakeDividerBytes(*divider);
        const ControlByte cb = o.fields.MakeCB();
        bytes = {o.ab, d.DB1, d.DB2, cb.CB, o.fields.MakeBSB()};
        oscillatorMHz = OscillatorMHz(*divider, cb.ControlStep);
    }
    const bool acknowledged = WriteFrame(c.bus, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
    const int error = c.bus.LastError();
    // A write the device refused is no write: no record that would look like a missing chip.
    if (ReportFault(c.bus))
        return ExitUsageOrDevice;
    RecordWriter out(stdout, c.format,
                     {{"time", 24},
                      {"ab", 4},
                      {"db1", 4},
                      {"db2", 4},
                      {"cb", 4},
                      {"bsb", 4},
                      {"divider", 5},
                      {"oscillator_mhz", 10},
                      {"acknowledged", 1}});
    out.Write({Value::Text(UtcTimestamp()), Value::Hex(bytes[0]), Value::Hex(bytes[1]),
               Value::Hex(bytes[2]), Value::Hex(bytes[3]), Value::Hex(bytes[4]),
               divider ? Value::Int(*divider) : Value::Null(),
               divider ? Value::Real(oscillatorMHz, 5) : Value::Null(), Value::Bool(acknowledged)});
    if (!acknowledged)
        Message("tuner-cli: " + NoAnswerMessage(error));
    return acknowledged ? ExitOk : ExitNoAcknowledge;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/bus_words.h"

#include "backend/logged_bus_master.h"
#include "bus/fault_text.h"
#include "cli/i18n.h"
#include "text/hex_text.h"

#include <cstdio>
#include <cstring>

std::string TransactionLine(const LoggedTransaction &t)
{
    std::string line = "addr " + LowerHexByte(t.address) + ", ";
    if (t.read) {
        line += std::string(_("read")) + ", len 1";
    } else {
        line += std::string(_("write")) + ", len " + std::to_string(t.bytes.size());
        if (!t.bytes.empty()) {
            line += ", buf";
            for (const std::uint8_t b : t.bytes)
                line += " " + LowerHexByte(b);
        }
    }
    line += ": ";
    if (t.read && t.acknowledged)
        line += LowerHexByte(t.bytes.front()) + ", ";
    line += t.acknowledged ? _("acknowledged") : _("not acknowledged");
    if (t.error != 0)
        line += " (" + SystemErrorText(t.error) + ")";
    if (!t.deviceOpen)
        line += std::string("; ") + _("the device is not open");
    return line;
}

std::string NoAnswerMessage(int error)
{
    std::string text = _("the chip did not answer (no connection to the selector)");
    if (error != 0) {
        char said[256];
        std::snprintf(said, sizeof said, _("; the adapter said %s"),
                      SystemErrorText(error).c_str());
        text += said;
    }
    return text;
}

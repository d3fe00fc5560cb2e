// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/transaction_log.h"

#include "backend/logged_bus_master.h"
#include "cli/bus_words.h"
#include "cli/i18n.h"

#include <cstdio>
#include <string>

namespace {
std::string lastAway; // the last line written for a device that was not open
int repeats = 0;      // the same line since, not written

void Say(const std::string &text) { std::fprintf(stderr, "tuner-cli: %s\n", text.c_str()); }
} // namespace

void LogTransaction(const LoggedTransaction &t)
{
    const std::string line = TransactionLine(t);
    if (!t.deviceOpen && line == lastAway) {
        ++repeats;
        return;
    }
    EndTransactionRepeats();
    lastAway = t.deviceOpen ? std::string() : line;
    Say(line);
}

void EndTransactionRepeats()
{
    if (repeats == 0)
        return;
    const int n = repeats;
    repeats = 0;
    Say(Format(ngettext("the same %d more time while the device was away",
                        "the same %d more times while the device was away", n),
               n));
}

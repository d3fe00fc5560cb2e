// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct LoggedTransaction;

// The transaction log of -v on standard error. While a device is away, a command looks for it
// again at every poll: those attempts are all alike, so a run of them is its first line and a
// count, said before the next line of any kind (Message says it first) or at exit. Transactions
// that reached a device are always written one by one.
void LogTransaction(const LoggedTransaction &t);
// Says how many alike lines were left out, if any.
void EndTransactionRepeats();

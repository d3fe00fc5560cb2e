// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/fault_text.h" // SystemErrorText

#include <string>

struct LoggedTransaction;

// How tuner-cli words what happened on the bus, in the user's language.

// One line of the transaction log (-v), in the manner of i2ctransfer -v:
//   "addr 0x61, write, len 4, buf 0x0a 0xc8 0x80 0x01: acknowledged"
//   "addr 0x60, read, len 1: not acknowledged (ENXIO: No such device or address)"
std::string TransactionLine(const LoggedTransaction &t);

// "the chip did not answer (no connection to the selector)", with the adapter's errno when it
// gave one: a missing chip (ENXIO) reads differently from a stuck bus (ETIMEDOUT).
std::string NoAnswerMessage(int error);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

// The short texts of a step's result (measured, limit, message) in the program's language:
// English msgids with printf's %s and %d, said through Tr() (bus/words.h), so a translation
// may move the values where its grammar wants them: Printed(Tr("lock <= %s ms"), ...).
// Numbers keep a point in every language.

std::string Printed(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Milliseconds without trailing zeros: "50", "7.4", "0.55".
std::string MsText(double ms);
// A frequency in MHz to the kHz: "100.000".
std::string MHzText(std::int32_t kHz);
// "0xC2".
std::string HexByte(std::uint8_t value);

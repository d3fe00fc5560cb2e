// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// A serial as a piece of a file name: ASCII letters, digits, '-', '_' and '.' kept; every other
// character (a slash, a blank, a control character, a letter outside ASCII) becomes one '_',
// and so does a leading '.', so the name is never hidden, never "." or "..", and never leaves
// the report folder. At most 96 bytes; "no-serial" for an empty serial.
std::string FileNameSafe(const std::string &serial);

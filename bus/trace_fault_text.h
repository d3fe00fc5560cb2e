// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// What a trace file fault says to the user (UTF-8, in the program's language:
// text/words.h): the file, the cause and what to
// do. The bus itself goes on either way; each program says what it does next.

// The file could not be created; nothing is recorded.
std::string TraceOpenFault(const std::string &path, int error);
// A write failed; the trace stops, and what was written before stays in the file.
std::string TraceWriteFault(const std::string &path, int error);

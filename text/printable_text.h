// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The text as valid UTF-8 without control characters: a byte that is not UTF-8 becomes U+FFFD,
// a control character its picture from the Control Pictures block (U+2401 for 0x01, U+240A for
// a line break), so that an XML document stays well-formed, cairo draws every string it is
// given and a terminal shown a message takes no escape sequence from it. Serials, step names
// and plan files come from people and barcode scanners: anything can be in them.
std::string PrintableUtf8(std::string_view text);

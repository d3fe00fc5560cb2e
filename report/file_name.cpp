// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/file_name.h"

namespace {

constexpr std::size_t MaxLength = 96;

bool Kept(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

} // namespace

std::string FileNameSafe(const std::string &serial)
{
    if (serial.empty())
        return "no-serial";
    std::string out;
    // The cap counts output bytes, so a longer serial is cut at 96.
    for (std::size_t i = 0; i < serial.size() && out.size() < MaxLength; ++i) {
        const auto c = static_cast<unsigned char>(serial[i]);
        // A UTF-8 continuation byte after a byte with its high bit set is skipped, so two-byte "é"
        // becomes a single '_'.
        if ((c & 0xC0) == 0x80 && i > 0 && (static_cast<unsigned char>(serial[i - 1]) & 0x80))
            continue; // the rest of a character outside ASCII: it already became one '_'
        // Only a leading '.' is replaced: ".." gives "_.".
        out += Kept(c) && !(c == '.' && out.empty()) ? static_cast<char>(c) : '_';
    }
    return out;
}

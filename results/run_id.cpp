// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/run_id.h"

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <sys/random.h>

// Bytes 0 to 5 carry the milliseconds and bytes 6 to 15 come from getrandom. Then the top four
// bits of byte 6 and the top two of byte 8 are overwritten with the version and variant, leaving
// 74 random bits.
std::string NewRunId(std::chrono::system_clock::time_point t)
{
    const auto ms = std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count());
    unsigned char b[16];
    // getrandom may return fewer bytes than asked for, so the loop asks again for the rest until
    // all ten are filled.
    for (std::size_t got = 0; got < 10;) {
        const ssize_t n = getrandom(b + 6 + got, 10 - got, 0);
        if (n < 0)
            throw std::runtime_error("getrandom failed"); // only before the kernel's pool is ready
        got += std::size_t(n);
    }
    // When i is 0 the byte takes bits 40 to 47 of ms, and when i is 5 it takes bits 0 to 7. This
    // writes the low 48 bits most significant first, so ids compared as text order by time.
    for (int i = 0; i < 6; ++i)
        b[i] = static_cast<unsigned char>(ms >> (40 - 8 * i));
    b[6] = static_cast<unsigned char>(0x70 | (b[6] & 0x0F)); // version 7
    b[8] = static_cast<unsigned char>(0x80 | (b[8] & 0x3F)); // variant 10
    char text[37];
    std::snprintf(text, sizeof text,
                  "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13],
                  b[14], b[15]);
    return text;
}

// The text must be exactly 36 characters, with dashes at positions 8, 13, 18 and 23 and lower-case
// hex everywhere else. Upper-case hex is rejected, and the version and variant digits are not
// checked.
bool IsRunId(const std::string &text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

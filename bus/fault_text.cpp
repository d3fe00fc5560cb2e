// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/fault_text.h"

#include <cstring>
#include <vector>

std::string ErrorName(int error)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    if (const char *name = strerrorname_np(error))
        return name;
#endif
    return "errno " + std::to_string(error);
}

std::string ElidePath(const std::string &path, std::size_t maxChars)
{
    // Offsets where code points start; a continuation byte is 10xxxxxx.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < path.size(); ++i)
        if ((static_cast<unsigned char>(path[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    if (starts.size() <= maxChars || maxChars < 3)
        return path;
    const std::size_t keep = maxChars - 1; // one place for the ellipsis
    const std::size_t head = keep / 2;
    const std::size_t tail = keep - head;
    return path.substr(0, starts[head]) + "…" + path.substr(starts[starts.size() - tail]);
}

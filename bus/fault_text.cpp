// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/fault_text.h"

#include "text/printable_text.h"
#include "text/words.h"

#include <cerrno>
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

std::string SystemErrorText(int error)
{
    return ErrorName(error) + ": " + PrintableUtf8(std::strerror(error));
}

std::string FileWriteCause(int err, const std::string &exampleName)
{
    switch (err) {
    case ENOENT:
        return Tr("there is no such folder. Give a file in a folder that exists");
    case EACCES:
    case EPERM:
        return Tr("no permission to write. Give a file in a folder you can write to (your "
                  "home folder, for one)");
    case EROFS:
        return Tr("the file system is read-only. Give a file on another disk");
    case EISDIR:
        return TrFormat(Tr("this is a folder. Give a file name, %s for one"), exampleName.c_str());
    case ENOSPC:
    case EDQUOT:
        return Tr("the disk is full. Free some space or give a file on another disk");
    case ENAMETOOLONG:
        return Tr("the name is too long. Give a shorter path");
    default:
        return TrFormat(Tr("error %s. Check the disk or give another file"),
                        ErrorName(err).c_str());
    }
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

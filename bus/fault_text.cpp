// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/fault_text.h"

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

std::string FileWriteCause(int err, const std::string &exampleName)
{
    switch (err) {
    case ENOENT:
        return "такой папки нет. Укажите файл в существующей папке";
    case EACCES:
    case EPERM:
        return "нет прав на запись. Укажите файл в папке, куда вы можете писать "
               "(например, в домашней)";
    case EROFS:
        return "файловая система доступна только для чтения. Укажите файл на другом диске";
    case EISDIR:
        return "это папка. Укажите имя файла, например " + exampleName;
    case ENOSPC:
    case EDQUOT:
        return "на диске нет места. Освободите место или укажите файл на другом диске";
    case ENAMETOOLONG:
        return "слишком длинное имя. Укажите более короткий путь";
    default:
        return "ошибка " + ErrorName(err) + ". Проверьте диск или укажите другой файл";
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

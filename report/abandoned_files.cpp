// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/abandoned_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporaries of WriteFileWhole and of a day log's header (mkostemp's six characters after
// the final name), and the claim on a unit's stem.
bool OursByName(const std::string &name)
{
    static const std::regex pattern(R"(\..+\.(jsonl|xml|pdf|csv)\.[A-Za-z0-9]{6}|\..+\.claim)");
    return std::regex_match(name, pattern);
}

} // namespace

int RemoveAbandonedFiles(const std::string &folder, std::chrono::seconds age)
{
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr)
        return 0;
    const int fd = dirfd(dir);
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        struct stat st;
        if (name.empty() || name[0] != '.' || !OursByName(name) ||
            fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        const auto modified = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
        if (now - modified > age && unlinkat(fd, name.c_str(), 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/parport_list.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace {

// The first decimal number of a base-addr file ("888" or "888\t0"); nullopt for anything else.
std::optional<unsigned long> ReadBaseAddress(const std::filesystem::path &file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::nullopt;
    unsigned long value = 0;
    const char *end = text.data() + text.size();
    const auto [next, ec] = std::from_chars(text.data() + first, end, value);
    if (ec != std::errc() || (next != end && std::strchr(" \t\r\n", *next) == nullptr))
        return std::nullopt;
    return value;
}

// N for a directory named "parportN"; nullopt for "default" and anything else.
std::optional<unsigned> PortNumber(const std::string &name)
{
    constexpr std::string_view prefix = "parport";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    unsigned number = 0;
    const char *end = name.data() + name.size();
    const auto [next, ec] = std::from_chars(name.data() + prefix.size(), end, number);
    if (ec != std::errc() || next != end)
        return std::nullopt;
    return number;
}

} // namespace

std::vector<ParallelPortInfo> ListParallelPorts(const std::string &procRoot,
                                                const std::string &devRoot)
{
    namespace fs = std::filesystem;
    std::vector<ParallelPortInfo> ports;
    std::error_code ec;
    for (fs::directory_iterator it(procRoot, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (const auto number = PortNumber(name))
            ports.push_back(
                {*number, devRoot + "/" + name, ReadBaseAddress(it->path() / "base-addr")});
    }
    std::sort(ports.begin(), ports.end(),
              [](const auto &a, const auto &b) { return a.number < b.number; });
    return ports;
}

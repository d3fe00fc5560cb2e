// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/i2c_adapter_identity.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace {

bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A HID device is named bus:vendor:product.instance, "0003:10C4:EA90.0001"; the instance
// counts up with every device the kernel has seen.
std::string WithoutHidInstance(const std::string &element)
{
    const auto dot = element.rfind('.');
    if (element.size() != 19 || dot != 14 || element[4] != ':' || element[9] != ':')
        return element;
    const bool hex = std::all_of(element.begin(), element.begin() + 14, [](char c) {
        return c == ':' || std::isxdigit(static_cast<unsigned char>(c));
    });
    return hex ? element.substr(0, 15) + "*" : element;
}

} // namespace

std::string AdapterNamePattern(std::string_view name)
{
    static constexpr std::string_view counters[] = {"hidraw", "device "};
    std::string pattern;
    std::size_t i = 0;
    while (i < name.size()) {
        bool replaced = false;
        for (const std::string_view counter : counters) {
            if (name.substr(i).starts_with(counter) && i + counter.size() < name.size() &&
                IsDigit(name[i + counter.size()])) {
                pattern += counter;
                pattern += '*';
                i += counter.size();
                while (i < name.size() && IsDigit(name[i]))
                    ++i;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            pattern += name[i++];
    }
    return pattern;
}

std::optional<I2cAdapterIdentity> ReadAdapterIdentity(unsigned number, const I2cPaths &paths)
{
    namespace fs = std::filesystem;
    const std::string name = ReadAdapterName(number, paths);
    if (name.empty())
        return std::nullopt;
    std::error_code ec;
    const fs::path adapter =
        fs::canonical(paths.sysfsRoot + "/i2c-" + std::to_string(number) + "/device", ec);
    if (ec || !adapter.has_parent_path() || adapter.parent_path() == adapter.root_path())
        return std::nullopt;

    I2cAdapterIdentity identity;
    identity.name = AdapterNamePattern(name);
    const fs::path parent = adapter.parent_path();
    identity.model = WithoutHidInstance(parent.filename().string());
    identity.parent = (parent.parent_path() / identity.model).string();
    return identity;
}

std::optional<I2cBusInfo> FindAdapter(const I2cAdapterIdentity &identity, const I2cPaths &paths)
{
    std::vector<I2cBusInfo> same;
    std::vector<I2cBusInfo> sameModel;
    for (const I2cBusInfo &bus : ListI2cBuses(paths)) {
        const auto seen = ReadAdapterIdentity(bus.number, paths);
        if (!seen || seen->name != identity.name || seen->model != identity.model)
            continue;
        sameModel.push_back(bus);
        if (seen->parent == identity.parent)
            same.push_back(bus);
    }
    if (same.size() == 1)
        return same.front();
    if (same.empty() && sameModel.size() == 1)
        return sameModel.front();
    return std::nullopt;
}

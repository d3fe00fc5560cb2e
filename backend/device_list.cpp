// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/device_list.h"

#include "backend/connection_kinds.h"

std::vector<FoundDevice> SystemDeviceList::Find()
{
    std::vector<FoundDevice> found;
    for (const ConnectionKind &kind : ConnectionKinds()) {
        if (!kind.hasDevices())
            continue;
        const std::vector<FoundDevice> ofKind = kind.find(roots_);
        found.insert(found.end(), ofKind.begin(), ofKind.end());
    }
    return found;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/found_device.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The devices of this machine the panel can choose from, found by the kinds' rows.

// The devices present now: parallel ports first, then I2C buses, each lowest number first.
// Behind an interface so that the window's tests can plug adapters in and out at will.
class DeviceList
{
public:
    virtual ~DeviceList() = default;
    virtual std::vector<FoundDevice> Find() = 0;
};

// This machine's devices. Reading them is a handful of small procfs and sysfs files, cheap
// enough to repeat every second.
class SystemDeviceList final : public DeviceList
{
public:
    explicit SystemDeviceList(DeviceRoots roots = {}) : roots_(std::move(roots)) {}
    std::vector<FoundDevice> Find() override;

private:
    DeviceRoots roots_;
};

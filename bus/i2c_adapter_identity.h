// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/i2c_bus_list.h"

#include <optional>
#include <string>
#include <string_view>

// What recognises a USB adapter again after it was pulled out and plugged back in. Its bus
// number is whatever was free at the time, and the parts of its name and of its sysfs path that
// count devices (the CP2112's "hidraw0", i2c-tiny-usb's "device 005", the HID instance
// ".0001") change too. What stays: the name without those counters, and the device the adapter
// hangs off: its USB port path, interface, and the HID bus, vendor and product.
//
// sysfsRoot/i2c-N/device is the adapter; its parent is that device. A CP2112 on USB port 1-2,
// one made by uhid, and an i2c-tiny-usb:
//   /sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/0003:10C4:EA90.0005
//   /sys/devices/virtual/misc/uhid/0003:10C4:EA90.0001
//   /sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0
struct I2cAdapterIdentity
{
    std::string name;   // adapter name with its device counters as '*'
    std::string parent; // the parent device's sysfs path, its HID instance number as '*'
    std::string model;  // the parent's last path element, as parent has it: "0003:10C4:EA90.*"

    bool operator==(const I2cAdapterIdentity &) const = default;
};

// The adapter's name with the numbers that count devices made variable:
// "CP2112 SMBus Bridge on hidraw1" -> "CP2112 SMBus Bridge on hidraw*",
// "i2c-tiny-usb at bus 001 device 005" -> "i2c-tiny-usb at bus 001 device *".
std::string AdapterNamePattern(std::string_view name);

// Empty when the adapter has no name or no parent device in sysfs (a container that passes
// /dev through, an on-board bus listed without its device): such a bus is known only by what
// the user typed.
std::optional<I2cAdapterIdentity> ReadAdapterIdentity(unsigned number, const I2cPaths &paths = {});

// The bus that carries the adapter now: the one with the same name and parent device, or else
// the one adapter present with the same name and model (plugged into another port). Nothing
// when there is none, or more than one to choose from.
std::optional<I2cBusInfo> FindAdapter(const I2cAdapterIdentity &identity,
                                      const I2cPaths &paths = {});

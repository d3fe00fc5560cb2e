// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/device_list.h"

#include "bus/parport_list.h"

std::vector<FoundDevice> SystemDeviceList::Find()
{
    std::vector<FoundDevice> found;
    for (const ParallelPortInfo &port : ListParallelPorts(roots_.parportProc, roots_.dev))
        found.push_back({{BackendRequest::Kind::ParallelPort, port.device}, port.baseAddress, {}});
    for (const I2cBusInfo &bus : ListI2cBuses(roots_.i2c))
        found.push_back({{BackendRequest::Kind::I2c, bus.device}, std::nullopt, bus.adapterName});
    return found;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <vector>

// The parallel ports the kernel's parport driver knows, as /proc/sys/dev/parport shows them:
// one directory parportN each, with the port's I/O base address in base-addr.
struct ParallelPortInfo
{
    unsigned number = 0;                      // N of parportN
    std::string device;                       // devRoot + "/parportN", the ppdev node
    std::optional<unsigned long> baseAddress; // nullopt when base-addr is missing or unreadable
};

// Lowest number first; empty when the parport driver is not loaded.
std::vector<ParallelPortInfo>
ListParallelPorts(const std::string &procRoot = "/proc/sys/dev/parport",
                  const std::string &devRoot = "/dev");

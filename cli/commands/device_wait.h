// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class BusMaster;

// A device lost in the middle of a command (a USB adapter pulled out) is no chip that did not
// answer: tune and sweep wait a bounded time for it to come back, then measure again.

enum class DeviceWait
{
    Back,       // open again: measure the point again
    Gone,       // not back within the wait
    Interrupted // Ctrl+C, SIGTERM or SIGHUP while waiting
};

// Tells the loss (the bus's own message, then how long tuner-cli waits), then makes a status
// read every 100 ms, which is what lets the bus master open the device again, until it is open
// or `wait` has passed.
DeviceWait AwaitDevice(BusMaster &bus, std::uint8_t ab, std::chrono::seconds wait);

// "5 s", in the user's language.
std::string Seconds(std::chrono::seconds s);

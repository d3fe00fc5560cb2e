// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdint>

// Tuning the selector (tuner/tune.h), then waiting for the loop to lock.

struct LockTiming
{
    std::chrono::microseconds settle{10000};   // wait after the write before the first poll
    std::chrono::microseconds poll{10000};     // between the end of one status read and the next
    std::chrono::microseconds timeout{200000}; // from the end of the write; the last poll is at it
};

struct LockResult
{
    bool answered = false; // the write and every status read were acknowledged
    bool locked = false;
    // From the end of the write to the end of the status read that saw the lock bit.
    std::chrono::microseconds timeToLock{0};
    std::uint8_t sb = 0xFF; // the last status byte read
    int reads = 0;          // status reads made
    bool interrupted = false;
};

// Writes the frame, waits the settle time, then reads the status every poll interval until the
// lock bit is set or the timeout has passed. Stops early, unlocked, when interrupted.
LockResult TuneAndWait(BusMaster &bus, std::uint8_t ab, const ReceiverFrame &frame,
                       const LockTiming &timing);

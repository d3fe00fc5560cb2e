// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/bus_master.h"
#include "tuner/chip_fields.h"
#include "tuner/tuner_bytes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// Tuning the selector (tune.h), then waiting for the loop to lock: the same for every program.

struct LockTiming
{
    // The status is read back to back from the end of the write: a point then costs its write,
    // the loop's settling and at most two status reads, and the lock time resolves what the
    // chip does rather than the waits. A settle or poll time only coarsens both.
    std::chrono::microseconds settle{0}; // wait after the write before the first read
    std::chrono::microseconds poll{0};   // between the end of one status read and the next
    std::chrono::microseconds timeout =
        DefaultLockTimeout; // from the end of the write; the last poll is at it
    // Read on until a read has begun at or after the timeout, so that a "not locked" proves
    // the loop was not locked at the timeout (the chip latches its status during the read).
    // Without it the wait ends with the first read that ends at or after the timeout.
    bool readPastTimeout = false;
};

struct LockResult
{
    bool answered = false; // the write and every status read were acknowledged
    bool locked = false;
    // From the end of the write to the end of the status read that saw the lock bit: an upper
    // bound. The loop locked after the previous read latched "not locked", so within
    // `resolution` before it: from the start of that read (the end of the write for the first
    // read) to the end of this one.
    std::chrono::microseconds timeToLock{0};
    std::chrono::microseconds resolution{0};
    std::uint8_t sb = 0xFF; // the last status byte read
    int reads = 0;          // status reads made
    bool interrupted = false;
    // The device underneath went away (BusMaster::DeviceOpen): nothing here was measured, and
    // `answered` false says nothing about the chip.
    bool deviceLost = false;
    // What a judge of the lock against a limit needs (testrun/): from the end of the write to
    // the start of the status read that saw the lock (when locked), and to the start of the
    // last read that saw none (none read: unset).
    std::chrono::microseconds lockReadStart{0};
    std::optional<std::chrono::microseconds> unlockedReadStart;
    // A status byte read here had the power-on flag (the chip clears it once read, so `sb`
    // alone may not show it).
    bool resetSeen = false;
};

// Waits until a moment on the monotonic clock; false when the wait was cut short (a program's
// Ctrl+C, a client gone) and the tune should stop.
using WaitUntil = std::function<bool(std::chrono::steady_clock::time_point)>;

// Sleeps until the moment; never cut short.
bool SleepUntilPlain(std::chrono::steady_clock::time_point deadline);

// Writes the frame, waits the settle time, then reads the status every poll interval until the
// lock bit is set or the timeout has passed. Stops early, unlocked and `interrupted`, when a
// wait is cut short, and `deviceLost` when the device underneath goes.
LockResult TuneAndWait(BusMaster &bus, std::uint8_t ab, const ReceiverFrame &frame,
                       const LockTiming &timing, const WaitUntil &waitUntil = SleepUntilPlain);

// The wait alone, after a write made earlier that ended at `writtenAt`: the first read at
// writtenAt + settle (at once when that is past), then one every poll interval until the lock
// bit is set or a read ends at or after `giveUp` (begins, with readPastTimeout). The times in
// the result are from writtenAt; timing.timeout is not read. TuneAndWait waits with it, giving
// up at writtenAt + timeout; SCPI's LOCK:WAIT? from a frame written before the query.
LockResult WaitForLock(BusMaster &bus, std::uint8_t ab,
                       std::chrono::steady_clock::time_point writtenAt,
                       std::chrono::steady_clock::time_point giveUp, const LockTiming &timing,
                       const WaitUntil &waitUntil = SleepUntilPlain);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/lock_wait.h"

#include "tuner/transactions.h"

#include <algorithm>
#include <thread>

bool SleepUntilPlain(std::chrono::steady_clock::time_point deadline)
{
    std::this_thread::sleep_until(deadline);
    return true;
}

LockResult TuneAndWait(BusMaster &bus, std::uint8_t ab, const ReceiverFrame &frame,
                       const LockTiming &timing, const WaitUntil &waitUntil)
{
    using Clock = std::chrono::steady_clock;
    LockResult r;
    const bool written = WriteFrame(bus, ab, frame.DB1, frame.DB2, frame.CB, frame.BSB);
    const Clock::time_point written_at = Clock::now();
    if (!bus.DeviceOpen()) {
        r.deviceLost = true;
        return r;
    }
    if (!written)
        return r;
    return WaitForLock(bus, ab, written_at, written_at + timing.timeout, timing, waitUntil);
}

LockResult WaitForLock(BusMaster &bus, std::uint8_t ab,
                       std::chrono::steady_clock::time_point written_at,
                       std::chrono::steady_clock::time_point giveUp, const LockTiming &timing,
                       const WaitUntil &waitUntil)
{
    using Clock = std::chrono::steady_clock;
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    LockResult r;
    Clock::time_point next = written_at + timing.settle;
    // Where the window the lock lies in starts: the start of the read before the last.
    Clock::time_point windowStart = written_at;
    for (;;) {
        // A moment already past returns at once, and still sees a cut-short wait.
        if (!waitUntil(next)) {
            r.interrupted = true;
            return r;
        }
        const Clock::time_point readStart = Clock::now();
        const StatusRead status = ReadStatus(bus, ab);
        // The chip latches its status during the read, so the lock is certain only once the
        // read is over: timed to its end, the figure never undercuts the loop's settling.
        const Clock::time_point readAt = Clock::now();
        if (!bus.DeviceOpen()) {
            r = LockResult{};
            r.deviceLost = true;
            return r;
        }
        ++r.reads;
        r.sb = status.SB;
        if (!status.acknowledged) {
            r.answered = false;
            return r;
        }
        r.answered = true;
        r.resetSeen |= StatusPowerOnReset(status.SB);
        if (StatusLocked(status.SB)) {
            r.locked = true;
            r.timeToLock = duration_cast<microseconds>(readAt - written_at);
            r.resolution = duration_cast<microseconds>(readAt - windowStart);
            r.lockReadStart = duration_cast<microseconds>(readStart - written_at);
            return r;
        }
        r.unlockedReadStart = duration_cast<microseconds>(readStart - written_at);
        if (timing.readPastTimeout ? readStart >= giveUp : readAt >= giveUp)
            return r;
        windowStart = readStart;
        next = std::min(readAt + timing.poll, giveUp);
    }
}

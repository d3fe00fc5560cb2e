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
    if (!written)
        return r;
    const Clock::time_point giveUp = written_at + timing.timeout;
    Clock::time_point next = written_at + timing.settle;
    for (;;) {
        if (!waitUntil(next)) {
            r.interrupted = true;
            return r;
        }
        const StatusRead status = ReadStatus(bus, ab);
        // The chip latches its status during the read, so the lock is certain only once the
        // read is over: timed to its end, the figure never undercuts the loop's settling.
        const Clock::time_point readAt = Clock::now();
        ++r.reads;
        r.sb = status.SB;
        if (!status.acknowledged) {
            r.answered = false;
            return r;
        }
        r.answered = true;
        if (StatusLocked(status.SB)) {
            r.locked = true;
            r.timeToLock =
                std::chrono::duration_cast<std::chrono::microseconds>(readAt - written_at);
            return r;
        }
        if (readAt >= giveUp)
            return r;
        next = std::min(readAt + timing.poll, giveUp);
    }
}

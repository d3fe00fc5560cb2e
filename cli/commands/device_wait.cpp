// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/device_wait.h"

#include "bus/bus_master.h"
#include "cli/commands/shared.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "tuner/transactions.h"

std::string Seconds(std::chrono::seconds s)
{
    return Format(_("%lld s"), static_cast<long long>(s.count()));
}

DeviceWait AwaitDevice(BusMaster &bus, std::uint8_t ab, std::chrono::seconds wait)
{
    using Clock = std::chrono::steady_clock;
    // The bus's message may promise to go on by itself; this says for how long.
    ReportFault(bus, Format(_("tuner-cli waits for the device to come back for up to %s."),
                            Seconds(wait).c_str()));
    const Clock::time_point giveUp = Clock::now() + wait;
    for (Clock::time_point next = Clock::now();; next += StatusPollInterval) {
        if (bus.DeviceOpen())
            return DeviceWait::Back;
        if (next > giveUp)
            return DeviceWait::Gone;
        if (!SleepUntil(next))
            return DeviceWait::Interrupted;
        ReadStatus(bus, ab); // a device not open is looked for again at a transaction
        ReportFault(bus);    // a different fault meanwhile (the device back, but refused)
    }
}

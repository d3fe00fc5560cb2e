// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// tuner-cli's exit codes: i2c-tools' own, plus one for a loop that did not lock.
enum ExitCode
{
    ExitOk = 0,
    ExitUsageOrDevice = 1, // a usage error, or a device that cannot be opened or was lost
    ExitNoAcknowledge = 2, // the chip did not acknowledge
    ExitNotLocked = 3,     // the chip answered, but (some point of) the loop did not lock
    ExitInterrupted = 130  // ended by Ctrl+C (SIGINT), SIGTERM or SIGHUP; the shell's code for SIGINT
};

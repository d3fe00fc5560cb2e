// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A write past the file-size limit (ulimit -f) raises SIGXFSZ, whose default ends the program
// at once: no message, the unit's result lost. Ignored, the write fails with EFBIG instead and
// is reported as a full disk is. Both programs that write reports call it first thing.
void IgnoreFileSizeSignal();

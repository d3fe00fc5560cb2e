// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/file_size_signal.h"

#include <csignal>

// The disposition is process-wide, covering every thread's writes.
void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

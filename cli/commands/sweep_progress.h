// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// A sweep's progress line on standard error, when that is a terminal: "12/51  111.000 MHz
// locked", rewritten in place. When standard output is the same terminal, the line is cleared
// before each record, so a record on the screen is the same bytes with or without progress.
class SweepProgress
{
public:
    explicit SweepProgress(bool shown);
    // Before a record goes to standard output.
    void BeforeRecord();
    void Show(std::size_t done, std::size_t total, std::int32_t frequencyKHz, const char *state);
    // At the end: nothing of it is left on the screen.
    void Clear();

private:
    bool shown_;
    bool sharesTerminal_; // standard output is the same terminal
    bool onScreen_ = false;
};

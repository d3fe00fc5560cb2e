// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/sweep_progress.h"

#include "cli/i18n.h"
#include "cli/output/record_writer.h"
#include "text/mhz_text.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True only when both descriptors are terminals on the same device; redirecting either one to a
// file or pipe makes it false.
bool SameTerminal(int a, int b)
{
    struct stat sa
    {
    }, sb{};
    return isatty(a) && isatty(b) && fstat(a, &sa) == 0 && fstat(b, &sb) == 0 &&
           sa.st_rdev == sb.st_rdev;
}

} // namespace

SweepProgress::SweepProgress(bool shown)
    : shown_(shown), sharesTerminal_(SameTerminal(STDOUT_FILENO, STDERR_FILENO))
{
}

void SweepProgress::BeforeRecord()
{
    if (sharesTerminal_)
        Clear();
}

void SweepProgress::Show(std::size_t done, std::size_t total, std::int32_t frequencyKHz,
                         const char *state)
{
    if (!shown_)
        return;
    const std::string line =
        Format(_("%zu/%zu  %s MHz  %s"), done, total, MHzText(frequencyKHz).c_str(), state);
    // \r returns to the start of the line and \033[K erases to its end, so a shorter new line
    // leaves no tail of the old one.
    std::fprintf(stderr, "\r\033[K%s", line.c_str());
    onScreen_ = true;
}

void SweepProgress::Clear()
{
    // Writes the erase sequence only when a line is shown, so nothing is sent to a stream that
    // never got a progress line.
    if (onScreen_)
        std::fputs("\r\033[K", stderr);
    onScreen_ = false;
}

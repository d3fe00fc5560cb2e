// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/sweep_summary.h"

#include "cli/i18n.h"
#include "cli/output/record_writer.h"
#include "text/mhz_text.h"

#include <cstdio>

namespace {

// Runs of neighbouring points that match, as "a–b MHz" (or "a MHz" for one point).
template <typename Match>
std::string Ranges(const std::vector<SweepPointOutcome> &points, Match match)
{
    std::string out;
    // i jumps past each matching run, as j stops on its last matching point.
    for (std::size_t i = 0; i < points.size();) {
        if (!match(points[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        // Points are taken in the order given, so a run is neighbouring entries, not neighbouring
        // frequencies.
        while (j + 1 < points.size() && match(points[j + 1]))
            ++j;
        // Ranges after the first are separated by a comma and a space.
        out += out.empty() ? "" : ", ";
        std::string range = MHzText(points[i].frequencyKHz);
        // A run of one point shows as a single frequency, e.g. "111.000 MHz"; a longer run shows
        // its first and last points joined by an en dash.
        if (j != i)
            range += "–" + MHzText(points[j].frequencyKHz);
        out += Format(_("%s MHz"), range.c_str());
        i = j + 1;
    }
    return out;
}

} // namespace

std::string SweepSummary(const std::vector<SweepPointOutcome> &points,
                         std::optional<std::int32_t> lostAtKHz)
{
    std::size_t locked = 0, unanswered = 0;
    for (const auto &p : points) {
        locked += p.locked ? 1 : 0;
        unanswered += p.answered ? 0 : 1;
    }
    // The not-locked count is the remainder, which matches the Ranges test answered && !locked as
    // long as a locked point is also an answered one.
    const std::size_t unlockedCount = points.size() - locked - unanswered;
    // The no-answer count appears only when some point went unanswered.
    std::string s = unanswered == 0
                        ? Format(_("Points: %zu, locked: %zu, not locked: %zu."), points.size(),
                                 locked, unlockedCount)
                        : Format(_("Points: %zu, locked: %zu, not locked: %zu, no answer: %zu."),
                                 points.size(), locked, unlockedCount, unanswered);
    const std::string unlocked =
        Ranges(points, [](const SweepPointOutcome &p) { return p.answered && !p.locked; });
    if (!unlocked.empty())
        s += "\n" + Format(_("Not locked: %s."), unlocked.c_str());
    const std::string silent =
        Ranges(points, [](const SweepPointOutcome &p) { return !p.answered; });
    if (!silent.empty())
        s += "\n" + Format(_("No answer: %s."), silent.c_str());
    // The note is added only when the sweep stopped for a device that did not come back; the
    // interrupted case is added by the caller.
    if (lostAtKHz)
        s += "\n" + Format(_("The connection to the device was lost at %s MHz: the sweep is "
                             "stopped, this point and the ones after it are not measured."),
                           MHzText(*lostAtKHz).c_str());
    return s;
}

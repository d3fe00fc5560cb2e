// SPDX-License-Identifier: GPL-3.0-or-later
#include "results/line_sync.h"

#include "report/report_text.h"

#include <algorithm>

SyncReport SyncOutbox(StationDb &station, LineDb &line, const SyncOptions &options)
{
    SyncReport report;
    for (;;) {
        const std::vector<OutboxItem> items =
            station.Pending(std::max(1, options.batch), &report.error);
        if (!report.error.empty() || items.empty())
            break;
        // The whole batch goes to the line as one transaction, so when Send fails none of it is
        // stored. The loop then stops with nothing marked, and the next pass sends the same items
        // again.
        const LineDb::Sent sent = line.Send(items);
        if (!sent.error.empty()) {
            report.error = sent.error;
            break;
        }
        if (options.afterCommit)
            options.afterCommit();
        // Only the stored seqs are marked sent here; refused items are marked one by one below,
        // which takes them out of later Pending batches.
        if (!station.MarkSent(sent.stored, &report.error))
            break;
        report.sent += static_cast<long long>(sent.stored.size());
        for (const LineDb::Sent::Refusal &r : sent.refused) {
            if (!station.MarkRefused(r.seq, r.why, &report.error))
                break;
            ++report.refused;
            report.refusals.push_back(r.why);
        }
        if (!report.error.empty())
            break;
    }
    // The backlog is read after the loop, whatever stopped it. A failure to read it is reported
    // only when no earlier error was.
    std::string why;
    const StationDb::OutboxCounts counts = station.Outbox(&why);
    report.backlog = counts.waiting;
    if (report.error.empty() && !why.empty())
        report.error = why;
    // The heartbeat even when the pass stopped early: the line then sees the backlog grow.
    std::string beatError;
    if (!line.WriteHeartbeat(
            LineDb::Heartbeat{options.station, UtcIso(std::chrono::system_clock::now()),
                              station.LatestPlan(), options.program, report.backlog},
            &beatError) &&
        report.error.empty())
        report.error = beatError;
    return report;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// db sync: the station's outbox to the line database (PostgreSQL), once or every N seconds;
// db status: what waits and what the line refused (docs/line-database.md). Opens no device.
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/commands/station_records.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "cli/interrupt.h"
#include "results/line_sync.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string ProgramName() { return std::string("tuner-cli ") + TUNER_VERSION; }

// The tests' way to stop the uploader between the line's commit and the outbox's mark: the
// file named is created there, and the uploader waits for its end (SIGKILL).
void HoldAfterCommitIfAsked()
{
    const char *path = std::getenv("TUNER_DB_SYNC_HOLD_AFTER_COMMIT");
    if (path == nullptr || path[0] == '\0')
        return;
    const int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0)
        close(fd);
    for (;;)
        pause();
}

// One pass; false when it could not be done whole (the line unreachable) or the line refused
// something.
bool SyncOnce(StationDb &station, std::unique_ptr<LineDb> &line, const CliOptions &o)
{
    std::string why;
    if (!line) {
        line = LineDb::Connect(o.line, &why);
        if (!line) {
            std::string countError;
            const StationDb::OutboxCounts waiting = station.Outbox(&countError);
            Message(Format(_("tuner-cli: db sync: %s\n%lld records wait in %s."), why.c_str(),
                           waiting.waiting, station.path().c_str()));
            return false;
        }
    }
    SyncOptions options;
    options.station = StationName(o);
    options.program = ProgramName();
    options.afterCommit = HoldAfterCommitIfAsked;
    const SyncReport r = SyncOutbox(station, *line, options);
    for (const std::string &refusal : r.refusals)
        Message(Format(_("tuner-cli: db sync: refused: %s. The station's record is kept; "
                         "find out which one is right before anything is sent again."),
                       refusal.c_str()));
    if (!r.error.empty()) {
        Message(Format(_("tuner-cli: db sync: %s\n%lld sent, %lld still wait in %s."),
                       r.error.c_str(), r.sent, r.backlog, station.path().c_str()));
        line.reset(); // connected afresh next time: the server may have restarted
        return false;
    }
    if (!o.quiet)
        Message(Format(_("tuner-cli: db sync: %lld sent to %s, %lld wait."), r.sent,
                       ConninfoForDisplay(o.line).c_str(), r.backlog));
    // What the line refused before is said on every pass until someone has looked.
    const StationDb::OutboxCounts counts = station.Outbox(&why);
    if (counts.refused > static_cast<long long>(r.refusals.size()))
        Message(Format(_("tuner-cli: db sync: %lld records were refused by the line database "
                         "and are not sent: tuner-cli db status lists them."),
                       counts.refused));
    return counts.refused == 0 && why.empty();
}

int Sync(const CliOptions &o)
{
    if (o.line.empty()) {
        Message(_("tuner-cli: db sync: name the line database: --line CONNINFO "
                  "(postgresql://host/database)"));
        return ExitUsageOrDevice;
    }
    if (ConninfoHasPassword(o.line)) {
        // Said without the string: it must not reach a log either.
        Message(Format(_("tuner-cli: db sync: the connection %s carries a password: the command "
                         "line is seen by every user of the computer. Put the password in "
                         "~/.pgpass or in the file PGPASSFILE names, and leave it out here."),
                       ConninfoForDisplay(o.line).c_str()));
        return ExitUsageOrDevice;
    }
    const std::unique_ptr<StationDb> station = OpenStationDb(o, "db sync");
    if (!station)
        return ExitUsageOrDevice;
    std::unique_ptr<LineDb> line;
    if (!o.every)
        return SyncOnce(*station, line, o) ? ExitOk : ExitUsageOrDevice;
    CatchInterrupts();
    for (;;) {
        SyncOnce(*station, line, o);
        if (!SleepUntil(std::chrono::steady_clock::now() + *o.every))
            return ExitInterrupted;
    }
}

int Status(const CliOptions &o)
{
    const std::unique_ptr<StationDb> station = OpenStationDb(o, "db status");
    if (!station)
        return ExitUsageOrDevice;
    std::string why;
    const StationDb::OutboxCounts counts = station->Outbox(&why);
    if (!why.empty()) {
        Message("tuner-cli: db status: " + why);
        return ExitUsageOrDevice;
    }
    std::printf(_("Station database: %s\n"), station->path().c_str());
    std::printf(_("Waiting to be sent: %lld\n"), counts.waiting);
    std::printf(_("Refused by the line database: %lld\n"), counts.refused);
    for (const std::string &r : counts.refusals)
        std::printf("  %s\n", r.c_str());
    return std::fflush(stdout) == 0 ? ExitOk : ExitUsageOrDevice;
}

} // namespace

int RunDb(const CliOptions &o)
{
    const std::string &what = o.args.front();
    if (what == "sync")
        return Sync(o);
    if (what == "status")
        return Status(o);
    Message(Format(_("tuner-cli: db: \"%s\" is not something db does: db sync or db status"),
                   what.c_str()));
    return ExitUsageOrDevice;
}

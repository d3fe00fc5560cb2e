// SPDX-License-Identifier: GPL-3.0-or-later
// repair: a unit's repair in the station's database (docs/line-database.md). Its next judged
// run counts as attempt 1 again; the line receives the record with the runs. Opens no device.
#include "cli/commands/commands.h"
#include "cli/commands/shared.h"
#include "cli/commands/station_records.h"
#include "cli/exit_codes.h"
#include "cli/i18n.h"
#include "report/report_text.h"
#include "results/run_id.h"
#include "testrun/serial_rules.h"

#include <cstdio>

int RunRepair(const CliOptions &o)
{
    const std::string &serial = o.args.front();
    if (o.technician.empty() || o.repairCode.empty()) {
        Message(_("tuner-cli: repair: say who repaired the unit and how: --technician NAME "
                  "--code CODE"));
        return ExitUsageOrDevice;
    }
    // The serial and the names go into the same records as a run's: the same rules.
    const std::string noteTooLong =
        o.note.size() > 1000 ? Format(_("the note is %zu bytes long: at most 1000"), o.note.size())
                             : std::string();
    for (const std::string &why : {CheckOperatorName(serial), CheckOperatorName(o.technician),
                                   CheckOperatorName(o.repairCode), noteTooLong}) {
        if (!why.empty()) {
            Message(Format(_("tuner-cli: repair: %s. Nothing was recorded."), why.c_str()));
            return ExitUsageOrDevice;
        }
    }
    const std::unique_ptr<StationDb> db = OpenStationDb(o, "repair");
    if (!db)
        return ExitUsageOrDevice;
    const auto now = std::chrono::system_clock::now();
    const RepairRecord repair{NewRunId(now),        StationName(o), serial,
                              UtcIso(now),          o.technician,   o.repairCode,
                              PrintableUtf8(o.note)};
    std::string why;
    if (!db->CommitRepair(repair, &why)) {
        Message(Format(_("tuner-cli: repair: %s. Nothing was recorded."), why.c_str()));
        return ExitUsageOrDevice;
    }
    if (!o.quiet)
        Message(Format(_("tuner-cli: repair of %s recorded in %s: its next test is attempt 1."),
                       serial.c_str(), db->path().c_str()));
    return ExitOk;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/station_records.h"

#include "cli/commands/shared.h"
#include "cli/i18n.h"
#include "results/run_document.h"

std::string StationDbPath(const CliOptions &o)
{
    // An empty --station-db means the default path, so an empty value can never name a file.
    return o.stationDb.empty() ? DefaultStationDbPath() : o.stationDb;
}

std::string StationName(const CliOptions &o)
{
    return o.station.empty() ? HostStationName() : o.station;
}

std::unique_ptr<StationDb> OpenStationDb(const CliOptions &o, const char *command)
{
    std::string why;
    std::unique_ptr<StationDb> db = StationDb::Open(StationDbPath(o), &why);
    // Open fills why when it fails; the null pointer still goes back, and the caller must check
    // it.
    if (!db)
        Message(Format(_("tuner-cli: %s: %s"), command, why.c_str()));
    return db;
}

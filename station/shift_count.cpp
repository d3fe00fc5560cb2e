// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/shift_count.h"

#include <QDateTime>

#include <algorithm>
#include <map>

namespace {

// Converts a UTF-8 std::string into a QString so that log fields can be used with Qt types.
QString Text(const std::string &s) { return QString::fromStdString(s); }

} // namespace

// The shift is counted per serial number, not per run. Runs are walked in time order, so `latest`
// ends up holding each serial's last verdict, and a serial already in `latest` marks its run as a
// retest. Example: A fails at 09:00, B passes at 09:10, A passes at 09:30. This gives tested 2,
// passed 2, failed 0, and the recent list shows A 09:30 (retest), then B, then A 09:00.
ShiftSummary SummarizeShift(const std::vector<DayLogEntry> &units, QDate today,
                            const QTimeZone &zone, int recent)
{
    struct Line
    {
        QDateTime at;
        // Points into `units`, so it is valid only during this call.
        const DayLogEntry *entry;
    };
    std::vector<Line> lines;
    for (const DayLogEntry &u : units) {
        const QDateTime utc = QDateTime::fromString(Text(u.time), Qt::ISODate);
        // An entry whose time does not parse is dropped and is not counted anywhere.
        if (!utc.isValid())
            continue;
        const QDateTime local = utc.toTimeZone(zone);
        if (local.date() == today)
            lines.push_back({local, &u});
    }
    // stable_sort keeps the input order for runs with equal times, so of two runs at the same
    // moment, the later one in the log counts as latest.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line &a, const Line &b) { return a.at < b.at; });

    ShiftSummary shift;
    std::map<std::string, bool> latest; // serial -> passed, by its latest run
    std::vector<ShiftUnit> all;
    for (const Line &line : lines) {
        const DayLogEntry &u = *line.entry;
        ShiftUnit unit;
        unit.time = line.at.toString(QStringLiteral("HH:mm"));
        unit.serial = Text(u.serial);
        unit.passed = u.verdict == "PASS";
        QStringList failed;
        for (const std::string &step : u.failedSteps)
            failed << Text(step);
        unit.failedSteps = failed.join(QStringLiteral("; "));
        // This is checked before `latest` is updated, so a serial's first run is never marked as a
        // retest.
        unit.retest = latest.count(u.serial) > 0;
        latest[u.serial] = unit.passed;
        all.push_back(unit);
    }
    shift.tested = int(latest.size());
    for (const auto &[serial, passed] : latest)
        (passed ? shift.passed : shift.failed) += 1;
    // The list is filled from the newest run backwards, so a `recent` of zero or less leaves it
    // empty.
    for (auto it = all.rbegin(); it != all.rend() && int(shift.recent.size()) < recent; ++it)
        shift.recent.push_back(*it);
    return shift;
}

// Day logs are named by UTC date, so this reads every UTC day that the local day overlaps.
// Example: at UTC+3 the local day runs from 21:00 UTC of the previous day to 20:59 UTC, so two
// files are read. In UTC itself only one file is read.
ShiftSummary ReadShift(const std::string &reportFolder, int recent)
{
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDate today = QDateTime::currentDateTime().toTimeZone(zone).date();
    // The UTC days the local day touches: one, or two on either side of UTC.
    const QDate first = today.startOfDay(zone).toUTC().date();
    const QDate last = today.endOfDay(zone).toUTC().date();
    std::vector<DayLogEntry> units;
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        YieldSummary yield = ReadYield(reportFolder, day.toString(Qt::ISODate).toStdString());
        units.insert(units.end(), yield.units.begin(), yield.units.end());
    }
    return SummarizeShift(units, today, zone, recent);
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/day_log.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <string>
#include <vector>

// The shift's counter and its last results, read from the day log of the report folder
// (report/day_log.h) rather than counted by the window, so a restart of the program, or another
// station writing to the same folder, is counted as well.
//
// The shift's day is the station's local day: the day logs are named by the UTC date, so the
// window reads the UTC days the local one touches and keeps the lines whose local date is today.
// Units, not runs: a serial scanned twice counts once, by its latest verdict, and its second run
// is marked as a retest.

struct ShiftUnit
{
    QString time; // local "HH:MM"
    QString serial;
    bool passed = false;
    QString failedSteps; // "; "-joined
    bool retest = false; // the serial ran earlier in the shift
};

struct ShiftSummary
{
    int tested = 0, passed = 0, failed = 0;
    std::vector<ShiftUnit> recent; // the latest first
};

// From day log lines (in any order): those whose local date in `zone` is `today`.
ShiftSummary SummarizeShift(const std::vector<DayLogEntry> &units, QDate today,
                            const QTimeZone &zone, int recent);

// Today's shift in the station's time zone from the folder's day logs.
ShiftSummary ReadShift(const std::string &reportFolder, int recent);

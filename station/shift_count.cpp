// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/shift_count.h"

#include "report/day_log.h"

#include <QDateTime>

std::string TodayForDayLog()
{
    return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate).toStdString();
}

ShiftCount ReadShiftCount(const std::string &reportFolder)
{
    const YieldSummary yield = ReadYield(reportFolder, TodayForDayLog());
    return {yield.tested, yield.passed, yield.failed};
}

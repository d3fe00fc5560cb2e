// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <utility>
#include <vector>

// An individuals and moving-range chart of one judged number, in run order, with its process
// capability. Plain arithmetic, no database: the page's numbers and the tests' table.
struct ChartPoint
{
    double value = 0;
    std::optional<double> low, high; // the limits that judged this run (its plan's)
};

// The control limits come from the first BaselinePoints points (all of them when fewer), as
// a chart's limits are set on a stable stretch and later points judged against them: limits
// computed over a drift would widen with it and hide it.
constexpr int BaselinePoints = 20;

struct ChartSummary
{
    int count = 0;
    int baseline = 0;                 // the points the limits were computed from: the first ones
    double mean = 0;                  // of the baseline: the centre line
    std::vector<double> movingRanges; // |x[i] - x[i-1]|, from the second point
    double meanMovingRange = 0;       // of the baseline's moving ranges
    // Shewhart's constants for subgroups of two: X +- 2.66 MR, MR's upper limit 3.267 MR.
    // Unset with fewer than two points.
    std::optional<double> upperControl, lowerControl, upperMovingRange;
    std::vector<int> beyondControl; // indices of the points outside the control limits
    std::vector<int> outsideLimits; // indices of the points outside their own judging limits
    // The smallest step between two different values: a 3-bit ADC's 1, a lock time's window.
    // 0 when every value is the same.
    double resolution = 0;
    // Of every point, for the capability: the process as it ran, drift included.
    double overallMean = 0;
    double sigmaWithin = 0; // every point's mean moving range / 1.128
    // Against the last point's limits (the plan in force). Unset without a limit or a spread.
    std::optional<double> cpk;
    // False where the resolution makes Cpk meaningless: fewer than ten resolution steps in
    // the 6 sigma spread (the 10:1 rule), or no spread at all. The page shows the codes'
    // histogram there.
    bool cpkMeaningful = false;
    std::vector<std::pair<double, int>> histogram; // each value read, and how many times
};

ChartSummary SummarizeChart(const std::vector<ChartPoint> &points);

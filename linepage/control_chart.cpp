// SPDX-License-Identifier: GPL-3.0-or-later
#include "linepage/control_chart.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// 3 / 1.128 rounds to 2.66.
constexpr double IndividualsFactor = 2.66;  // 3 / d2, d2 = 1.128 for ranges of two
constexpr double MovingRangeFactor = 3.267; // D4 for ranges of two
constexpr double D2 = 1.128;
// Cpk is trusted only when ten resolution steps fit into the 6 sigma spread.
constexpr int ResolutionSteps = 10; // AIAG's rule: ten steps across the spread at least

} // namespace

ChartSummary SummarizeChart(const std::vector<ChartPoint> &points)
{
    ChartSummary s;
    s.count = int(points.size());
    if (points.empty())
        return s;
    s.baseline = std::min(s.count, BaselinePoints);
    double sum = 0, baselineSum = 0;
    // Keyed on the exact double, so only identical readings share a count. The map's ascending
    // order gives both the histogram and the neighbouring values for the resolution.
    std::map<double, int> codes;
    for (int i = 0; i < s.count; ++i) {
        sum += points[i].value;
        if (i < s.baseline)
            baselineSum += points[i].value;
        ++codes[points[i].value];
    }
    s.overallMean = sum / s.count;
    s.mean = baselineSum / s.baseline;
    for (const auto &[value, n] : codes)
        s.histogram.emplace_back(value, n);
    // The resolution is the smallest gap between neighbouring distinct values: readings 1, 1, 3, 4
    // give gaps 2 and 1, so resolution 1. With a single distinct value this loop does not run and
    // the resolution stays 0.
    for (std::size_t i = 1; i < s.histogram.size(); ++i) {
        const double step = s.histogram[i].first - s.histogram[i - 1].first;
        if (s.resolution == 0 || step < s.resolution)
            s.resolution = step;
    }
    for (int i = 0; i < s.count; ++i) {
        const ChartPoint &p = points[i];
        if ((p.low && p.value < *p.low) || (p.high && p.value > *p.high))
            s.outsideLimits.push_back(i);
    }
    // With one point there is no moving range, so the control limits and Cpk stay unset.
    if (s.count < 2)
        return s;
    double mrSum = 0, baselineMrSum = 0;
    for (int i = 1; i < s.count; ++i) {
        s.movingRanges.push_back(std::fabs(points[i].value - points[i - 1].value));
        mrSum += s.movingRanges.back();
        // Moving range i belongs to the baseline when i < baseline, which is baseline - 1 ranges.
        // For example, 30 points give 20 baseline points and ranges 1 to 19, matching the divisor
        // below.
        if (i < s.baseline)
            baselineMrSum += s.movingRanges.back();
    }
    // count >= 2 here, so baseline >= 2 and the divisor is at least 1.
    s.meanMovingRange = baselineMrSum / (s.baseline - 1);
    s.upperControl = s.mean + IndividualsFactor * s.meanMovingRange;
    s.lowerControl = s.mean - IndividualsFactor * s.meanMovingRange;
    s.upperMovingRange = MovingRangeFactor * s.meanMovingRange;
    for (int i = 0; i < s.count; ++i)
        if (points[i].value > *s.upperControl || points[i].value < *s.lowerControl)
            s.beyondControl.push_back(i);
    // Unlike the limits, sigma uses every moving range, drift included.
    s.sigmaWithin = mrSum / (s.count - 1) / D2;
    const ChartPoint &last = points.back();
    // Cpk is the distance from the overall mean to the nearer of the last point's limits, in units
    // of 3 sigma. For example, mean 5, limits 0 and 8, sigma 1 give a margin of min(3, 5) = 3, so
    // Cpk 1.
    if (s.sigmaWithin > 0 && (last.low || last.high)) {
        double margin = INFINITY;
        if (last.high)
            margin = std::min(margin, *last.high - s.overallMean);
        if (last.low)
            margin = std::min(margin, s.overallMean - *last.low);
        s.cpk = margin / (3 * s.sigmaWithin);
    }
    // For example, resolution 1 with sigma 2 gives 10 <= 12, so Cpk is meaningful. Resolution 1
    // with sigma 1.5 gives 10 > 9, so it is not.
    s.cpkMeaningful = s.sigmaWithin > 0 && s.resolution > 0 &&
                      s.resolution * ResolutionSteps <= 6 * s.sigmaWithin;
    return s;
}

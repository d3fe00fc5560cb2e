// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The picture `tuner-cli sweep --plot FILE` draws: lock, time to lock and ADC value per point
// in three panels over the receiver frequency, with the band boundaries marked.

struct PlotPoint
{
    std::int32_t frequencyKHz; // receiver frequency
    bool answered;             // the chip acknowledged (false: nothing known at this point)
    bool locked;
    double lockTimeMs; // time to lock; meaningful when locked
    int adc;           // 0..7
    int band;          // 0 LOW, 1 MID, 2 HIGH, as sent
};

struct PlotInfo
{
    std::string title; // e.g. "Развертка 50–900 МГц, шаг 1 МГц, ПЧ 38 МГц"
    double timeoutMs;  // the lock timeout, top of the time axis
};

// Writes a PNG (1200×800) or an SVG chosen by the file's extension (.png/.svg, any case). The
// points may come in any order; they are drawn by frequency. No points gives the empty panels
// with a note saying so, not an error: the caller asked for a file and gets one that explains
// itself. On failure returns false and, if error is given, sets it to a Russian message naming
// the file, the cause and the remedy; a file left half-written is removed.
bool WriteSweepPlot(const std::string &path, const std::vector<PlotPoint> &points,
                    const PlotInfo &info, std::string *error);

// Whether WriteSweepPlot could write this file: an extension it draws and a file that can be
// created (or an existing one written); checked before a sweep sends anything. Leaves no file
// behind. On failure false, and error (if given) says it as WriteSweepPlot would.
bool CheckSweepPlotPath(const std::string &path, std::string *error);

// The pieces of the layout that can be checked without looking at pixels.

// Round tick values (1, 2 or 5 times a power of ten apart) inside [lo, hi], at most maxCount.
std::vector<double> PlotTicks(double lo, double hi, int maxCount);

// Where the band sent changes between neighbours in frequency order: the midpoints, in kHz.
std::vector<double> PlotBandBoundariesKHz(const std::vector<PlotPoint> &points);

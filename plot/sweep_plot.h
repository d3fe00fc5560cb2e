// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cairo.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The picture of one or more sweeps: lock, time to lock and ADC value per point in three
// panels over the receiver frequency, the band boundaries, the oscillator frequency under the
// receiver's and each run's details below. Several runs share the axes, each in its colour,
// so that selectors (or one selector before and after a repair) can be compared.
//
// Every word on the picture comes from the caller (PlotLabels, PlotRun): the library has no
// language of its own, so a program can draw it in its user's.

struct PlotPoint
{
    std::int32_t frequencyKHz; // receiver frequency
    bool answered;             // the chip acknowledged (false: nothing known at this point)
    bool locked;
    double lockTimeMs; // time to lock; meaningful when locked
    int adc;           // 0..7
    int band;          // 0 to 2 as sent, worded by the caller
    // The oscillator frequency sent; 0 when unknown. The oscillator axis is drawn when every
    // point of every run has one at the same distance from its receiver frequency.
    std::int32_t oscillatorKHz = 0;
};

struct PlotRun
{
    std::string name;              // in the legend (several runs) or before the details
    std::vector<PlotPoint> points; // in any order; drawn by frequency
    // What a reader needs to trust or repeat the run, as short phrases ("ПЧ 38 МГц"); laid
    // out in lines under the panels, as many as fit on a line.
    std::vector<std::string> details;
};

struct PlotLabels
{
    std::string title;
    std::string frequencyAxis;   // under the axis: "Частота приема, МГц"
    std::string receiverRow;     // left of the receiver ticks when the oscillator row shows
    std::string oscillatorRow;   // left of the oscillator ticks: "гетеродин"
    std::string oscillatorNote;  // beside the axis title; "{}" is the offset in MHz
    std::string lockAxis;        // "Захват ФАПЧ"
    std::string lockYes, lockNo; // the lock panel's rows (one run)
    std::string timeAxis;        // "Время захвата, мс"
    std::string noLockTime;      // in the time panel when no point locked
    std::string adcAxis;         // "АЦП"
    std::string adcNote;         // over the ADC panel: what its values are
    std::string legendLocked, legendUnlocked, legendNoAnswer;
    std::string emptyNote;    // no points at all
    std::string bandNames[3]; // the band words (BandWord), by band
    // Between a number's whole part and its decimals, on the axes and in the notes: "." in
    // English, "," in Russian. The only part of a number that depends on the language.
    std::string decimalSeparator = ".";
};

// Why a picture was not written, for the caller to put in its own words.
struct PlotFailure
{
    enum class Reason
    {
        Extension, // not one of PlotFileExtensions(); `extension` is the name's ("" for none)
        Drawing,   // cairo failed; `detail` is its status text
        File       // the file could not be written; `error` is the errno
    };
    Reason reason = Reason::File;
    std::string extension;
    std::string detail;
    int error = 0;
};

// The extensions a picture can be written with, lower case with the dot: .png, .svg, .pdf.
std::span<const std::string_view> PlotFileExtensions();
// Whether the file name's extension (any case) is one of them: a program can refuse a name
// before it measures anything.
bool IsPlotFileName(const std::string &path);

// Writes a PNG (1200 pixels wide), an SVG or a PDF, chosen by the file's extension. Texts in
// the SVG and PDF stay searchable text. No points gives the empty panels with labels.emptyNote,
// not a failure: the caller asked for a file and gets one that explains itself. On failure
// returns false and fills *failure when given; a file left half-written is removed.
bool WriteSweepPlot(const std::string &path, const std::vector<PlotRun> &runs,
                    const PlotLabels &labels, PlotFailure *failure);

// The picture's own size in cairo units (1200 wide, as tall as its panels and details need),
// and the picture drawn onto any cairo context at that size: a report page or a window scales
// the context to the room it has and draws the same picture the files get.
struct PlotSize
{
    int width, height;
};
PlotSize SweepPlotSize(const std::vector<PlotRun> &runs);
void DrawSweepPlot(cairo_t *cr, const std::vector<PlotRun> &runs, const PlotLabels &labels);

// Whether WriteSweepPlot could write this file: an extension it draws and a file that can be
// created (or an existing one written); checked before a sweep sends anything. Leaves no file
// behind. On failure false, and failure (if given) says why, as WriteSweepPlot would.
bool CheckSweepPlotPath(const std::string &path, PlotFailure *failure);

// The pieces of the layout that can be checked without looking at pixels.

// Round tick values (1, 2 or 5 times a power of ten apart) inside [lo, hi], at most maxCount.
std::vector<double> PlotTicks(double lo, double hi, int maxCount);

// Where the band sent changes between neighbours in frequency order: the midpoints, in kHz.
std::vector<double> PlotBandBoundariesKHz(const std::vector<PlotPoint> &points);

// The top of the time axis: a round value at or above the longest lock time, so the measured
// times fill the panel whatever the timeout was. 1 when nothing locked.
double PlotTimeAxisTop(const std::vector<PlotRun> &runs);

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plot/plot_canvas.h"

#include <functional>
#include <optional>
#include <string>

// The sweep plot's file formats: one drawing, rendered by cairo to PNG, SVG or PDF.

enum class PlotFormat
{
    Png,
    Svg,
    Pdf
};

// The extension of the file name (not of a folder on its way), in lower case, with its dot;
// empty when it has none.
std::string PlotExtension(const std::string &path);
std::optional<PlotFormat> PlotFormatOf(const std::string &extension);

// Runs draw on a width × height surface of the format and gives the file's bytes. The SVG gets
// the texts drawn as a layer of <text> elements too; cairo writes them as outlines only.
cairo_status_t RenderPlot(PlotFormat format, int width, int height,
                          const std::function<void(Canvas &)> &draw, std::string *out);

// Writes the bytes in one go; 0, or the errno of the failure (the file is then removed).
int WriteWholeFile(const std::string &path, const std::string &bytes);

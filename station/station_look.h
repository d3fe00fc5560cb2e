// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The station's look: Liberation Sans throughout (fonts-liberation2, as the panel), sizes
// chosen to be read at arm's length and the verdict from a metre or two away.

inline const QColor PassColour{0x1B, 0x7F, 0x2E};       // the verdict area of a good unit
inline const QColor FailColour{0xC6, 0x28, 0x28};       // of a bad one
inline const QColor IncompleteColour{0xBD, 0xBD, 0xBD}; // neither: a grey
inline const QColor ErrorTextColour{0xB0, 0x00, 0x00};  // refusals, plan and report errors

// Liberation Sans at a pixel size, bold when asked.
QFont StationFont(int pixelSize, bool bold = false);

// The verdict area: `fill` behind, `text` for its words; an invalid fill gives the window's own.
void PaintVerdictArea(QWidget *area, const QColor &fill, const QColor &text);

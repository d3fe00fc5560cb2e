// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>

class QWidget;

// The station's look: Liberation Sans throughout (fonts-liberation2, as the panel), sizes
// chosen to be read at arm's length and the verdict from a metre or two away.

// The fills differ in brightness as well as in hue, so that an operator who cannot tell red
// from green still tells a good unit (light, black letters) from a bad one (dark, white letters);
// each has its mark beside the word too (verdict_banner.h).
inline const QColor PassColour{0x66, 0xD3, 0x6E};       // the verdict area of a good unit
inline const QColor FailColour{0x9B, 0x00, 0x00};       // of a bad one
inline const QColor IncompleteColour{0xBD, 0xBD, 0xBD}; // neither: a grey
inline const QColor AskingColour{0xFF, 0xD5, 0x4F};     // a prompt waits for F1 or F2
inline const QColor BlockedColour{0x37, 0x47, 0x4F};    // no connection, a result not saved
inline const QColor ErrorTextColour{0xB0, 0x00, 0x00};  // refusals, plan and report errors

// Liberation Sans at a pixel size, bold when asked.
QFont StationFont(int pixelSize, bool bold = false);

// The verdict area: `fill` behind, `text` for its words; an invalid fill gives the window's own.
void PaintVerdictArea(QWidget *area, const QColor &fill, const QColor &text);

// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_look.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

// The family is requested by name, and the SansSerif style hint lets Qt pick another sans-serif
// font if that family is not installed.
QFont StationFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// autoFill is needed for the Window colour to be painted behind the area. An invalid fill falls
// back to the application palette's colour for this widget.
void PaintVerdictArea(QWidget *area, const QColor &fill, const QColor &text)
{
    QPalette p = area->palette();
    const QPalette base = QApplication::palette(area);
    p.setColor(QPalette::Window, fill.isValid() ? fill : base.color(QPalette::Window));
    p.setColor(QPalette::WindowText, text);
    area->setPalette(p);
    area->setAutoFillBackground(true);
}

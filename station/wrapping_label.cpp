// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/wrapping_label.h"

#include <QResizeEvent>

#include <algorithm>

WrappingLabel::WrappingLabel(QWidget *parent) : QLabel(parent) { setWordWrap(true); }

QSize WrappingLabel::WithLines(QSize size) const
{
    if (!text().isEmpty())
        size.setHeight(std::max(size.height(), heightForWidth(width())));
    return size;
}

QSize WrappingLabel::minimumSizeHint() const { return WithLines(QLabel::minimumSizeHint()); }
QSize WrappingLabel::sizeHint() const { return WithLines(QLabel::sizeHint()); }

// A new width, another number of lines: the layout asks again. The width does not follow the
// height, so this settles at the next pass.
void WrappingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    if (event->oldSize().width() != width())
        updateGeometry();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/elided_label.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>

#include <algorithm>

namespace {

// Draws a label that always takes a fixed number of wrapped lines, shortening the text when it
// would need more. SetText stores the main text and its tail, and Fit picks the longest prefix of
// the main text which, cut with "…" and followed by the whole tail, still wraps within the lines
// at the present width. paintEvent then draws that chosen string, shown_, instead of QLabel's own
// text. Fit runs again whenever the width or the font changes, because both change how many lines
// a string takes. LinesAt and paintEvent wrap with the same Wrapping() option, so the line count
// Fit checks is the count that gets drawn.
QTextOption Wrapping()
{
    // A long path or number breaks anywhere rather than running off the edge.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

QString Joined(const QString &text, const QString &tail)
{
    if (tail.isEmpty())
        return text;
    return text.isEmpty() ? tail : text + QLatin1Char(' ') + tail;
}

// If the last kept unit is a high surrogate, it is dropped so that a surrogate pair is never
// split. When length is 0 only "…" is left. Trailing spaces are trimmed so the ellipsis follows
// the last word directly.
QString Cut(const QString &text, qsizetype length)
{
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length).trimmed() + QChar(0x2026);
}

// The most characters of `text` to keep for which `fits` holds (it stops holding as they grow);
// -1 when it does not hold even for none.
template <typename Fits> qsizetype LongestFitting(const QString &text, Fits fits)
{
    if (!fits(0))
        return -1;
    // Binary search with fits(good) known true and bad taken as not fitting. For a 10-character
    // text it tries 5 first, then 2 or 7, and so on, until good and bad are adjacent.
    qsizetype good = 0, bad = text.size();
    while (bad - good > 1) {
        const qsizetype mid = (good + bad) / 2;
        (fits(mid) ? good : bad) = mid;
    }
    return good;
}

} // namespace

ElidedLabel::ElidedLabel(int lines, QWidget *parent) : QLabel(parent), lines_(lines)
{
    // The vertical policy is fixed, so the height is always the one sizeHint gives for lines_
    // lines, whatever the message.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::SetText(const QString &text, const QString &tail)
{
    text_ = text;
    tail_ = tail;
    // QLabel keeps the whole message, so text() returns it even while a shortened one is drawn.
    QLabel::setText(Joined(text, tail));
    Fit();
}

int ElidedLabel::LinesAt(const QString &text, int width) const
{
    // The const_cast is only there to give the layout a paint device, so it measures with this
    // widget's font metrics.
    QTextLayout layout(text, font(), const_cast<ElidedLabel *>(this));
    layout.setTextOption(Wrapping());
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The lines are only counted here; paintEvent positions them itself.
        line.setLineWidth(width);
        ++lines;
    }
    layout.endLayout();
    return lines;
}

void ElidedLabel::Fit()
{
    const QString whole = Joined(text_, tail_);
    const int width = contentsRect().width();
    shown_ = whole;
    // At width 0 (before the first layout) nothing is cut, and the whole text is kept until a real
    // width arrives.
    if (width > 0 && LinesAt(whole, width) > lines_) {
        const auto fits = [&](const QString &t) { return LinesAt(t, width) <= lines_; };
        qsizetype keep =
            LongestFitting(text_, [&](qsizetype n) { return fits(Joined(Cut(text_, n), tail_)); });
        if (keep >= 0) {
            shown_ = Joined(Cut(text_, keep), tail_);
        } else {
            // Only when the tail itself is too long: then it is cut as well.
            keep = LongestFitting(whole, [&](qsizetype n) { return fits(Cut(whole, n)); });
            // When not even "…" alone fits, keep is -1 and is clamped to 0, so just "…" is shown.
            shown_ = Cut(whole, std::max<qsizetype>(keep, 0));
        }
    }
    // The tooltip is set only when the text was shortened; it is cleared again once the whole text
    // fits.
    setToolTip(shown_ == whole ? QString() : whole);
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    // Asks for about 40 average characters of width and exactly lines_ lines of height, plus the
    // margins.
    return {fontMetrics().averageCharWidth() * 40 + m.left() + m.right(),
            lines_ * fontMetrics().lineSpacing() + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QSize size = sizeHint();
    // It may shrink to 10 characters wide, but never below the full height.
    return {fontMetrics().averageCharWidth() * 10, size.height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    QTextLayout layout(shown_, font(), this);
    layout.setTextOption(Wrapping());
    const QRect area = contentsRect();
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        line.setPosition(QPointF(0, y));
        // Lines are placed at the font's line spacing, the same spacing sizeHint counts on.
        y += fontMetrics().lineSpacing();
    }
    layout.endLayout();
    layout.draw(&painter, area.topLeft());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only a change in width alters the wrapping, so a change in height alone causes no refit.
    if (event->oldSize().width() != width())
        Fit();
}

void ElidedLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Fit();
}

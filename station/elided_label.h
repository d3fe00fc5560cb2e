// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A wrapped label of a fixed number of lines, for the verdict area: the area keeps its height
// whatever the message, so nothing under it moves or is squeezed off a small screen. A message
// longer than the lines loses the end of its first part behind "…" and is whole in the tooltip;
// its tail (what the operator does next) is always shown whole. text() is the whole message.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(int lines, QWidget *parent = nullptr);

    // `text`, then `tail` after a space.
    void SetText(const QString &text, const QString &tail = {});
    // What is drawn at the present width.
    QString shownText() const { return shown_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int LinesAt(const QString &text, int width) const;
    void Fit();

    int lines_;
    QString text_, tail_, shown_;
};

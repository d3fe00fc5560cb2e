// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

// A label whose text wraps and which asks for the height its lines take at its present width,
// so the layout makes room for a long message instead of cutting its last lines off. (Layouts
// ask a word-wrapped label for its height at a width only here and there, and not at all
// through a group box.)
class WrappingLabel : public QLabel
{
    Q_OBJECT

public:
    explicit WrappingLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSize WithLines(QSize size) const;
};

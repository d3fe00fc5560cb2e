// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_look.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

void BlockInput(QWidget *container)
{
    // Mouse events then pass through the container and everything in it.
    container->setAttribute(Qt::WA_TransparentForMouseEvents);
    container->setFocusPolicy(Qt::NoFocus);
    for (QWidget *w : container->findChildren<QWidget *>())
        w->setFocusPolicy(Qt::NoFocus);
}

void SetCaption(QLabel *label, const QString &text)
{
    if (label->text() == text)
        return;
    label->setText(text);
    label->adjustSize();
}

void SetEditText(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void SetCheckState(QCheckBox *box, Qt::CheckState state)
{
    // QCheckBox repaints on every call, even with the state it already has.
    if (box->checkState() != state)
        box->setCheckState(state);
}

void SetTextColor(QWidget *widget, const QColor &colour)
{
    if (widget->palette().color(QPalette::WindowText) == colour &&
        widget->palette().color(QPalette::Text) == colour)
        return;
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::Text, colour);
    p.setColor(QPalette::ButtonText, colour);
    widget->setPalette(p);
}

void SetBaseColor(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Base, colour);
    widget->setPalette(p);
}

void SetFillColor(QWidget *widget, const QColor &colour)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, colour);
    widget->setPalette(p);
    widget->setAutoFillBackground(true);
}

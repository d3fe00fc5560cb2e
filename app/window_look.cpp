#include "window_look.h"

#include <QLabel>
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
    label->setText(text);
    label->adjustSize();
}

void SetTextColor(QWidget *widget, const QColor &colour)
{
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

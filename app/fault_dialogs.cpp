// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fault_dialogs.h"

#include "window/message_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

FaultDialogs::FaultDialogs(QWidget *parent) : QObject(parent), window_(parent) {}

void FaultDialogs::Post(const QString &text)
{
    if (waiting_.contains(text))
        return;
    waiting_.insert(text);
    QTimer::singleShot(0, this, [this, text] { Show(text); });
}

void FaultDialogs::Show(const QString &text)
{
    // The dialog runs an event loop of its own, in which the window may be closed.
    const QPointer<FaultDialogs> self(this);
    ShowMessage(window_, MessageKind::Error, text);
    if (self)
        waiting_.remove(text);
}

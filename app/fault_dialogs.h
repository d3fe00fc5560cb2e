// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QString>

class QWidget;

// Device faults shown as error messages (window/message_dialog.h), each after the handler that
// met it has finished, so a tick is never left half-drawn behind a dialog. While a fault is
// waiting, queued or on the screen, the same fault again is not queued: an adapter that drops
// out after every transaction and comes back would otherwise stack one modal dialog per loss,
// without end. Faults are the same when their words are; a different one still gets its own.
class FaultDialogs : public QObject
{
    Q_OBJECT

public:
    explicit FaultDialogs(QWidget *parent);

    void Post(const QString &text);

private:
    void Show(const QString &text);

    QWidget *window_;
    QSet<QString> waiting_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object of both windows. Their handlers catch their own exceptions
// (RunHandler); this is the backstop for anything else that throws while an event is delivered:
// it is shown with its message and the program goes on rather than ending. It does nothing else
// with the events: a window's own behaviour (the panel's masked edits) is that window's filter.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

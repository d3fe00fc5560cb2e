// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

// The application object. The window's handlers catch their own exceptions (RunHandler);
// this is the backstop for anything else that throws while an event is delivered: it is shown
// with its message and the program goes on rather than ending.
class TApplication : public QApplication
{
public:
    TApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/application.h"

#include "window/guarded_handler.h"
#include "window/panel_words.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    UsePanelWords(); // the libraries' texts in the window's Russian
    // The classic look both windows are drawn in: group captions sit on the frame line.
    setStyle(QStringLiteral("Windows"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    RunHandler(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

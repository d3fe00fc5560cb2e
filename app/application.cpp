// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"

#include "app/guarded_handler.h"
#include "app/masked_edit.h"
#include "app/panel_words.h"

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    UsePanelWords(); // the libraries' texts in the window's Russian
    // The classic look the panel was drawn for: group captions sit on the frame line.
    setStyle(QStringLiteral("Windows"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    if (RefuseClickAwayFromIncompleteEdit(receiver, event))
        return true;
    bool handled = false;
    RunHandler(activeWindow(), [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

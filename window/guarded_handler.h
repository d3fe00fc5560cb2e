// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QWidget;

// Runs one handler. An exception that leaves it (a text that is not a number, say) ends the
// handler there and is shown in a message box with its message; the program goes on.
// Handlers are connected through this rather than left to the event loop: Qt's own frames are
// built without exception support, and unwinding through them leaks the events they deliver.
void RunHandler(QWidget *window, const std::function<void()> &handler);

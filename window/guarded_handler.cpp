// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/guarded_handler.h"

#include "window/message_dialog.h"

#include <exception>

void RunHandler(QWidget *window, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const std::exception &e) {
        ShowMessage(window, MessageKind::Error, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(window, MessageKind::Error, QStringLiteral("Неизвестная ошибка"));
    }
}

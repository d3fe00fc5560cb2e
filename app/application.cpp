#include "application.h"

#include "masked_edit.h"
#include "message_dialog.h"

#include <exception>

TApplication::TApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    // The classic look the panel was drawn for: group captions sit on the frame line.
    setStyle(QStringLiteral("Windows"));
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        if (RefuseClickAwayFromIncompleteEdit(receiver, event))
            return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowMessage(activeWindow(), MessageKind::Error, QString::fromUtf8(e.what()));
    } catch (...) {
        ShowMessage(activeWindow(), MessageKind::Error, QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

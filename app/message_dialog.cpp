#include "app/message_dialog.h"

#include <QMessageBox>

#include <utility>

namespace {
MessageSink &Sink()
{
    static MessageSink sink;
    return sink;
}
} // namespace

void ShowMessage(QWidget *parent, MessageKind kind, const QString &text)
{
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    QMessageBox::Icon icon = QMessageBox::Information;
    QString title = QStringLiteral("Информация");
    if (kind == MessageKind::Error) {
        icon = QMessageBox::Critical;
        title = QStringLiteral("Ошибка");
    } else if (kind == MessageKind::Warning) {
        icon = QMessageBox::Warning;
        title = QStringLiteral("Предупреждение");
    }
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.exec(); // its own event loop keeps the polling timer running, as it should
}

MessageSink SetMessageSink(MessageSink sink) { return std::exchange(Sink(), std::move(sink)); }

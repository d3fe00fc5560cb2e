// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/message_dialog.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {
MessageSink &Sink()
{
    // A function-local static, made on first use, so a sink can be installed before any dialog or
    // static setup order matters.
    static MessageSink sink;
    return sink;
}

QuestionSink &Questions()
{
    static QuestionSink sink;
    return sink;
}
} // namespace

void ShowMessage(QWidget *parent, MessageKind kind, const QString &text)
{
    // An empty std::function means no sink: only then is a real dialog built and run.
    if (Sink()) {
        Sink()(kind, text);
        return;
    }
    // Information is the fallback, so any kind other than Error or Warning gets this icon and
    // title.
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

// std::exchange puts the new sink in place and returns the old one, so a test can restore it when
// done.
MessageSink SetMessageSink(MessageSink sink) { return std::exchange(Sink(), std::move(sink)); }

bool AskQuestion(QWidget *parent, const QString &text)
{
    // A question sink answers in place of the dialog, so tests never block on it.
    if (Questions())
        return Questions()(text);
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    // Qt's own captions are English unless its translations are installed and loaded.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    // Any way of closing the box other than the Yes button reads as false.
    return box.exec() == QMessageBox::Yes;
}

QuestionSink SetQuestionSink(QuestionSink sink)
{
    return std::exchange(Questions(), std::move(sink));
}

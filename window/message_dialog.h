// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

// Every modal message of the program goes through ShowMessage, so that tests can watch
// them instead of blocking on a dialog.
enum class MessageKind
{
    Error,
    Warning,
    Information
};

using MessageSink = std::function<void(MessageKind kind, const QString &text)>;

// A modal dialog with the kind's icon and one OK button (or the installed sink).
void ShowMessage(QWidget *parent, MessageKind kind, const QString &text);

// Replaces the dialogs; an empty sink brings them back. Returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);

// A yes/no question, through the same path: true for "Да". "Нет" is the default button, so
// Enter pressed by habit does not agree to something risky.
using QuestionSink = std::function<bool(const QString &text)>;
bool AskQuestion(QWidget *parent, const QString &text);
QuestionSink SetQuestionSink(QuestionSink sink);

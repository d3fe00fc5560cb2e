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

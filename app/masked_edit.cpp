// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/masked_edit.h"

#include "window/message_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QWindow>

namespace {

constexpr const char *GuardedProperty = "maskGuarded";

bool IsGuarded(QObject *o)
{
    return qobject_cast<QLineEdit *>(o) && o->property(GuardedProperty).toBool();
}

QLineEdit *IncompleteFocusedEdit()
{
    QWidget *f = QApplication::focusWidget();
    if (!f || !IsGuarded(f))
        return nullptr;
    auto *edit = static_cast<QLineEdit *>(f);
    return edit->hasAcceptableInput() ? nullptr : edit;
}

bool Refuse(QLineEdit *edit)
{
    ShowMessage(edit->window(), MessageKind::Error, IncompleteMaskText);
    edit->setFocus(Qt::OtherFocusReason);
    return true;
}

// Lives on one edit: keeps the text it had on entry, gives it back on Escape, and keeps
// the focus on Tab while a required digit is missing.
class MaskedEditGuard : public QObject
{
public:
    explicit MaskedEditGuard(QLineEdit *edit) : QObject(edit), edit_(edit), saved_(edit->text())
    {
        edit->setProperty(GuardedProperty, true);
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn) {
            saved_ = edit_->text();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape)
                edit_->setText(saved_);
            else if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && !edit_->hasAcceptableInput())
                return Refuse(edit_);
        }
        return false;
    }

private:
    QLineEdit *edit_;
    QString saved_;
};

} // namespace

namespace {

// Lives on one window: watches the clicks its QWindow receives. The QWindow exists only once the
// window is shown, so the filter goes on it then (again after a re-creation; installing twice
// is harmless).
class ClickAwayGuard : public QObject
{
public:
    explicit ClickAwayGuard(QWidget *window) : QObject(window), window_(window)
    {
        window->installEventFilter(this);
        WatchWindow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == window_) {
            if (event->type() == QEvent::Show)
                WatchWindow();
            return false;
        }
        if (event->type() != QEvent::MouseButtonPress &&
            event->type() != QEvent::MouseButtonDblClick)
            return false;
        QLineEdit *edit = IncompleteFocusedEdit();
        if (!edit || edit->window() != window_)
            return false;
        // The control under the pointer, which Qt would give the click to.
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        QWidget *target = window_->childAt(at);
        if (!target || target == edit)
            return false;
        // Only a click that would take the focus away: a button, an edit, a page tab.
        const bool takesFocus =
            (target->focusPolicy() & Qt::ClickFocus) || qobject_cast<QTabBar *>(target) != nullptr;
        return takesFocus && Refuse(edit);
    }

private:
    void WatchWindow()
    {
        if (QWindow *handle = window_->windowHandle())
            handle->installEventFilter(this);
    }

    QWidget *window_;
};

} // namespace

void RefuseClicksAwayFromIncompleteEdits(QWidget *window) { new ClickAwayGuard(window); }

void GuardMaskedEdit(QLineEdit *edit) { new MaskedEditGuard(edit); }

namespace {
// The positions of the mask, each true for a digit slot and false for a literal.
QList<bool> DigitSlots(const QLineEdit *edit)
{
    QList<bool> isDigit;
    const QString mask = edit->inputMask().section(QLatin1Char(';'), 0, 0);
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('\\')) {
            ++i;
            isDigit.append(false);
        } else if (c == QLatin1Char('9') || c == QLatin1Char('0')) {
            isDigit.append(true);
        } else if (QStringLiteral("<>!").contains(c)) {
            continue; // case and alignment switches take no position
        } else {
            isDigit.append(false);
        }
    }
    return isDigit;
}
} // namespace

QString MaskedText(const QLineEdit *edit)
{
    const QList<bool> isDigit = DigitSlots(edit);
    const QString shown = edit->displayText();
    QString text;
    for (qsizetype i = 0; i < shown.size() && i < isDigit.size(); ++i)
        if (isDigit[i])
            text += shown[i];
    return text;
}

void SetMaskedNumber(QLineEdit *edit, int value)
{
    const auto positions = static_cast<int>(DigitSlots(edit).count(true));
    edit->setText(QString::number(value).rightJustified(positions, QLatin1Char(' ')));
}

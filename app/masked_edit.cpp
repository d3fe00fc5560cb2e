#include "masked_edit.h"

#include "message_dialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTabBar>

namespace {

// One filter for the whole application: a click elsewhere in the window must be stopped
// before it moves the focus, which the edit itself never hears about in time.
class MaskedEditGuard : public QObject
{
public:
    static MaskedEditGuard &Instance()
    {
        static auto *guard = [] {
            auto *g = new MaskedEditGuard;
            qApp->installEventFilter(g);
            return g;
        }();
        return *guard;
    }

    void Add(QLineEdit *edit)
    {
        edit->setProperty(GuardedProperty, true);
        edit->setProperty(SavedTextProperty, edit->text());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (IsGuarded(watched))
                watched->setProperty(SavedTextProperty, static_cast<QLineEdit *>(watched)->text());
            break;
        case QEvent::KeyPress:
            return OnKey(watched, static_cast<QKeyEvent *>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return OnClick(watched);
        default:
            break;
        }
        return false;
    }

private:
    static constexpr const char *GuardedProperty = "maskGuarded";
    static constexpr const char *SavedTextProperty = "maskSavedText";

    static bool IsGuarded(QObject *o)
    {
        return qobject_cast<QLineEdit *>(o) && o->property(GuardedProperty).toBool();
    }

    static QLineEdit *IncompleteFocusedEdit()
    {
        QWidget *f = QApplication::focusWidget();
        if (!f || !IsGuarded(f))
            return nullptr;
        auto *edit = static_cast<QLineEdit *>(f);
        return edit->hasAcceptableInput() ? nullptr : edit;
    }

    static bool Refuse(QLineEdit *edit)
    {
        ShowMessage(edit->window(), MessageKind::Error, IncompleteMaskText);
        edit->setFocus(Qt::OtherFocusReason);
        return true;
    }

    bool OnKey(QObject *watched, QKeyEvent *key)
    {
        if (!IsGuarded(watched))
            return false;
        auto *edit = static_cast<QLineEdit *>(watched);
        if (key->key() == Qt::Key_Escape) {
            edit->setText(edit->property(SavedTextProperty).toString());
            return false;
        }
        const bool leaving = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (leaving && !edit->hasAcceptableInput())
            return Refuse(edit);
        return false;
    }

    bool OnClick(QObject *watched)
    {
        auto *target = qobject_cast<QWidget *>(watched);
        QLineEdit *edit = IncompleteFocusedEdit();
        if (!target || !edit || target == edit || target->window() != edit->window())
            return false;
        // Only a click that would take the focus away: a button, an edit, a page tab.
        const bool takesFocus = (target->focusPolicy() & Qt::ClickFocus) ||
                                qobject_cast<QTabBar *>(target) != nullptr;
        return takesFocus ? Refuse(edit) : false;
    }
};

} // namespace

void GuardMaskedEdit(QLineEdit *edit)
{
    MaskedEditGuard::Instance().Add(edit);
}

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

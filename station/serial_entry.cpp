// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/serial_entry.h"

#include "station/operator_name.h"
#include "station/station_look.h"
#include "station/station_settings.h"
#include "station/wrapping_label.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

// The group box where the operator enters their name and scans a serial number, with the Start and
// Stop buttons and a refusal message. Pressing Enter in the serial field or clicking Start emits
// startRequested, and Stop emits stopRequested; the window does the checking and calls Refuse or
// RefuseOperator, which show the reason and put the focus back on the field at fault. Enter in the
// name field validates the name, saves it in settings and emits operatorAccepted. SetRunning makes
// both fields read-only during a run, and an event filter on the serial field swallows Space while
// it is read-only. SetCompact switches between two sets of font and button sizes.
SerialEntry::SerialEntry(QWidget *parent) : QGroupBox(QStringLiteral("Селектор"), parent)
{
    operator_ = new QLineEdit;
    operator_->setObjectName(QStringLiteral("Operator_Edit"));
    operator_->setPlaceholderText(QStringLiteral("фамилия"));
    serial_ = new QLineEdit;
    serial_->setObjectName(QStringLiteral("Serial_Edit"));
    serial_->setPlaceholderText(QStringLiteral("сканируйте этикетку"));
    refusal_ = new WrappingLabel;
    refusal_->setObjectName(QStringLiteral("Serial_ErrorLabel"));
    // A refusal is read from where the operator stands: large, dark red on a pale ground.
    refusal_->setAutoFillBackground(true);
    QPalette p = refusal_->palette();
    p.setColor(QPalette::WindowText, ErrorTextColour);
    p.setColor(QPalette::Window, QColor(0xFF, 0xEB, 0xEE));
    refusal_->setPalette(p);
    refusal_->setMargin(4);
    refusal_->hide();

    start_ = new QPushButton(QStringLiteral("Пуск"));
    start_->setObjectName(QStringLiteral("Start_Button"));
    start_->setToolTip(QStringLiteral("Enter в поле номера (сканер нажимает его сам)"));
    stop_ = new QPushButton(QStringLiteral("Стоп"));
    stop_->setObjectName(QStringLiteral("Stop_Button"));
    stop_->setToolTip(QStringLiteral("Esc"));
    stop_->setEnabled(false);

    // A scanner ends its code with Enter, so a scan starts the run without any key being pressed.
    connect(serial_, &QLineEdit::returnPressed, this, &SerialEntry::startRequested);
    // textEdited fires only on the user's own edits, not on setText or clear, so typing or a new
    // scan hides the last refusal.
    connect(serial_, &QLineEdit::textEdited, this, [this] {
        ClearRefusal();
        emit serialEdited();
    });
    connect(operator_, &QLineEdit::returnPressed, this, [this] { AcceptOperator(); });
    connect(start_, &QPushButton::clicked, this, &SerialEntry::startRequested);
    connect(stop_, &QPushButton::clicked, this, &SerialEntry::stopRequested);
    // The filter is installed so that eventFilter sees the serial field's key presses before the
    // field handles them.
    serial_->installEventFilter(this);

    auto *name = new QHBoxLayout;
    auto *nameCaption = new QLabel(QStringLiteral("Оператор (F6):"));
    nameCaption->setBuddy(operator_);
    name->addWidget(nameCaption);
    name->addWidget(operator_, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(start_, 2);
    buttons->addWidget(stop_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 4, 9, 6);
    layout->addLayout(name);
    auto *caption = new QLabel(QStringLiteral("Серийный номер (F5), Enter — пуск:"));
    caption->setBuddy(serial_);
    layout->addWidget(caption);
    layout->addWidget(serial_);
    layout->addWidget(refusal_);
    layout->addLayout(buttons);
    // As tall as its lines, never taller: the room left goes to the tabs under it.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The constructor starts with the full-size fonts and buttons.
    SetCompact(false);
}

// The trimmed text is returned, so stray spaces from a scanner never reach the serial.
QString SerialEntry::serial() const { return serial_->text().trimmed(); }
QString SerialEntry::operatorName() const { return operator_->text().trimmed(); }
void SerialEntry::SetOperatorName(const QString &name) { operator_->setText(name); }

void SerialEntry::ShowRefusal(const QString &why)
{
    // At the width it will have (the serial field's), before it asks the layout for its
    // height: a hidden label is narrow, and its lines at that width would stretch the window.
    refusal_->resize(serial_->width(), refusal_->height());
    refusal_->setText(why);
    refusal_->setToolTip(why);
    refusal_->show();
}

void SerialEntry::Refuse(const QString &why)
{
    ShowRefusal(why);
    // The whole text is selected so that the next scan replaces the refused serial instead of
    // being added to it.
    serial_->selectAll();
    serial_->setFocus();
}

void SerialEntry::RefuseOperator(const QString &why)
{
    ShowRefusal(why);
    operator_->selectAll();
    operator_->setFocus();
}

void SerialEntry::ClearRefusal()
{
    refusal_->clear();
    refusal_->setToolTip({});
    refusal_->hide();
}

void SerialEntry::SetRunning(bool running, bool canStart)
{
    serial_->setReadOnly(running);
    operator_->setReadOnly(running);
    // Start stays disabled outside a run when the window says no run can start, for example when
    // there is no plan.
    start_->setEnabled(!running && canStart);
    stop_->setEnabled(running);
    if (running)
        serial_->setFocus();
}

void SerialEntry::ClearForNext()
{
    serial_->clear();
    // The field is cleared and focused, ready for the next unit's scan.
    serial_->setFocus();
}

void SerialEntry::SetCompact(bool compact)
{
    serial_->setFont(StationFont(compact ? 22 : 30));
    refusal_->setFont(StationFont(compact ? 17 : 20, true));
    start_->setFont(StationFont(compact ? 22 : 30, true));
    stop_->setFont(StationFont(compact ? 22 : 30));
    for (QPushButton *b : {start_, stop_})
        b->setMinimumHeight(compact ? 42 : 60);
}

void SerialEntry::FocusSerial()
{
    serial_->setFocus();
    serial_->selectAll();
}

void SerialEntry::FocusOperator()
{
    operator_->setFocus();
    operator_->selectAll();
}

void SerialEntry::AcceptOperator()
{
    const QString name = operatorName();
    // If the name is refused, nothing is stored and the focus stays in the name field with the
    // text selected.
    if (const QString problem = OperatorNameProblem(name); !problem.isEmpty()) {
        RefuseOperator(problem);
        return;
    }
    ClearRefusal();
    QSettings settings;
    // A default-constructed QSettings uses the application's organisation and name, so the name is
    // remembered for the next session.
    RememberOperator(settings, name);
    emit operatorAccepted(name);
    // After the name is accepted, the focus moves to the serial field, ready for the first scan.
    serial_->setFocus();
}

bool SerialEntry::eventFilter(QObject *watched, QEvent *event)
{
    // During a run the read-only field keeps the focus; Space would do nothing there anyway,
    // but the window must not see it as "start" either. Swallowed.
    if (watched == serial_ && serial_->isReadOnly() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space)
            return true;
    }
    // All other events go on to the base class unchanged.
    return QGroupBox::eventFilter(watched, event);
}

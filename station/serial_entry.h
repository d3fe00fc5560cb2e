// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

class QLabel;
class QLineEdit;
class QPushButton;

// Where a unit begins: the operator's name, the serial field a barcode scanner types into
// (characters, then Enter), the reason a number was refused, shown large, and Пуск / Стоп.
// It knows nothing of plans or runs: the window says what is refused and when a run goes.
//
// The operator field never takes a scan for a name: Enter there goes on to the serial field
// only with an acceptable name (OperatorNameProblem), and a name is remembered only then
// (station_settings.h).
class SerialEntry : public QGroupBox
{
    Q_OBJECT

public:
    explicit SerialEntry(QWidget *parent = nullptr);

    QLineEdit *serialEdit() const { return serial_; }
    QLineEdit *operatorEdit() const { return operator_; }
    QString serial() const;
    QString operatorName() const;
    void SetOperatorName(const QString &name);

    // The number (or the name) refused, and why; the serial selected so that the next scan
    // replaces it.
    void Refuse(const QString &why);
    void RefuseOperator(const QString &why);
    void ClearRefusal();
    // While a unit runs the field is read-only and keeps the focus, so a scan made too early
    // types nowhere.
    void SetRunning(bool running, bool canStart);
    void ClearForNext();
    void SetCompact(bool compact);
    // F5, F6: the field focused, its text selected for the next scan or name to replace.
    void FocusSerial();
    void FocusOperator();

signals:
    void startRequested(); // Enter in the serial field, or Пуск
    void stopRequested();
    void operatorAccepted(const QString &name);
    void serialEdited(); // the first character of the next number

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void AcceptOperator();
    void ShowRefusal(const QString &why);

    QLineEdit *operator_, *serial_;
    QLabel *refusal_;
    QPushButton *start_, *stop_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/connection.h"
#include "window/connection_entries.h"

#include <QObject>

#include <chrono>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QTimer;
class QWidget;

// The "Подключение" group: the list of what can be chosen (backend/device_list.h, read again
// every second), the line saying what is in use and whether it works, the question before the
// PC's own SMBus controller, the switch and the remembered choice. It drives the controls and
// the TConnection it is given and knows nothing else of the window they belong to, so any
// window with such a list and line can have one.
class ConnectionGroup : public QObject
{
    Q_OBJECT

public:
    // How often the list looks for adapters plugged in or out.
    static constexpr std::chrono::milliseconds RefreshInterval{1000};

    // `box` and `label` are the group's controls; they, `connection` and `devices` outlive
    // the group (the window that has them is usually its parent).
    ConnectionGroup(TConnection &connection, DeviceList &devices, QComboBox *box, QLabel *label,
                    QObject *parent = nullptr);

    // To be called after every transaction: the line says whether the device is open now, so a
    // lost device that has come back by itself reads "Используется" again at once.
    void ShowDeviceState();

    // Handlers, as the list and the refresh timer (object name "Connection_Timer") call them.
    void Connection_ComboBoxSelect(int index); // the user picked a line of the list
    void Connection_TimerTimer();              // reads the device list again

signals:
    // The user switched the connection (or opened the one in use afresh). A device that did
    // not open has its reason waiting in the new master's TakeFault().
    void connectionChanged();

private:
    void ShowConnections();
    QWidget *Window() const;

    TConnection &connection_;
    DeviceList &devices_;
    QComboBox *box_;
    QLabel *label_;
    QTimer *timer_;
    std::vector<ConnectionEntry> entries_; // the lines of the list, in order
    std::optional<bool> shownOpen_;        // what the line says now; empty: not yet said
};

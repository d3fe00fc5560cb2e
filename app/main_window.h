// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// TForm1 is the whole panel: one window of four pages built from main_window.ui.
// Ticks of Timer1 and clicks enter here; each handler reads the controls, composes bytes and
// applies the receiver's rules with tuner/ (tuner_bytes.h, receiver.h), runs one transaction
// (tuner/transactions.h) on a bus master with the timer off around it, and writes the results
// back into the controls. The bus comes from a TConnection (window/connection.h), which owns
// what backend/ opened; the window asks it for the bus at every transaction and never knows
// what is behind it. The settings page's "Подключение" group (window/connection_group.h) lists
// what can be chosen and switches the TConnection between two ticks. docs/architecture.md
// shows the layers.

#include "backend/device_list.h"
#include "bus/bus_master.h"
#include "window/connection.h"

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class ConnectionGroup;
class FaultDialogs;
class QButtonGroup;
class QLabel;
namespace Ui {
class TForm1;
}

class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // On `connection`, choosing among `devices`, which must outlive the window.
    TForm1(std::unique_ptr<TConnection> connection, DeviceList &devices, QWidget *parent = nullptr);
    // On a bus the caller owns, shown as the simulated selector (tests, benchmarks, the page
    // renderer all run on one), choosing among this machine's devices.
    explicit TForm1(BusMaster &bus, QWidget *parent = nullptr);
    ~TForm1() override;

    // Bytes composed by the last tick, the divider it parsed, and the last acknowledge.
    std::uint8_t AB = 0;
    std::uint8_t DB1 = 0;
    std::uint8_t DB2 = 0;
    std::uint8_t CB = 0;
    std::uint8_t BSB = 0;
    std::uint32_t Divider = 0;
    bool NoLink = true;

    QTimer *Timer1 = nullptr;

    TConnection &Connection() { return *connection_; }

public:
    // Handlers, as the timer and the controls call them.
    void Timer1Timer();
    void Send_ButtonClick();
    void DivUp_SpeedButtonClick();
    void DivDown_SpeedButtonClick();
    void RX_ButtonClick(QObject *Sender); // Sender's "tag": 1 up, -1 down, 0 set
    void AutoBS_CheckBoxClick();

private:
    void ComposeMainPageBytes();
    void ShowNoConnection();
    void ShowStatusByte(std::uint8_t sb);
    void ShowStatusPicture(int index);
    void TakeFault();
    void SetUpLook();
    void ConnectHandlers();
    void Build();

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<SystemDeviceList> ownDevices_; // for the constructor that is given none
    std::unique_ptr<TConnection> connection_;
    DeviceList *devices_ = nullptr;
    ConnectionGroup *connectionGroup_ = nullptr;
    FaultDialogs *faultDialogs_ = nullptr;
    // The radio groups' item indexes are their buttons' ids, 0..n-1.
    QButtonGroup *AS_Items = nullptr;
    QButtonGroup *CP_Items = nullptr;
    QButtonGroup *Band_Items = nullptr;
    std::array<QPixmap, 3> ImageList;
    QPointer<QLabel> StatusPicture;
    int LastPictureIndex = -1;
};

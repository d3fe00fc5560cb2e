// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "backend/backend.h"
#include "backend/device_list.h"
#include "tests/window_fixture.h"
#include "window/connection.h"

#include <QComboBox>
#include <QTimer>
#include <QTimerEvent>

#include <memory>
#include <vector>

// A device list the test plugs adapters into and pulls them out of.
struct FakeDeviceList : DeviceList
{
    std::vector<FoundDevice> devices;
    std::vector<FoundDevice> Find() override { return devices; }
};

// Devices as the kernel would list them.
inline FoundDevice Port0()
{
    return {{BackendRequest::Kind::ParallelPort, "/dev/parport0"}, 0x378, {}};
}
inline FoundDevice Port1()
{
    return {{BackendRequest::Kind::ParallelPort, "/dev/parport1"}, 0x278, {}};
}
inline FoundDevice Cp2112()
{
    return {
        {BackendRequest::Kind::I2c, "/dev/i2c-7"}, std::nullopt, "CP2112 SMBus Bridge on hidraw0"};
}
inline FoundDevice I801()
{
    return {{BackendRequest::Kind::I2c, "/dev/i2c-0"}, std::nullopt, "SMBus I801 adapter at efa0"};
}
inline ConnectionChoice Model() { return {BackendRequest::Kind::Simulated, {}}; }

// The window on WindowFixture's simulated selector, shown as `inUse`, choosing among a fake
// device list. Every connection the window opens is a fresh simulated selector with no bus
// delay whatever it asks for (so the test can watch the traffic on it), unless `realOpen`,
// which opens what is asked for with OpenBackend.
struct ConnectionPanel : WindowFixture
{
    FakeDeviceList devices;
    std::vector<BackendRequest> requests; // what the window asked to open, in order
    std::unique_ptr<TForm1> form;

    explicit ConnectionPanel(std::vector<FoundDevice> found = {}, ConnectionChoice inUse = Model(),
                             bool realOpen = false)
    {
        devices.devices = std::move(found);
        form = std::make_unique<TForm1>(
            std::make_unique<TConnection>(master, inUse, Base(), Opener(realOpen)), devices);
        Watch(*form);
    }

    static BackendRequest Base()
    {
        BackendRequest base;
        base.delay = NoBusDelay;
        return base;
    }
    TConnection::Opener Opener(bool realOpen)
    {
        return [this, realOpen](const BackendRequest &r) {
            requests.push_back(r);
            if (realOpen)
                return OpenBackend(r);
            BackendRequest simulated = Base();
            simulated.kind = BackendRequest::Kind::Simulated;
            return OpenBackend(simulated);
        };
    }

    // The selector behind the connection the window opened last; nullptr while on `sim`.
    SimulatedSelector *opened()
    {
        Backend *b = form->Connection().backend();
        return b ? b->simulated() : nullptr;
    }

    QComboBox *box() { return get<QComboBox>("Connection_ComboBox"); }
    QStringList items()
    {
        QStringList out;
        for (int i = 0; i < box()->count(); ++i)
            out << box()->itemText(i);
        return out;
    }
    QString current() { return box()->currentText(); }
    QString state() { return get<QLabel>("Connection_Label")->text(); }

    // What the list does when the user picks a line: it becomes the current one and the box
    // says it was activated.
    bool choose(const QString &text)
    {
        const int i = box()->findText(text);
        if (i < 0)
            return false;
        box()->setCurrentIndex(i);
        emit box()->activated(i);
        QCoreApplication::processEvents(); // messages come after the handler
        return true;
    }

    // One expiry of the refresh timer, as the event loop would deliver it, without waiting.
    void refreshTick()
    {
        auto *timer = form->findChild<QTimer *>("Connection_Timer");
        if (!timer)
            qFatal("no Connection_Timer");
        QTimerEvent expiry(timer->timerId());
        QCoreApplication::sendEvent(timer, &expiry);
    }
};

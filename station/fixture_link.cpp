// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/fixture_link.h"

#include "window/connection.h"

#include <QTimer>

// Reports whether the fixture's bus device is open, together with the words for why it is not.
// Look and AfterRun both drain the bus master's pending faults, keeping the last one, and hand the
// result to Set. Set stores the state, emits changed only when it differs, and runs the timer only
// while the device is missing and not paused. Each tick of the timer looks again at the last
// address.
FixtureLink::FixtureLink(TConnection &connection, QObject *parent)
    : QObject(parent), connection_(connection), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("Fixture_Timer"));
    timer_->setInterval(LookInterval);
    connect(timer_, &QTimer::timeout, this, [this] { Look(address_); });
}

bool FixtureLink::Look(std::uint8_t address)
{
    address_ = address;
    BusMaster &bus = connection_.master();
    bus.Write(address, {});
    // While the device is already missing, a look that brings no new fault keeps the earlier
    // cause.
    QString cause = open_ ? QString() : cause_;
    while (const auto fault = bus.TakeFault())
        cause = QString::fromStdString(*fault);
    Set(bus.DeviceOpen(), cause);
    return open_;
}

void FixtureLink::AfterRun(const QString &why)
{
    BusMaster &bus = connection_.master();
    QString cause = why;
    while (const auto fault = bus.TakeFault())
        cause = QString::fromStdString(*fault);
    Set(bus.DeviceOpen(), cause);
}

void FixtureLink::Pause(bool paused)
{
    paused_ = paused;
    // Set is applied again with the unchanged state only to start or stop the timer, so changed is
    // not emitted.
    Set(open_, cause_);
}

void FixtureLink::Set(bool open, const QString &cause)
{
    const QString shown =
        open ? QString()
             : (cause.isEmpty() ? QStringLiteral("устройство подключения недоступно") : cause);
    const bool news = open != open_ || shown != cause_;
    open_ = open;
    cause_ = shown;
    // Looked for again only while missing and the bus is the window's.
    if (!open_ && !paused_) {
        // The check is needed because start() on an active timer would restart its interval.
        if (!timer_->isActive())
            timer_->start();
    } else {
        timer_->stop();
    }
    if (news)
        emit changed();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>

class QTimer;
class TConnection;

// Whether the fixture's device (the port or adapter the selector hangs on) is there. The station
// has no polling tick, so it looks: before every unit and, while the device is missing, once a
// second, with an address-only write to the chip (start, address, stop: what i2cdetect sends; it
// changes nothing in the chip, not even the power-on flag a status read would clear). A lost
// device comes back by itself at a transaction (the bus master reopens it), and this sees it.
// Nothing looks while a unit runs: the worker has the bus then (Pause).
class FixtureLink : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds LookInterval{1000};

    explicit FixtureLink(TConnection &connection, QObject *parent = nullptr);

    // One look now, at the chip's 7-bit address; true when the device is open.
    bool Look(std::uint8_t address);
    // After a run, which did the transactions itself: whether the device is still open, and if
    // not, the run's own words for why (the runner has taken the device's fault).
    void AfterRun(const QString &why);
    void Pause(bool paused);
    void SetAddress(std::uint8_t address) { address_ = address; }

    bool open() const { return open_; }
    // Why the device is not open, in its own words (or a plain stand-in when it gave none).
    QString cause() const { return cause_; }

signals:
    // open() or cause() changed.
    void changed();

private:
    void Set(bool open, const QString &cause);

    TConnection &connection_;
    QTimer *timer_;
    std::uint8_t address_ = 0x61;
    bool open_ = true;
    bool paused_ = false;
    QString cause_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <string>

class QThread;

// The station's outbox sent to the line database in the background (results/line_sync.h), as
// `tuner-cli db sync --every` does: every few seconds and after each unit, on a thread of its
// own, so a slow or absent line never holds the operator. What it did comes out as a line of
// text for the window, queued to the thread that made this object.
class LineUpload : public QObject
{
    Q_OBJECT

public:
    LineUpload(std::string stationDb, std::string stationName, std::string lineDb, int seconds,
               QObject *parent = nullptr);
    // Stops the thread (a pass under way ends first; libpq's connect_timeout bounds it).
    ~LineUpload() override;

    void Start();
    // Sends now: a unit has just been committed.
    void Kick();

signals:
    // "База линии: отправлено 3, ждут 0 (12:04:05)"; trouble: the line is not reached or
    // refused something.
    void stateChanged(QString text, bool trouble);

private:
    void Work();

    const std::string stationDb_, stationName_, lineDb_;
    const int seconds_;
    QThread *thread_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool kicked_ = false, quit_ = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/line_upload.h"

#include "results/line_sync.h"

#include <QThread>
#include <QTime>

#include <chrono>
#include <memory>

// Sends the station's outbox to the line database on a thread of its own. Start launches Work,
// which loops through passes: each pass opens the station database, connects to the line if it is
// not already connected, syncs, and emits a line of status text. Between passes it waits on the
// condition variable for up to seconds_, woken early by Kick or by the destructor. kicked_ and
// quit_ are shared between the threads and guarded by mutex_. stateChanged is emitted from the
// worker thread, so receivers in other threads get it queued.
LineUpload::LineUpload(std::string stationDb, std::string stationName, std::string lineDb,
                       int seconds, QObject *parent)
    : QObject(parent), stationDb_(std::move(stationDb)), stationName_(std::move(stationName)),
      lineDb_(std::move(lineDb)), seconds_(seconds)
{
}

LineUpload::~LineUpload()
{
    // If Start was never called, there is no thread to stop.
    if (thread_ == nullptr)
        return;
    {
        const std::lock_guard lock(mutex_);
        // quit_ is set under the mutex so that a waiting Work cannot miss it between testing its
        // predicate and going to sleep.
        quit_ = true;
    }
    wake_.notify_all();
    // The thread is not interrupted: any pass under way runs to its end before wait returns.
    thread_->wait();
    delete thread_;
}

void LineUpload::Start()
{
    thread_ = QThread::create([this] { Work(); });
    thread_->setObjectName(QStringLiteral("LineUpload"));
    thread_->start();
}

void LineUpload::Kick()
{
    {
        const std::lock_guard lock(mutex_);
        kicked_ = true;
    }
    wake_.notify_all();
}

void LineUpload::Work()
{
    std::unique_ptr<LineDb> line;
    for (;;) {
        const QString now = QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
        std::string why;
        // The station database is opened afresh on every pass, while the line connection is kept
        // between passes.
        const std::unique_ptr<StationDb> station = StationDb::Open(stationDb_, &why);
        if (!station) {
            emit stateChanged(
                QStringLiteral("База стенда недоступна: %1").arg(QString::fromStdString(why)),
                true);
        } else {
            if (!line)
                line = LineDb::Connect(lineDb_, &why);
            if (!line) {
                std::string countError;
                // The count error is not reported; the message shows only the number waiting.
                const long long waiting = station->Outbox(&countError).waiting;
                emit stateChanged(QStringLiteral("База линии: нет связи (%1), ждут отправки: %2 "
                                                 "(%3)")
                                      .arg(QString::fromStdString(why))
                                      .arg(waiting)
                                      .arg(now),
                                  true);
            } else {
                SyncOptions options;
                options.station = stationName_;
                options.program = "tuner-test " TUNER_VERSION;
                // The program string is built by literal concatenation with the TUNER_VERSION
                // macro.
                const SyncReport r = SyncOutbox(*station, *line, options);
                std::string countError;
                const long long refused = station->Outbox(&countError).refused;
                if (!r.error.empty()) {
                    // Any sync error drops the connection, so the next pass calls Connect again
                    // instead of reusing it.
                    line.reset(); // connected afresh next time
                    emit stateChanged(QStringLiteral("База линии: %1; отправлено %2, ждут "
                                                     "отправки: %3 (%4)")
                                          .arg(QString::fromStdString(r.error))
                                          .arg(r.sent)
                                          .arg(r.backlog)
                                          .arg(now),
                                      true);
                } else if (refused > 0) {
                    emit stateChanged(QStringLiteral("База линии отказалась принять записей: %1 "
                                                     "(их содержимое там другое): позовите "
                                                     "наладчика, tuner-cli db status (%2)")
                                          .arg(refused)
                                          .arg(now),
                                      true);
                } else {
                    emit stateChanged(QStringLiteral("База линии: отправлено %1, ждут "
                                                     "отправки: %2 (%3)")
                                          .arg(r.sent)
                                          .arg(r.backlog)
                                          .arg(now),
                                      false);
                }
            }
        }
        std::unique_lock lock(mutex_);
        // A kick that arrives during a pass leaves kicked_ set, so this wait returns at once and
        // another pass follows straight away.
        wake_.wait_for(lock, std::chrono::seconds(seconds_), [this] { return quit_ || kicked_; });
        // quit_ is checked only here, after a pass is complete.
        if (quit_)
            return;
        // kicked_ is cleared so that the next wait lasts the full interval again.
        kicked_ = false;
    }
}

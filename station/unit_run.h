// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/unit_reports.h"
#include "testrun/runner.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

class QThread;

Q_DECLARE_METATYPE(MeasuredPoint)
Q_DECLARE_METATYPE(StepResult)
Q_DECLARE_METATYPE(UnitResult)
Q_DECLARE_METATYPE(ReportFiles)

// One unit's run on a worker thread: RunPlan over the bus, then the run committed to the
// station's database and its reports written to the folder. Everything the runner tells its
// observer comes out as signals queued to the thread that made this object (the window's), so the
// window only ever touches its widgets on its own thread; while the run lasts, the worker is the
// only one to use the bus.
class UnitRun : public QObject
{
    Q_OBJECT

public:
    // `bus` stays in use until finished() is delivered (or this object is destroyed).
    // The run goes into the station's database (stationDb, as stationName) and its files into
    // reportFolder; either failing is told in the reports' error.
    UnitRun(BusMaster &bus, TestPlan plan, UnitIdentity unit, std::string reportFolder,
            std::string stationDb, std::string stationName, QObject *parent = nullptr);
    // A run still going is stopped (as Stop) and waited for.
    ~UnitRun() override;

    void Start();
    // Cuts the run's current wait short: the runner ends the run as incomplete, stopped.
    void Stop();
    // The operator's answer to operatorAsked.
    void Answer(OperatorAnswer answer);

signals:
    void stepStarted(int index);
    void pointMeasured(int index, MeasuredPoint point);
    void stepFinished(int index, StepResult result);
    // A write step's prompt; the run waits for Answer() or Stop().
    void operatorAsked(QString prompt);
    void finished(UnitResult result, ReportFiles reports);

private:
    class Observer;

    void Work();
    bool WaitUntil(std::chrono::steady_clock::time_point deadline);
    OperatorAnswer AskOperator(const std::string &prompt);

    BusMaster &bus_;
    const TestPlan plan_;
    const UnitIdentity unit_;
    const std::string reportFolder_;
    const std::string stationDb_, stationName_;
    QThread *thread_ = nullptr;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::optional<OperatorAnswer> answer_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/unit_run.h"

#include "results/station_db.h"

#include <QThread>

class UnitRun::Observer final : public RunObserver
{
public:
    explicit Observer(UnitRun &run) : run_(run) {}

    void StepStarted(std::size_t index, const PlanStep &) override
    {
        emit run_.stepStarted(int(index));
    }
    void PointMeasured(std::size_t index, const MeasuredPoint &point) override
    {
        emit run_.pointMeasured(int(index), point);
    }
    void StepFinished(std::size_t index, const StepResult &result) override
    {
        emit run_.stepFinished(int(index), result);
    }
    OperatorAnswer AskOperator(const std::string &prompt) override
    {
        return run_.AskOperator(prompt);
    }

private:
    UnitRun &run_;
};

UnitRun::UnitRun(BusMaster &bus, TestPlan plan, UnitIdentity unit, std::string reportFolder,
                 std::string stationDb, std::string stationName, QObject *parent)
    : QObject(parent), bus_(bus), plan_(std::move(plan)), unit_(std::move(unit)),
      reportFolder_(std::move(reportFolder)), stationDb_(std::move(stationDb)),
      stationName_(std::move(stationName))
{
    static const bool registered = [] {
        qRegisterMetaType<MeasuredPoint>();
        qRegisterMetaType<StepResult>();
        qRegisterMetaType<UnitResult>();
        qRegisterMetaType<ReportFiles>();
        return true;
    }();
    (void)registered;
}

UnitRun::~UnitRun()
{
    if (thread_ == nullptr)
        return;
    Stop();
    thread_->wait();
    delete thread_;
}

void UnitRun::Start()
{
    thread_ = QThread::create([this] { Work(); });
    thread_->setObjectName(QStringLiteral("UnitRun"));
    thread_->start();
}

void UnitRun::Stop()
{
    {
        const std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
}

void UnitRun::Answer(OperatorAnswer answer)
{
    {
        const std::lock_guard lock(mutex_);
        answer_ = answer;
    }
    wake_.notify_all();
}

// On the worker thread. The reports are written here too: a page with a sweep picture takes a
// moment to draw, and the window stays responsive meanwhile.
void UnitRun::Work()
{
    Observer observer(*this);
    const UnitResult result = RunPlan(bus_, plan_, unit_, observer,
                                      [this](auto deadline) { return WaitUntil(deadline); });
    // The database first: the line's record of the unit. Opened for each unit, so a file that
    // was moved or a disk that was full is found again once it is back.
    std::string dbError;
    std::optional<int> attempt;
    const std::unique_ptr<StationDb> db = StationDb::Open(stationDb_, &dbError);
    const bool committed = db && db->CommitRun(result, unit_.runId, stationName_, "production",
                                               plan_.text, &attempt, &dbError);
    ReportFiles reports = WriteUnitReports(reportFolder_, result);
    if (!committed)
        reports.error = dbError + (reports.error.empty() ? "" : "\n" + reports.error);
    emit finished(result, reports);
}

bool UnitRun::WaitUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex_);
    return !wake_.wait_until(lock, deadline, [this] { return stop_; });
}

OperatorAnswer UnitRun::AskOperator(const std::string &prompt)
{
    {
        // An answer given before this prompt (to none) answers nothing.
        const std::lock_guard lock(mutex_);
        answer_.reset();
    }
    emit operatorAsked(QString::fromStdString(prompt));
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || answer_.has_value(); });
    const OperatorAnswer answer = stop_ ? OperatorAnswer::Stop : *answer_;
    answer_.reset();
    return answer;
}

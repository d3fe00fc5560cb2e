// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/connection.h"
#include "report/unit_reports.h"
#include "station/station_settings.h"
#include "testrun/plan.h"
#include "testrun/unit_result.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <optional>

class ConnectionGroup;
class DeviceList;
class ElidedLabel;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class SweepPicture;
class UnitRun;

// tuner-test's window: the operator scans a selector's serial number, the plan runs on it, and
// the verdict fills the top of the window in green or red (docs/operator-window.md). Works from
// the keyboard alone: Enter in the serial field or Space elsewhere starts, Esc stops, Ctrl+O
// opens a plan. Every control has an object name, by which the tests drive it.
class StationWindow : public QWidget
{
    Q_OBJECT

public:
    // The plan, operator and report folder come from the remembered settings (QSettings of the
    // application); the connection is given, as the panel's is.
    StationWindow(std::unique_ptr<TConnection> connection, DeviceList &devices,
                  QWidget *parent = nullptr);
    ~StationWindow() override;

    // Reads a plan file and shows it (or its error); remembered for the next start.
    void OpenPlan(const QString &path);
    // Uses this folder for the reports from now on, created if missing; remembered.
    void UseReportFolder(const QString &folder);

    // Handlers, as the controls call them.
    void Start_ButtonClick(); // also Enter in the serial field and Space; answers a prompt
    void Stop_ButtonClick();  // also Esc
    void Plan_OpenButtonClick();
    void Reports_FolderButtonClick();

    bool running() const { return run_ != nullptr; }

signals:
    // A run has ended, its verdict shown, its reports written or their error shown.
    void unitDone();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Area
    {
        NoPlan,
        Ready,
        Running,
        Asking,
        Stopping,
        Pass,
        Fail,
        Incomplete
    };

    void BuildControls();
    QWidget *BuildVerdictArea();
    QWidget *BuildUnitGroup();
    QWidget *BuildShiftGroup();
    QWidget *BuildPlanGroup();
    QWidget *BuildConnectionGroup();
    QWidget *BuildReportsGroup();

    void ShowPlan();
    void FitTableHeight();
    void FitColumns();
    void ShowPlanError(const QString &text);
    void ShowArea(Area area, const QString &detail = {}, const QString &tail = {});
    void ShowShiftCount();
    void ShowConnectionFault();
    void RefuseSerial(const QString &why);
    void SetRunning(bool running);

    void OnStepStarted(int index);
    void OnPointMeasured(int index, const MeasuredPoint &point);
    void OnStepFinished(int index, const StepResult &result);
    void OnOperatorAsked(const QString &prompt);
    void OnFinished(const UnitResult &result, const ReportFiles &reports);
    void ShowElapsed();

    std::unique_ptr<TConnection> connection_;
    DeviceList &devices_;
    StationSettings settings_;
    std::optional<TestPlan> plan_;

    UnitRun *run_ = nullptr;
    QElapsedTimer elapsed_;
    Area area_ = Area::NoPlan;
    QString stepDetail_; // "Шаг 2 из 5: …", shown again once a prompt is answered

    QFrame *verdictFrame_;
    QLabel *verdictLabel_, *elapsedLabel_;
    ElidedLabel *verdictDetail_;
    QLineEdit *serialEdit_;
    QLabel *serialError_;
    QPushButton *startButton_, *stopButton_;
    QLabel *testedLabel_, *passedLabel_, *failedLabel_;
    QLabel *planName_, *planChecksum_, *planError_;
    QPushButton *planOpenButton_;
    QComboBox *connectionBox_;
    QLabel *connectionLabel_, *connectionFault_;
    QLineEdit *operatorEdit_, *folderEdit_;
    QPushButton *folderButton_;
    QLabel *reportLabel_;
    QTableWidget *stepsTable_;
    SweepPicture *sweepPicture_;
    QTimer *elapsedTimer_;
    ConnectionGroup *connectionGroup_;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// tuner-test's window: the operator scans a selector's serial number, the plan runs on it, and
// the verdict fills the top of the window (docs/operator-window.md). How the parts fit:
// - the layout is resources/station_window.ui; each part is a widget of its own: VerdictBanner
//   (the word, its mark and the keys the state takes), SerialEntry (operator, serial, refusals,
//   Пуск/Стоп), ShiftPanel (today's counts and last results, from the day log), StepTable,
//   SweepPicture;
// - UnitRun runs one unit on a worker thread and writes its reports; FixtureLink says whether
//   the fixture's device is there; VerdictSound plays the verdict;
// - this class is the wiring: it decides what the banner shows and which keys do what.
// Keyboard only, in any keyboard layout (F-keys, no Alt+letter): Enter in the serial field
// starts (a scanner sends it), F1/F2 answer a prompt, F3 acknowledges an unsaved result, Esc
// stops, F5 serial, F6 operator, F7 plan, F8 report folder, F9 sound. Every control has an
// object name, by which the tests drive it.

#include "report/unit_reports.h"
#include "station/station_settings.h"
#include "testrun/plan.h"
#include "testrun/unit_result.h"
#include "window/connection.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <optional>

class ConnectionGroup;
class DeviceList;
class FixtureLink;
class QTimer;
class UnitRun;
class VerdictSound;
namespace Ui {
class StationWindow;
} // namespace Ui
class LineUpload;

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

    // Handlers, as the controls and keys call them.
    void Start_ButtonClick(); // also Enter in the serial field and Space elsewhere
    void Stop_ButtonClick();  // also Esc
    void Answer(bool yes);    // F1, F2 at a prompt
    void Acknowledge();       // F3 on a result not saved
    void Plan_OpenButtonClick();
    void Reports_FolderButtonClick();

    bool running() const { return run_ != nullptr; }
    const VerdictSound &sound() const { return *sound_; }

signals:
    // A run has ended, its verdict shown, its reports written or their error shown.
    void unitDone();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StartLineUpload();
    void SetUpControls();
    void SetUpKeys();
    void SetCompact(bool compact);
    void ShowPlan();
    void ShowIdle();
    void ShowLink();
    void ShowShift();
    void Refuse(const QString &why);
    void SetRunning(bool running);
    std::uint8_t ChipAddress() const;

    void OnStepStarted(int index);
    void OnPointMeasured(int index, const MeasuredPoint &point);
    void OnOperatorAsked(const QString &prompt);
    void OnFinished(const UnitResult &result, const ReportFiles &reports);
    void ShowElapsed();

    std::unique_ptr<Ui::StationWindow> ui;
    std::unique_ptr<TConnection> connection_;
    DeviceList &devices_;
    StationSettings settings_;
    std::optional<TestPlan> plan_;

    UnitRun *run_ = nullptr;
    QElapsedTimer elapsed_;
    QString stepDetail_; // "Шаг 2 из 5: …", shown again once a prompt is answered
    std::optional<bool> compact_;

    QTimer *elapsedTimer_;
    ConnectionGroup *connectionGroup_;
    FixtureLink *link_;
    VerdictSound *sound_;
    LineUpload *upload_ = nullptr; // only when the settings name a line database
};

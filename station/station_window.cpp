// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_window.h"

#include "results/line_db.h"
#include "results/run_id.h"
#include "station/line_upload.h"
#include "station/fixture_link.h"
#include "station/operator_name.h"
#include "station/plan_page.h"
#include "station/plan_texts.h"
#include "station/shift_count.h"
#include "station/station_look.h"
#include "station/unit_run.h"
#include "station/verdict_sound.h"
#include "station/verdict_texts.h"
#include "testrun/plan_file.h"
#include "testrun/serial_rules.h"
#include "ui_station_window.h"
#include "window/connection_group.h"
#include "window/guarded_handler.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QSettings>
#include <QShortcut>
#include <QTimer>

using State = VerdictBanner::State;

namespace {

QString Text(const std::string &s) { return QString::fromStdString(s); }

// A handler as the controls call it: inside RunHandler, the backstop for exceptions.
template <typename F> auto Guarded(QWidget *window, F handler)
{
    return [window, handler] { RunHandler(window, handler); };
}

bool ShowsVerdict(State s)
{
    return s == State::Pass || s == State::Fail || s == State::Incomplete;
}

} // namespace

StationWindow::StationWindow(std::unique_ptr<TConnection> connection, DeviceList &devices,
                             QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::StationWindow>()),
      connection_(std::move(connection)), devices_(devices),
      settings_(ReadStationSettings(QSettings()))
{
    ui->setupUi(this);
    setWindowIcon(QIcon(QStringLiteral(":/tuner-test.png")));
    setFont(StationFont(15));
    SetUpControls();
    SetUpKeys();
    // The window is as large as the screen lets it be, and chooses its letters for that size
    // (resizeEvent): the full-size layout's minimum must not keep it from getting small first.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);

    connectionGroup_ = new ConnectionGroup(*connection_, devices_, ui->Connection_ComboBox,
                                           ui->Connection_Label, this);
    link_ = new FixtureLink(*connection_, this);
    connect(link_, &FixtureLink::changed, this, Guarded(this, [this] { ShowLink(); }));
    connect(connectionGroup_, &ConnectionGroup::connectionChanged, this,
            Guarded(this, [this] { link_->Look(ChipAddress()); }));
    sound_ = new VerdictSound(this);
    sound_->SetEnabled(settings_.sound);
    ui->Sound_CheckBox->setChecked(settings_.sound);

    ui->Unit_Group->SetOperatorName(settings_.operatorName);
    UseReportFolder(settings_.reportFolder);
    StartLineUpload();
    if (!settings_.planPath.isEmpty())
        OpenPlan(settings_.planPath);
    else
        ShowPlan();
    link_->Look(ChipAddress());
    ShowLink();
    ui->Unit_Group->serialEdit()->setFocus();
}

StationWindow::~StationWindow()
{
    // The run goes first: its thread may still be using the connection's bus.
    delete run_;
    run_ = nullptr;
}

void StationWindow::SetUpControls()
{
    for (QLabel *error : {static_cast<QLabel *>(ui->Plan_ErrorLabel),
                          static_cast<QLabel *>(ui->Connection_FaultLabel)}) {
        PaintText(error, ErrorTextColour);
        error->hide();
    }
    ui->Plan_NameLabel->setFont(StationFont(17, true));
    ui->Sweep_Picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The serial entry (a refusal in it) first: on a small screen the tabs get what is left.
    ui->Info_Tabs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);

    SerialEntry *entry = ui->Unit_Group;
    connect(entry, &SerialEntry::startRequested, this,
            Guarded(this, [this] { Start_ButtonClick(); }));
    connect(entry, &SerialEntry::stopRequested, this,
            Guarded(this, [this] { Stop_ButtonClick(); }));
    // The next unit's number replaces the last unit's verdict as soon as it is scanned, so the
    // verdict on the screen never belongs to a selector other than the one in the fixture.
    connect(entry, &SerialEntry::serialEdited, this, [this] {
        if (ShowsVerdict(ui->Verdict_Frame->state()))
            ShowIdle();
    });
    connect(ui->Verdict_Frame, &VerdictBanner::yesPressed, this, [this] { Answer(true); });
    connect(ui->Verdict_Frame, &VerdictBanner::noPressed, this, [this] { Answer(false); });
    connect(ui->Verdict_Frame, &VerdictBanner::acknowledged, this, [this] { Acknowledge(); });
    connect(ui->Plan_OpenButton, &QPushButton::clicked, this,
            Guarded(this, [this] { Plan_OpenButtonClick(); }));
    connect(ui->Reports_FolderButton, &QPushButton::clicked, this,
            Guarded(this, [this] { Reports_FolderButtonClick(); }));
    connect(ui->Sound_CheckBox, &QCheckBox::toggled, this, [this](bool on) {
        sound_->SetEnabled(on);
        QSettings settings;
        RememberSound(settings, on);
    });

    elapsedTimer_ = new QTimer(this);
    elapsedTimer_->setObjectName(QStringLiteral("Elapsed_Timer"));
    elapsedTimer_->setInterval(200);
    connect(elapsedTimer_, &QTimer::timeout, this, [this] { ShowElapsed(); });

    // Tab goes down the left side in reading order, the serial field first.
    setTabOrder(entry->serialEdit(), ui->Plan_OpenButton);
    setTabOrder(ui->Plan_OpenButton, ui->Reports_FolderButton);
    setTabOrder(ui->Reports_FolderButton, ui->Connection_ComboBox);
    setTabOrder(ui->Connection_ComboBox, entry->operatorEdit());
}

// F-keys and Ctrl+O: they are the same keys in the Latin and the Russian layout, where an
// Alt+letter mnemonic is not (a scanner needs the Latin layout on, the operator may not).
void StationWindow::SetUpKeys()
{
    const auto key = [this](const QKeySequence &sequence, auto handler) {
        auto *shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, Guarded(this, handler));
    };
    key(Qt::Key_F1, [this] { Answer(true); });
    key(Qt::Key_F2, [this] { Answer(false); });
    key(Qt::Key_F3, [this] { Acknowledge(); });
    key(Qt::Key_F5, [this] { ui->Unit_Group->FocusSerial(); });
    key(Qt::Key_F6, [this] { ui->Unit_Group->FocusOperator(); });
    key(Qt::Key_F7, [this] { Plan_OpenButtonClick(); });
    key(QKeySequence::Open, [this] { Plan_OpenButtonClick(); });
    key(Qt::Key_F8, [this] { Reports_FolderButtonClick(); });
    key(Qt::Key_F9, [this] { ui->Sound_CheckBox->toggle(); });
}

// A small screen, or a large scale factor, gets smaller letters and a narrower left column:
// 1024 x 768, and 1280 x 800 at QT_SCALE_FACTOR=1.5 (853 x 533 in the window's own pixels).
void StationWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    SetCompact(width() < 1200 || height() < 720);
    ui->Steps_Table->SetMostHeight((height() - ui->Verdict_Frame->height()) * 45 / 100);
}

void StationWindow::SetCompact(bool compact)
{
    if (compact_ == compact)
        return;
    compact_ = compact;
    ui->Verdict_Frame->SetCompact(compact);
    ui->Unit_Group->SetCompact(compact);
    ui->Shift_Panel->SetCompact(compact);
    ui->Left_Column->setFixedWidth(compact ? 310 : 440);
    const int margin = compact ? 4 : 9;
    layout()->setContentsMargins(margin, margin, margin, margin);
    ui->Steps_Table->SetMostRows(compact ? 6 : 10);
}

std::uint8_t StationWindow::ChipAddress() const
{
    return plan_ ? std::uint8_t(plan_->ab >> 1) : std::uint8_t(0x61);
}

void StationWindow::OpenPlan(const QString &path)
{
    settings_.planPath = path;
    QSettings settings;
    RememberPlanPath(settings, path);
    PlanReading reading = ReadPlanFile(path.toStdString());
    plan_ = std::move(reading.plan);
    if (plan_) {
        ShowPlan();
        return;
    }
    PlanError shown = reading.error;
    shown.path = ShownPath(Text(shown.path)).toStdString();
    const QString text = Text(shown.Text());
    ShowPlan();
    ui->Plan_NameLabel->setText(QStringLiteral("План с ошибкой"));
    ui->Plan_NameLabel->setToolTip(settings_.planPath);
    ShowError(ui->Plan_ErrorLabel, text);
    ui->Plan_ErrorLabel->setToolTip(Text(reading.error.Text()));
    ui->Info_Tabs->setCurrentWidget(ui->Plan_Page);
    ui->Verdict_Frame->Show(State::NoPlan, QStringLiteral("План не принят: ") + text,
                            QStringLiteral("Исправьте файл плана или откройте другой: F7."));
}

void StationWindow::ShowPlan()
{
    ShowError(ui->Plan_ErrorLabel, {});
    ui->Steps_Table->ShowPlan(plan_ ? &*plan_ : nullptr);
    ui->Sweep_Picture->Clear();
    ui->Sweep_Picture->SetLabels(PlanPlotLabels(plan_ ? &*plan_ : nullptr));
    if (link_ != nullptr)
        link_->SetAddress(ChipAddress());
    ShowPlanSummary(ui->Plan_NameLabel, ui->Plan_ChecksumLabel, plan_ ? &*plan_ : nullptr);
    if (!plan_) {
        ui->Unit_Group->SetRunning(false, false);
        ui->Verdict_Frame->Show(State::NoPlan, QStringLiteral("Откройте план проверки: F7"));
        return;
    }
    if (!running()) {
        ui->Unit_Group->SetRunning(false, true);
        ShowIdle();
    }
}

// Waiting for the next unit: the plan, the device, then ready.
void StationWindow::ShowIdle()
{
    if (!plan_) {
        if (ui->Verdict_Frame->state() != State::NoPlan)
            ui->Verdict_Frame->Show(State::NoPlan, QStringLiteral("Откройте план проверки: F7"));
        return;
    }
    if (link_ != nullptr && !link_->open()) {
        ui->Verdict_Frame->Show(State::NoLink, link_->cause(), NoLinkTail());
        return;
    }
    ui->Verdict_Frame->Show(State::Ready,
                            QStringLiteral("Установите селектор и сканируйте его серийный номер"));
}

void StationWindow::ShowLink()
{
    ShowError(ui->Connection_FaultLabel, link_->open() ? QString() : link_->cause());
    connectionGroup_->ShowDeviceState();
    if (running())
        return;
    const State shown = ui->Verdict_Frame->state();
    // A verdict or an unsaved result stays until the operator goes on; the rest follows the link.
    if (shown == State::Ready || shown == State::NoLink)
        ShowIdle();
}

void StationWindow::UseReportFolder(const QString &folder)
{
    settings_.reportFolder = folder;
    ui->Reports_FolderEdit->setText(ShownPath(folder));
    ui->Reports_FolderEdit->setToolTip(folder);
    QSettings settings;
    RememberReportFolder(settings, folder);
    const QString problem = MakeReportFolder(folder);
    ui->Report_Label->setText(
        problem.isEmpty() ? QString() : QStringLiteral("Папка отчетов недоступна: ") + problem);
    PaintText(ui->Report_Label, ErrorTextColour);
    ShowShift();
}

void StationWindow::ShowShift()
{
    ui->Shift_Panel->Show(ReadShift(settings_.reportFolder.toStdString(), ShiftPanel::RecentUnits));
}

void StationWindow::Refuse(const QString &why)
{
    ui->Unit_Group->Refuse(why);
    if (ShowsVerdict(ui->Verdict_Frame->state()))
        ShowIdle();
}

void StationWindow::Start_ButtonClick()
{
    if (running())
        return;
    if (ui->Verdict_Frame->state() == State::NotSaved) {
        ui->Unit_Group->Refuse(QStringLiteral("Результат прошлого селектора не сохранен: "
                                              "сначала нажмите F3 (понятно)."));
        return;
    }
    // The file is read again for every unit: the report names the plan that was run, even when
    // the technologist has changed the file since it was opened.
    if (!settings_.planPath.isEmpty())
        OpenPlan(settings_.planPath);
    if (!plan_) {
        Refuse(QStringLiteral("Нет плана проверки: откройте его (F7)."));
        return;
    }
    // No unit without the fixture: it would only be reported as lost.
    if (!link_->Look(ChipAddress())) {
        ui->Unit_Group->Refuse(QStringLiteral("Нет связи с оснасткой: проверка невозможна, "
                                              "позовите наладчика."));
        return;
    }
    const QString serial = ui->Unit_Group->serial();
    if (const std::string why = CheckSerial(*plan_, serial.toStdString()); !why.empty()) {
        Refuse(SerialRefusal(serial, Text(why)));
        sound_->Play(VerdictSound::Cue::Attention);
        return;
    }
    const QString operatorName = ui->Unit_Group->operatorName();
    if (const QString problem = OperatorNameProblem(operatorName); !problem.isEmpty()) {
        ui->Unit_Group->RefuseOperator(problem);
        return;
    }
    if (const QString problem = MakeReportFolder(settings_.reportFolder); !problem.isEmpty()) {
        Refuse(QStringLiteral("Отчеты некуда записать: %1.").arg(problem));
        return;
    }
    QSettings settings;
    RememberOperator(settings, operatorName);
    ui->Unit_Group->ClearRefusal();

    const UnitIdentity unit{.serial = serial.toStdString(),
                            .operatorName = operatorName.toStdString(),
                            .program = "tuner-test " TUNER_VERSION,
                            .connection = connection_->description(),
                            .runId = NewRunId()};
    ShowPlan(); // the table and picture empty for this unit
    ui->Report_Label->clear();
    run_ = new UnitRun(connection_->master(), *plan_, unit, settings_.reportFolder.toStdString(),
                       settings_.stationDb.toStdString(), settings_.stationName.toStdString());
    // Queued: the run's signals come from its worker thread, and reach the window in order.
    connect(run_, &UnitRun::stepStarted, this, &StationWindow::OnStepStarted, Qt::QueuedConnection);
    connect(run_, &UnitRun::pointMeasured, this, &StationWindow::OnPointMeasured,
            Qt::QueuedConnection);
    connect(run_, &UnitRun::stepFinished, ui->Steps_Table, &StepTable::StepFinished,
            Qt::QueuedConnection);
    connect(run_, &UnitRun::operatorAsked, this, &StationWindow::OnOperatorAsked,
            Qt::QueuedConnection);
    connect(
        run_, &UnitRun::finished, this,
        [this](const UnitResult &r, const ReportFiles &f) {
            RunHandler(this, [&] { OnFinished(r, f); });
        },
        Qt::QueuedConnection);
    SetRunning(true);
    ui->Verdict_Frame->Show(State::Running, QStringLiteral("Селектор %1").arg(serial));
    elapsed_.start();
    ShowElapsed();
    elapsedTimer_->start();
    run_->Start();
}

void StationWindow::Stop_ButtonClick()
{
    if (!run_ || ui->Verdict_Frame->state() == State::Stopping)
        return;
    run_->Stop();
    ui->Verdict_Frame->Show(State::Stopping, QStringLiteral("Проверка останавливается"));
}

// Only while the prompt is on the screen: a key pressed before it came answers nothing.
void StationWindow::Answer(bool yes)
{
    if (!run_ || ui->Verdict_Frame->state() != State::Asking)
        return;
    run_->Answer(yes ? OperatorAnswer::Yes : OperatorAnswer::No);
    ui->Verdict_Frame->Show(State::Running, stepDetail_);
}

void StationWindow::Acknowledge()
{
    if (ui->Verdict_Frame->state() != State::NotSaved)
        return;
    ui->Unit_Group->ClearRefusal();
    ShowShift(); // the folder may be back now
    ShowIdle();
    ui->Unit_Group->FocusSerial();
}

void StationWindow::SetRunning(bool running)
{
    // While the worker has the bus, nothing else may touch it: the connection cannot be
    // switched, the fixture is not looked at, and the plan stays the one being run.
    ui->Unit_Group->SetRunning(running, plan_.has_value());
    ui->Plan_OpenButton->setEnabled(!running);
    ui->Connection_ComboBox->setEnabled(!running);
    ui->Reports_FolderButton->setEnabled(!running);
    link_->Pause(running);
}

void StationWindow::OnStepStarted(int index)
{
    if (!plan_ || index < 0 || std::size_t(index) >= plan_->steps.size())
        return;
    const PlanStep &step = plan_->steps[std::size_t(index)];
    ui->Steps_Table->StepStarted(index);
    if (std::holds_alternative<SweepStep>(step.what))
        ui->Sweep_Picture->AddRun(step.name);
    stepDetail_ = QStringLiteral("Шаг %1 из %2: %3")
                      .arg(index + 1)
                      .arg(plan_->steps.size())
                      .arg(Text(step.name));
    if (ui->Verdict_Frame->state() == State::Running)
        ui->Verdict_Frame->Show(State::Running, stepDetail_);
}

void StationWindow::OnPointMeasured(int index, const MeasuredPoint &point)
{
    if (plan_ && index >= 0 && std::size_t(index) < plan_->steps.size() &&
        std::holds_alternative<SweepStep>(plan_->steps[std::size_t(index)].what))
        ui->Sweep_Picture->AddMeasured(point);
}

void StationWindow::OnOperatorAsked(const QString &prompt)
{
    if (ui->Verdict_Frame->state() == State::Stopping)
        return;
    ui->Verdict_Frame->Show(State::Asking, prompt,
                            QStringLiteral("F1 — да, F2 — нет, Esc — остановить."));
    sound_->Play(VerdictSound::Cue::Attention);
}

void StationWindow::OnFinished(const UnitResult &result, const ReportFiles &reports)
{
    elapsedTimer_->stop();
    ShowElapsed();
    delete run_; // its thread has ended: this signal was its last act
    run_ = nullptr;
    SetRunning(false);
    ui->Steps_Table->MarkNotRun(result);
    ShowReportsOutcome(ui->Report_Label, result, reports);
    link_->AfterRun(result.verdict == Verdict::Incomplete && !result.stopped
                        ? Text(result.stopReason)
                        : QString());

    const FinishedView view = ViewOfFinished(result, Text(reports.error), link_->open());
    ui->Verdict_Frame->Show(view.state, view.detail.text, view.detail.tail);
    sound_->Play(view.cue);
    PlotLabels labels = PlanPlotLabels(plan_ ? &*plan_ : nullptr);
    // A plan without a sweep keeps saying so; one whose sweep never came says that instead.
    if (plan_ && HasSweep(*plan_))
        labels.emptyNote = "Развертка не выполнялась: точек нет";
    ui->Sweep_Picture->SetLabels(labels);

    ShowShift();
    if (upload_ != nullptr)
        upload_->Kick();
    ui->Unit_Group->ClearForNext();
    emit unitDone();
}

// The station's database and, when one is set, the line's, sent to in the background.
void StationWindow::StartLineUpload()
{
    const QString station = QStringLiteral("База стенда: %1 (стенд %2)")
                                .arg(ShownPath(settings_.stationDb), settings_.stationName);
    const std::string line = settings_.lineDb.toStdString();
    if (line.empty()) {
        ui->Line_Label->setText(station + QStringLiteral("\nБаза линии не задана."));
        return;
    }
    if (ConninfoHasPassword(line)) {
        // A password in a settings file anyone may read is not used: libpq's password file is
        // the place for it.
        ui->Line_Label->setText(station + QStringLiteral("\nБаза линии не используется: пароль "
                                                         "в настройках не хранят, его место — "
                                                         "~/.pgpass."));
        return;
    }
    ui->Line_Label->setText(
        station +
        QStringLiteral("\nБаза линии: %1").arg(QString::fromStdString(ConninfoForDisplay(line))));
    upload_ = new LineUpload(settings_.stationDb.toStdString(), settings_.stationName.toStdString(),
                             line, settings_.syncSeconds, this);
    connect(upload_, &LineUpload::stateChanged, this,
            [this, station](const QString &text, bool trouble) {
                ui->Line_Label->setText(station + QLatin1Char('\n') + text);
                ui->Line_Label->setProperty("trouble", trouble);
            });
    upload_->Start();
}

void StationWindow::ShowElapsed()
{
    if (elapsed_.isValid())
        ui->Verdict_Frame->SetElapsed(ClockText(std::chrono::milliseconds(elapsed_.elapsed())));
}

void StationWindow::Plan_OpenButtonClick()
{
    if (running())
        return;
    if (const QString path = AskPlanPath(this, settings_.planPath); !path.isEmpty())
        OpenPlan(path);
    ui->Unit_Group->serialEdit()->setFocus();
}

void StationWindow::Reports_FolderButtonClick()
{
    if (running())
        return;
    if (const QString folder = AskReportFolder(this, settings_.reportFolder); !folder.isEmpty())
        UseReportFolder(folder);
    ui->Unit_Group->serialEdit()->setFocus();
}

void StationWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys no control took: Space starts when the window waits for a unit (a text field keeps
    // its spaces, a focused button is pressed by it as always), never answers a prompt; Esc
    // stops.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (!running())
            RunHandler(this, [this] { Start_ButtonClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        RunHandler(this, [this] { Stop_ButtonClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void StationWindow::closeEvent(QCloseEvent *event)
{
    // Closing stops a run the way Stop does; the unit is left unjudged and its files written.
    if (run_) {
        run_->Stop();
        delete run_;
        run_ = nullptr;
    }
    event->accept();
}

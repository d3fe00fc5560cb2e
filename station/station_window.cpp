// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_window.h"

#include "app/connection_group.h"
#include "app/guarded_handler.h"
#include "report/sweep_picture.h"
#include "station/elided_label.h"
#include "station/plan_texts.h"
#include "station/shift_count.h"
#include "station/station_look.h"
#include "station/sweep_picture.h"
#include "station/unit_run.h"
#include "station/wrapping_label.h"
#include "testrun/plan_file.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

enum Column
{
    NameColumn,
    MeasuredColumn,
    LimitColumn,
    VerdictColumn,
    ColumnCount
};

// The verdict column's words besides StepVerdictWord's.
const QString RunningWord = QStringLiteral("идет…");
const QString NotRunWord = QStringLiteral("не выполнялся");

// A step's name takes what it needs up to this, then is cut with "…" and whole in its tooltip.
// At least room for a short name, so the column does not shrink to its caption without a plan.
constexpr int NameColumnMost = 300;
constexpr int NameColumnLeast = 120;

// The detail under the verdict word: two lines, so the area keeps its height.
constexpr int DetailLines = 2;

QString Text(const std::string &s) { return QString::fromStdString(s); }

QLabel *Caption(const QString &text, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(text);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QLabel *ErrorLabel(const char *name)
{
    auto *label = new WrappingLabel;
    label->setObjectName(QString::fromLatin1(name));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ErrorTextColour);
    label->setPalette(p);
    label->hide();
    return label;
}

// A group's margins, less above and below than the style's: the left column holds a 1280 x 800
// screen's height with an error or two in it.
void TightMargins(QLayout *layout) { layout->setContentsMargins(9, 4, 9, 6); }

void SetError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
    label->setVisible(!text.isEmpty());
}

const SweepStep *SweepOf(const PlanStep &step) { return std::get_if<SweepStep>(&step.what); }

// The picture's words: the report page's (report/sweep_picture.h), so the window and the
// printed page draw the same picture; the title and the note before a point has come are the
// window's own.
PlotLabels Labels(const std::string &title, const std::string &emptyNote)
{
    PlotLabels labels = SweepLabels();
    labels.title = title;
    labels.emptyNote = emptyNote;
    return labels;
}

PlotLabels PlanPlotLabels(const std::optional<TestPlan> &plan)
{
    std::vector<const PlanStep *> sweeps;
    if (plan)
        for (const PlanStep &s : plan->steps)
            if (SweepOf(s))
                sweeps.push_back(&s);
    if (sweeps.empty())
        return Labels("Развертка", plan ? "В плане нет развертки" : "Плана нет");
    std::string title;
    if (sweeps.size() == 1) {
        const SweepStep &s = *SweepOf(*sweeps.front());
        title = QStringLiteral("Развертка «%1»: %2–%3 МГц, шаг %4 МГц")
                    .arg(Text(sweeps.front()->name), MHz(s.fromKHz), MHz(s.toKHz), MHz(s.stepKHz))
                    .toStdString();
    } else {
        title = "Развертки плана «" + plan->name + "»";
    }
    return Labels(title, "Точки появятся во время проверки");
}

PlotPoint PlotPointOf(const MeasuredPoint &m)
{
    // A point nobody answered is no lock, whatever its status byte read.
    return {m.frequencyKHz, m.answered, m.answered && m.locked, m.lockTimeMs,
            m.adc,          m.band,     m.oscillatorKHz};
}

// A step's verdict cell: light green or red; no fill of its own for the others.
QBrush VerdictCellFill(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QColor(0xC8, 0xE6, 0xC9);
    case Verdict::Fail:
        return QColor(0xFF, 0xCD, 0xD2);
    case Verdict::Incomplete:
    case Verdict::NotRun:
        break;
    }
    return {};
}

// The verdict area's detail: `text` may be cut short on a small screen, `tail` never is.
struct Detail
{
    QString text, tail;
};

// Why a unit failed: its first failed step and what that step found; how many others failed.
Detail FailureText(const UnitResult &result)
{
    const StepResult *failed = result.FirstFailure();
    QString text;
    if (result.chipSilent)
        text = QStringLiteral("Микросхема не ответила ни разу. ");
    if (failed == nullptr)
        return {text.trimmed(), {}};
    text += QStringLiteral("Не прошел шаг «%1»").arg(Text(failed->name));
    if (!failed->message.empty())
        text += QStringLiteral(": ") + Text(failed->message);
    int others = 0;
    for (const StepResult &s : result.steps)
        others += (s.verdict == Verdict::Fail && &s != failed) ? 1 : 0;
    if (others == 0)
        return {text, {}};
    return {text, QStringLiteral("(и еще шагов: %1)").arg(others)};
}

Detail IncompleteText(const UnitResult &result)
{
    QString step;
    for (const StepResult &s : result.steps)
        if (s.verdict == Verdict::Incomplete)
            step = Text(s.name);
    QString text = result.stopped ? QStringLiteral("Проверка остановлена оператором")
                                  : QStringLiteral("Проверка прервана");
    if (!step.isEmpty())
        text += QStringLiteral(" на шаге «%1»").arg(step);
    // Why, when it was not the operator: the lost connection's own words.
    if (!result.stopped && !result.stopReason.empty())
        text += QStringLiteral(": ") + Text(result.stopReason);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return {text, QStringLiteral("Селектор не оценен: проверьте его еще раз.")};
}

// A cell's tooltip: its own text, which a narrow column may cut, and why the step ended so.
QString CellTip(const QString &text, const QString &why)
{
    if (why.isEmpty() || why == text)
        return text;
    return text.isEmpty() ? why : text + QLatin1Char('\n') + why;
}

} // namespace

StationWindow::StationWindow(std::unique_ptr<TConnection> connection, DeviceList &devices,
                             QWidget *parent)
    : QWidget(parent), connection_(std::move(connection)), devices_(devices),
      settings_(ReadStationSettings(QSettings()))
{
    setObjectName(QStringLiteral("StationWindow"));
    setWindowTitle(QStringLiteral("Проверка селекторов каналов ТВ"));
    setWindowIcon(QIcon(QStringLiteral(":/tuner-test.png")));
    setFont(StationFont(15));
    BuildControls();

    connectionGroup_ =
        new ConnectionGroup(*connection_, devices_, connectionBox_, connectionLabel_, this);
    connect(connectionGroup_, &ConnectionGroup::connectionChanged, this,
            [this] { RunHandler(this, [this] { ShowConnectionFault(); }); });
    ShowConnectionFault();

    operatorEdit_->setText(settings_.operatorName);
    UseReportFolder(settings_.reportFolder);
    if (!settings_.planPath.isEmpty())
        OpenPlan(settings_.planPath);
    else
        ShowPlan();
    serialEdit_->setFocus();
}

StationWindow::~StationWindow()
{
    // The run goes first: its thread may still be using the connection's bus.
    delete run_;
    run_ = nullptr;
}

void StationWindow::BuildControls()
{
    auto *left = new QVBoxLayout;
    left->addWidget(BuildUnitGroup());
    left->addWidget(BuildShiftGroup());
    left->addWidget(BuildPlanGroup());
    left->addWidget(BuildConnectionGroup());
    left->addWidget(BuildReportsGroup());
    left->addStretch(1);
    auto *leftSide = new QWidget;
    leftSide->setLayout(left);
    leftSide->setFixedWidth(440);
    left->setContentsMargins(0, 0, 0, 0);

    stepsTable_ = new QTableWidget(0, ColumnCount);
    stepsTable_->setObjectName(QStringLiteral("Steps_Table"));
    stepsTable_->setHorizontalHeaderLabels({QStringLiteral("Шаг"), QStringLiteral("Измерено"),
                                            QStringLiteral("Предел"), QStringLiteral("Итог")});
    stepsTable_->verticalHeader()->hide();
    stepsTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stepsTable_->setSelectionMode(QAbstractItemView::NoSelection);
    // Only shown: Tab goes from control to control, not into the table.
    stepsTable_->setFocusPolicy(Qt::NoFocus);
    stepsTable_->setWordWrap(false);
    stepsTable_->setTextElideMode(Qt::ElideRight);
    // Measured and limit share the rest equally, whatever has been measured yet, so the columns
    // stay put during a run and an empty "Измерено" is as wide as it will need to be. The name
    // is sized to the plan's names, the verdict to its longest word (FitColumns).
    QHeaderView *header = stepsTable_->horizontalHeader();
    header->setSectionResizeMode(NameColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(MeasuredColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(LimitColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(VerdictColumn, QHeaderView::Fixed);

    sweepPicture_ = new SweepPicture;
    sweepPicture_->setObjectName(QStringLiteral("Sweep_Picture"));

    // The table takes the height of its lines (up to a limit, then it scrolls to the step
    // under way); the picture, drawn to scale, gets the rest.
    auto *right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(stepsTable_);
    right->addWidget(sweepPicture_, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(leftSide);
    body->addLayout(right, 1);

    auto *root = new QVBoxLayout(this);
    root->addWidget(BuildVerdictArea());
    root->addLayout(body, 1);

    elapsedTimer_ = new QTimer(this);
    elapsedTimer_->setObjectName(QStringLiteral("Elapsed_Timer"));
    elapsedTimer_->setInterval(200);
    connect(elapsedTimer_, &QTimer::timeout, this, [this] { ShowElapsed(); });

    auto *open = new QShortcut(QKeySequence::Open, this);
    connect(open, &QShortcut::activated, this,
            [this] { RunHandler(this, [this] { Plan_OpenButtonClick(); }); });

    // Tab goes down the left side in reading order, the serial field first.
    setTabOrder(serialEdit_, startButton_);
    setTabOrder(startButton_, stopButton_);
    setTabOrder(stopButton_, planOpenButton_);
    setTabOrder(planOpenButton_, connectionBox_);
    setTabOrder(connectionBox_, operatorEdit_);
    setTabOrder(operatorEdit_, folderButton_);
}

QWidget *StationWindow::BuildVerdictArea()
{
    verdictFrame_ = new QFrame;
    verdictFrame_->setObjectName(QStringLiteral("Verdict_Frame"));
    verdictFrame_->setFrameShape(QFrame::Box);

    verdictLabel_ = new QLabel;
    verdictLabel_->setObjectName(QStringLiteral("Verdict_Label"));
    verdictLabel_->setFont(StationFont(80, true));
    verdictDetail_ = new ElidedLabel(DetailLines);
    verdictDetail_->setObjectName(QStringLiteral("Verdict_DetailLabel"));
    verdictDetail_->setFont(StationFont(22));
    elapsedLabel_ = new QLabel(QStringLiteral("0:00"));
    elapsedLabel_->setObjectName(QStringLiteral("Elapsed_Label"));
    elapsedLabel_->setFont(StationFont(40));
    elapsedLabel_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    elapsedLabel_->setToolTip(QStringLiteral("Время проверки"));

    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(verdictLabel_);
    words->addWidget(verdictDetail_);
    auto *layout = new QHBoxLayout(verdictFrame_);
    layout->setContentsMargins(20, 4, 20, 8);
    layout->addLayout(words, 1);
    layout->addWidget(elapsedLabel_);
    return verdictFrame_;
}

QWidget *StationWindow::BuildUnitGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Селектор"));
    serialEdit_ = new QLineEdit;
    serialEdit_->setObjectName(QStringLiteral("Serial_Edit"));
    serialEdit_->setFont(StationFont(30));
    serialEdit_->setPlaceholderText(QStringLiteral("сканируйте этикетку"));
    serialError_ = ErrorLabel("Serial_ErrorLabel");

    startButton_ = new QPushButton(QStringLiteral("Пуск"));
    startButton_->setObjectName(QStringLiteral("Start_Button"));
    startButton_->setFont(StationFont(30, true));
    startButton_->setMinimumHeight(60);
    startButton_->setToolTip(QStringLiteral("Enter в поле номера или пробел"));
    stopButton_ = new QPushButton(QStringLiteral("Стоп"));
    stopButton_->setObjectName(QStringLiteral("Stop_Button"));
    stopButton_->setFont(StationFont(30));
    stopButton_->setMinimumHeight(60);
    stopButton_->setToolTip(QStringLiteral("Esc"));
    stopButton_->setEnabled(false);

    connect(serialEdit_, &QLineEdit::returnPressed, this,
            [this] { RunHandler(this, [this] { Start_ButtonClick(); }); });
    // The next unit's number replaces the last unit's verdict as soon as it is scanned, so the
    // colour on the screen never belongs to a selector other than the one in the fixture.
    connect(serialEdit_, &QLineEdit::textEdited, this, [this] {
        if (area_ == Area::Pass || area_ == Area::Fail || area_ == Area::Incomplete)
            ShowArea(Area::Ready);
        SetError(serialError_, {});
    });
    // While a unit runs the field is read-only and keeps the focus; it would swallow Space.
    serialEdit_->installEventFilter(this);
    connect(startButton_, &QPushButton::clicked, this,
            [this] { RunHandler(this, [this] { Start_ButtonClick(); }); });
    connect(stopButton_, &QPushButton::clicked, this,
            [this] { RunHandler(this, [this] { Stop_ButtonClick(); }); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton_, 2);
    buttons->addWidget(stopButton_, 1);
    auto *layout = new QVBoxLayout(group);
    TightMargins(layout);
    layout->addWidget(Caption(QStringLiteral("&Серийный номер (Enter — пуск):"), serialEdit_));
    layout->addWidget(serialEdit_);
    layout->addWidget(serialError_);
    layout->addLayout(buttons);
    return group;
}

QWidget *StationWindow::BuildShiftGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Смена, сегодня"));
    group->setToolTip(QStringLiteral("По журналу дня в папке отчетов (дата UTC)"));
    auto *layout = new QGridLayout(group);
    TightMargins(layout);
    const auto add = [&](int column, const QString &caption, const char *name) {
        auto *number = new QLabel(QStringLiteral("0"));
        number->setObjectName(QString::fromLatin1(name));
        number->setFont(StationFont(30, true));
        number->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(caption);
        text->setAlignment(Qt::AlignCenter);
        layout->addWidget(number, 0, column);
        layout->addWidget(text, 1, column);
        return number;
    };
    testedLabel_ = add(0, QStringLiteral("проверено"), "Shift_TestedLabel");
    passedLabel_ = add(1, QStringLiteral("годных"), "Shift_PassedLabel");
    failedLabel_ = add(2, QStringLiteral("негодных"), "Shift_FailedLabel");
    return group;
}

QWidget *StationWindow::BuildPlanGroup()
{
    auto *group = new QGroupBox(QStringLiteral("План проверки"));
    planName_ = new WrappingLabel;
    planName_->setObjectName(QStringLiteral("Plan_NameLabel"));
    planName_->setFont(StationFont(17, true));
    planChecksum_ = new QLabel;
    planChecksum_->setObjectName(QStringLiteral("Plan_ChecksumLabel"));
    planChecksum_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    planError_ = ErrorLabel("Plan_ErrorLabel");
    planOpenButton_ = new QPushButton(QStringLiteral("&Открыть план…"));
    planOpenButton_->setObjectName(QStringLiteral("Plan_OpenButton"));
    planOpenButton_->setToolTip(QStringLiteral("Ctrl+O"));
    connect(planOpenButton_, &QPushButton::clicked, this,
            [this] { RunHandler(this, [this] { Plan_OpenButtonClick(); }); });

    // The button beside the checksum: the left column has to fit a 1280 x 800 screen.
    auto *row = new QHBoxLayout;
    row->addWidget(planChecksum_);
    row->addStretch(1);
    row->addWidget(planOpenButton_);
    auto *layout = new QVBoxLayout(group);
    TightMargins(layout);
    layout->addWidget(planName_);
    layout->addWidget(planError_);
    layout->addLayout(row);
    return group;
}

QWidget *StationWindow::BuildConnectionGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Подключение"));
    connectionBox_ = new QComboBox;
    connectionBox_->setObjectName(QStringLiteral("Connection_ComboBox"));
    connectionLabel_ = new WrappingLabel;
    connectionLabel_->setObjectName(QStringLiteral("Connection_Label"));
    connectionFault_ = ErrorLabel("Connection_FaultLabel");
    auto *layout = new QVBoxLayout(group);
    TightMargins(layout);
    layout->addWidget(connectionBox_);
    layout->addWidget(connectionLabel_);
    layout->addWidget(connectionFault_);
    return group;
}

QWidget *StationWindow::BuildReportsGroup()
{
    auto *group = new QGroupBox(QStringLiteral("Оператор и отчеты"));
    operatorEdit_ = new QLineEdit;
    operatorEdit_->setObjectName(QStringLiteral("Operator_Edit"));
    operatorEdit_->setPlaceholderText(QStringLiteral("фамилия"));
    connect(operatorEdit_, &QLineEdit::editingFinished, this, [this] {
        QSettings settings;
        RememberOperator(settings, operatorEdit_->text().trimmed());
    });
    // Enter after the name goes on to the next unit's number.
    connect(operatorEdit_, &QLineEdit::returnPressed, this, [this] { serialEdit_->setFocus(); });

    folderEdit_ = new QLineEdit;
    folderEdit_->setObjectName(QStringLiteral("Reports_FolderEdit"));
    folderEdit_->setReadOnly(true);
    folderEdit_->setFocusPolicy(Qt::NoFocus);
    folderButton_ = new QPushButton(QStringLiteral("&Папка…"));
    folderButton_->setObjectName(QStringLiteral("Reports_FolderButton"));
    connect(folderButton_, &QPushButton::clicked, this,
            [this] { RunHandler(this, [this] { Reports_FolderButtonClick(); }); });
    reportLabel_ = new WrappingLabel;
    reportLabel_->setObjectName(QStringLiteral("Report_Label"));

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(folderEdit_, 1);
    folderRow->addWidget(folderButton_);
    auto *layout = new QGridLayout(group);
    TightMargins(layout);
    layout->addWidget(Caption(QStringLiteral("Оп&ератор:"), operatorEdit_), 0, 0);
    layout->addWidget(operatorEdit_, 0, 1);
    layout->addWidget(Caption(QStringLiteral("Отчеты:")), 1, 0);
    layout->addLayout(folderRow, 1, 1);
    layout->addWidget(reportLabel_, 2, 0, 1, 2);
    return group;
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
    ShowPlanError(Text(shown.Text()));
    planError_->setToolTip(Text(reading.error.Text()));
}

void StationWindow::ShowPlanError(const QString &text)
{
    plan_.reset();
    ShowPlan();
    planName_->setText(QStringLiteral("План с ошибкой"));
    planName_->setToolTip(settings_.planPath);
    SetError(planError_, text);
    ShowArea(Area::NoPlan, QStringLiteral("План не принят, проверка невозможна. Исправьте файл "
                                          "плана или откройте другой: Ctrl+O"));
}

void StationWindow::ShowPlan()
{
    SetError(planError_, {});
    stepsTable_->setRowCount(0);
    sweepPicture_->Clear();
    sweepPicture_->SetLabels(PlanPlotLabels(plan_));
    if (!plan_) {
        planName_->setText(QStringLiteral("План не открыт"));
        planName_->setToolTip({});
        planChecksum_->clear();
        planChecksum_->setToolTip({});
        planChecksum_->hide();
        startButton_->setEnabled(false);
        FitColumns();
        ShowArea(Area::NoPlan, QStringLiteral("Откройте план проверки: Ctrl+O"));
        return;
    }
    planName_->setText(Text(plan_->name));
    QString about = Text(plan_->path);
    if (!plan_->description.empty())
        about += QStringLiteral("\n") + Text(plan_->description);
    planName_->setToolTip(about);
    planChecksum_->setText(QStringLiteral("SHA-256: %1…").arg(ShortChecksum(plan_->sha256)));
    planChecksum_->show();
    planChecksum_->setToolTip(QStringLiteral("SHA-256 файла плана:\n") + Text(plan_->sha256));

    stepsTable_->setRowCount(int(plan_->steps.size()));
    for (std::size_t i = 0; i < plan_->steps.size(); ++i) {
        const PlanStep &step = plan_->steps[i];
        const int row = int(i);
        auto *name = new QTableWidgetItem(Text(step.name));
        name->setToolTip(name->text());
        stepsTable_->setItem(row, NameColumn, name);
        stepsTable_->setItem(row, MeasuredColumn, new QTableWidgetItem);
        auto *what = new QTableWidgetItem(StepWhat(step));
        what->setToolTip(what->text());
        stepsTable_->setItem(row, LimitColumn, what);
        stepsTable_->setItem(row, VerdictColumn, new QTableWidgetItem);
    }
    FitTableHeight();
    FitColumns();
    startButton_->setEnabled(!running());
    if (!running())
        ShowArea(Area::Ready);
}

void StationWindow::FitTableHeight()
{
    constexpr int MostRows = 10;
    const int rows = std::clamp(stepsTable_->rowCount(), 3, MostRows);
    const int height = stepsTable_->horizontalHeader()->sizeHint().height() +
                       rows * stepsTable_->verticalHeader()->defaultSectionSize() +
                       2 * stepsTable_->frameWidth();
    stepsTable_->setFixedHeight(height);
}

void StationWindow::FitColumns()
{
    QHeaderView *header = stepsTable_->horizontalHeader();
    // QTableView hides sizeHintForColumn; the view's own is the same and public.
    const QAbstractItemView *view = stepsTable_;
    const int name =
        std::max(view->sizeHintForColumn(NameColumn), header->sectionSizeHint(NameColumn));
    header->resizeSection(NameColumn, std::clamp(name, NameColumnLeast, NameColumnMost));

    // In the table's font as the window has set it, so not before the table is in the window.
    const QFontMetrics metrics(stepsTable_->font());
    // The cell's margins (as the item delegate draws them) and the grid line, and some air.
    const int cellMargins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, stepsTable_) + 1) + 1 + 12;
    int verdict = header->sectionSizeHint(VerdictColumn);
    for (const QString &word : {StepVerdictWord(Verdict::Pass), StepVerdictWord(Verdict::Fail),
                                StepVerdictWord(Verdict::Incomplete), RunningWord, NotRunWord})
        verdict = std::max(verdict, metrics.horizontalAdvance(word) + cellMargins);
    header->resizeSection(VerdictColumn, verdict);
}

void StationWindow::UseReportFolder(const QString &folder)
{
    settings_.reportFolder = folder;
    folderEdit_->setText(ShownPath(folder));
    folderEdit_->setToolTip(folder);
    QSettings settings;
    RememberReportFolder(settings, folder);
    const QString problem = MakeReportFolder(folder);
    reportLabel_->setText(
        problem.isEmpty() ? QString() : QStringLiteral("Папка отчетов недоступна: ") + problem);
    QPalette p = reportLabel_->palette();
    p.setColor(QPalette::WindowText, ErrorTextColour);
    reportLabel_->setPalette(p);
    ShowShiftCount();
}

void StationWindow::ShowShiftCount()
{
    const ShiftCount count = ReadShiftCount(settings_.reportFolder.toStdString());
    testedLabel_->setText(QString::number(count.tested));
    passedLabel_->setText(QString::number(count.passed));
    failedLabel_->setText(QString::number(count.failed));
}

void StationWindow::ShowConnectionFault()
{
    const std::optional<std::string> fault = connection_->master().TakeFault();
    SetError(connectionFault_, fault ? Text(*fault) : QString());
}

void StationWindow::ShowArea(Area area, const QString &detail, const QString &tail)
{
    area_ = area;
    QString title;
    QString text = detail;
    QColor fill;
    QColor ink = palette().color(QPalette::WindowText);
    switch (area) {
    case Area::NoPlan:
        title = QStringLiteral("НЕТ ПЛАНА");
        break;
    case Area::Ready:
        title = QStringLiteral("ОЖИДАНИЕ");
        if (text.isEmpty())
            text = QStringLiteral("Установите селектор и сканируйте его серийный номер");
        break;
    case Area::Running:
        title = QStringLiteral("ИДЕТ ПРОВЕРКА");
        break;
    case Area::Asking:
        title = QStringLiteral("ДЕЙСТВИЕ ОПЕРАТОРА");
        break;
    case Area::Stopping:
        title = QStringLiteral("ОСТАНОВКА…");
        break;
    case Area::Pass:
        title = QStringLiteral("ГОДЕН");
        fill = PassColour;
        ink = Qt::white;
        break;
    case Area::Fail:
        title = QStringLiteral("НЕ ГОДЕН");
        fill = FailColour;
        ink = Qt::white;
        break;
    case Area::Incomplete:
        title = QStringLiteral("НЕ ЗАВЕРШЕНО");
        fill = IncompleteColour;
        break;
    }
    PaintVerdictArea(verdictFrame_, fill, ink);
    verdictLabel_->setText(title);
    verdictDetail_->SetText(text, tail);
    verdictFrame_->setProperty("verdict", QVariant::fromValue(int(area)));
}

void StationWindow::RefuseSerial(const QString &why)
{
    SetError(serialError_, why);
    // The next scan replaces the refused number rather than adding to it.
    serialEdit_->selectAll();
    serialEdit_->setFocus();
    if (area_ == Area::Pass || area_ == Area::Fail || area_ == Area::Incomplete)
        ShowArea(Area::Ready);
}

void StationWindow::Start_ButtonClick()
{
    if (area_ == Area::Asking && run_) {
        run_->Answer(OperatorAnswer::Yes);
        ShowArea(Area::Running, stepDetail_);
        return;
    }
    if (running())
        return;
    // The file is read again for every unit: the report names the plan that was run, even when
    // the technologist has changed the file since it was opened.
    if (!settings_.planPath.isEmpty())
        OpenPlan(settings_.planPath);
    if (!plan_) {
        RefuseSerial(QStringLiteral("Нет плана проверки: откройте его (Ctrl+O)."));
        return;
    }
    const QString serial = serialEdit_->text().trimmed();
    if (const std::string why = CheckSerial(*plan_, serial.toStdString()); !why.empty()) {
        RefuseSerial(serial.isEmpty()
                         ? QStringLiteral("Номер не введен: %1").arg(Text(why))
                         : QStringLiteral("Номер «%1» не принят: %2").arg(serial, Text(why)));
        return;
    }
    const QString operatorName = operatorEdit_->text().trimmed();
    if (operatorName.isEmpty()) {
        SetError(serialError_, QStringLiteral("Введите фамилию оператора: она пишется в отчет."));
        operatorEdit_->setFocus();
        return;
    }
    if (const QString problem = MakeReportFolder(settings_.reportFolder); !problem.isEmpty()) {
        SetError(serialError_, QStringLiteral("Отчеты некуда записать: %1.").arg(problem));
        return;
    }
    QSettings settings;
    RememberOperator(settings, operatorName);
    SetError(serialError_, {});

    UnitIdentity unit;
    unit.serial = serial.toStdString();
    unit.operatorName = operatorName.toStdString();
    unit.program = "tuner-test " TUNER_VERSION;
    unit.connection = connection_->description();

    ShowPlan(); // the table and picture empty for this unit
    reportLabel_->clear();
    run_ = new UnitRun(connection_->master(), *plan_, unit, settings_.reportFolder.toStdString());
    connect(
        run_, &UnitRun::stepStarted, this, [this](int i) { OnStepStarted(i); },
        Qt::QueuedConnection);
    connect(
        run_, &UnitRun::pointMeasured, this,
        [this](int i, const MeasuredPoint &p) { OnPointMeasured(i, p); }, Qt::QueuedConnection);
    connect(
        run_, &UnitRun::stepFinished, this,
        [this](int i, const StepResult &r) { OnStepFinished(i, r); }, Qt::QueuedConnection);
    connect(
        run_, &UnitRun::operatorAsked, this, [this](const QString &p) { OnOperatorAsked(p); },
        Qt::QueuedConnection);
    connect(
        run_, &UnitRun::finished, this,
        [this](const UnitResult &r, const ReportFiles &f) {
            RunHandler(this, [&] { OnFinished(r, f); });
        },
        Qt::QueuedConnection);
    SetRunning(true);
    ShowArea(Area::Running, QStringLiteral("Селектор %1").arg(serial));
    elapsed_.start();
    ShowElapsed();
    elapsedTimer_->start();
    run_->Start();
}

void StationWindow::Stop_ButtonClick()
{
    if (!run_ || area_ == Area::Stopping)
        return;
    run_->Stop();
    ShowArea(Area::Stopping, QStringLiteral("Проверка останавливается, селектор не будет оценен"));
}

void StationWindow::SetRunning(bool running)
{
    // While the worker has the bus, nothing else may touch it: the connection cannot be
    // switched, and the plan stays the one being run.
    serialEdit_->setReadOnly(running);
    startButton_->setEnabled(!running && plan_.has_value());
    stopButton_->setEnabled(running);
    planOpenButton_->setEnabled(!running);
    connectionBox_->setEnabled(!running);
    folderButton_->setEnabled(!running);
    operatorEdit_->setReadOnly(running);
    if (running)
        serialEdit_->setFocus();
}

void StationWindow::OnStepStarted(int index)
{
    if (!plan_ || index < 0 || std::size_t(index) >= plan_->steps.size())
        return;
    const PlanStep &step = plan_->steps[std::size_t(index)];
    stepsTable_->item(index, VerdictColumn)->setText(RunningWord);
    stepsTable_->scrollToItem(stepsTable_->item(index, NameColumn));
    if (SweepOf(step))
        sweepPicture_->AddRun(step.name);
    stepDetail_ = QStringLiteral("Шаг %1 из %2: %3")
                      .arg(index + 1)
                      .arg(plan_->steps.size())
                      .arg(Text(step.name));
    if (area_ == Area::Running)
        ShowArea(Area::Running, stepDetail_);
}

void StationWindow::OnPointMeasured(int index, const MeasuredPoint &point)
{
    if (plan_ && index >= 0 && std::size_t(index) < plan_->steps.size() &&
        SweepOf(plan_->steps[std::size_t(index)]))
        sweepPicture_->AddPoint(PlotPointOf(point));
}

void StationWindow::OnStepFinished(int index, const StepResult &result)
{
    if (index < 0 || index >= stepsTable_->rowCount())
        return;
    stepsTable_->item(index, MeasuredColumn)->setText(Text(result.measured));
    QTableWidgetItem *limit = stepsTable_->item(index, LimitColumn);
    if (!result.limit.empty())
        limit->setText(Text(result.limit));
    QTableWidgetItem *verdict = stepsTable_->item(index, VerdictColumn);
    verdict->setText(StepVerdictWord(result.verdict));
    verdict->setBackground(VerdictCellFill(result.verdict));
    const QString why = Text(result.message);
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem *cell = stepsTable_->item(index, c);
        cell->setToolTip(CellTip(cell->text(), why));
    }
}

void StationWindow::OnOperatorAsked(const QString &prompt)
{
    ShowArea(Area::Asking, prompt, QStringLiteral("Enter — дальше, Esc — остановить."));
    startButton_->setEnabled(true);
    startButton_->setText(QStringLiteral("Дальше"));
}

void StationWindow::OnFinished(const UnitResult &result, const ReportFiles &reports)
{
    elapsedTimer_->stop();
    ShowElapsed();
    delete run_; // its thread has ended: this signal was its last act
    run_ = nullptr;
    startButton_->setText(QStringLiteral("Пуск"));
    SetRunning(false);

    for (std::size_t i = 0; i < result.steps.size(); ++i)
        if (result.steps[i].verdict == Verdict::NotRun && int(i) < stepsTable_->rowCount())
            stepsTable_->item(int(i), VerdictColumn)->setText(NotRunWord);

    switch (result.verdict) {
    case Verdict::Pass:
        ShowArea(Area::Pass,
                 QStringLiteral("Селектор %1: все шаги пройдены").arg(Text(result.serial)));
        break;
    case Verdict::Fail: {
        const Detail why = FailureText(result);
        ShowArea(Area::Fail, why.text, why.tail);
        break;
    }
    case Verdict::Incomplete:
    case Verdict::NotRun: {
        const Detail why = IncompleteText(result);
        ShowArea(Area::Incomplete, why.text, why.tail);
        break;
    }
    }
    PlotLabels labels = PlanPlotLabels(plan_);
    // A plan without a sweep keeps saying so; one whose sweep never came says that instead.
    if (plan_ && std::any_of(plan_->steps.begin(), plan_->steps.end(),
                             [](const PlanStep &s) { return SweepOf(s) != nullptr; }))
        labels.emptyNote = "Развертка не выполнялась: точек нет";
    sweepPicture_->SetLabels(labels);

    QPalette p = reportLabel_->palette();
    if (reports.error.empty()) {
        const QString stem = Text(ReportStem(result));
        reportLabel_->setText(QStringLiteral("Отчеты записаны: %1.*").arg(stem));
        p.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
    } else {
        reportLabel_->setText(QStringLiteral("Отчеты не записаны: ") + Text(reports.error));
        p.setColor(QPalette::WindowText, ErrorTextColour);
    }
    reportLabel_->setPalette(p);
    QStringList written;
    for (const std::string &file : reports.written)
        written << Text(file);
    reportLabel_->setToolTip(written.join(QLatin1Char('\n')));

    connectionGroup_->ShowDeviceState();
    ShowConnectionFault();
    ShowShiftCount();
    serialEdit_->clear();
    serialEdit_->setFocus();
    emit unitDone();
}

void StationWindow::ShowElapsed()
{
    if (elapsed_.isValid())
        elapsedLabel_->setText(ClockText(std::chrono::milliseconds(elapsed_.elapsed())));
}

void StationWindow::Plan_OpenButtonClick()
{
    if (running())
        return;
    const QString start =
        settings_.planPath.isEmpty() ? QDir::homePath() : QFileInfo(settings_.planPath).path();
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("План проверки"), start,
                                     QStringLiteral("Планы проверки (*.toml);;Все файлы (*)"));
    if (!path.isEmpty())
        OpenPlan(path);
    serialEdit_->setFocus();
}

void StationWindow::Reports_FolderButtonClick()
{
    if (running())
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Папка отчетов"),
                                                             settings_.reportFolder);
    if (!folder.isEmpty())
        UseReportFolder(folder);
    serialEdit_->setFocus();
}

void StationWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys no control took: Space starts (a text field keeps its spaces, a focused button
    // is pressed by it as always), Esc stops.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        RunHandler(this, [this] { Start_ButtonClick(); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        RunHandler(this, [this] { Stop_ButtonClick(); });
        return;
    }
    QWidget::keyPressEvent(event);
}

bool StationWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == serialEdit_ && serialEdit_->isReadOnly() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
            RunHandler(this, [this] { Start_ButtonClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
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

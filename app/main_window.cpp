// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include "app/fault_dialogs.h"
#include "app/masked_edit.h"
#include "app/window_look.h"
#include "backend/connection_kinds.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/rule_texts.h"
#include "tuner/transactions.h"
#include "tuner/tune.h"
#include "tuner/tuner_bytes.h"
#include "ui_main_window.h"
#include "window/connection_group.h"
#include "window/guarded_handler.h"
#include "window/message_dialog.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QScreen>

#include <algorithm>
#include <functional>

namespace {

const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);
const QColor Silver(192, 192, 192);
const QColor Lime(0, 255, 0);
const QColor Blue(0, 0, 255);

const QString NoConnectionText = QStringLiteral("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!");
const QString LockedText = QStringLiteral(" СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА");
const QString LockedRxText = QStringLiteral("  СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА");
const QString NotLockedText = QStringLiteral("    СК: НЕТ ЗАХВАТА ФАПЧ!");
const QString NotLockedRxText = QStringLiteral("     СК: НЕТ ЗАХВАТА ФАПЧ!");

// What the panel does after any fault the bus reports: the fault says what failed and what to
// do, the panel adds that it stays open and keeps polling.
const QString GoesOnText = QStringLiteral(" Панель продолжает работу.");

constexpr int DefaultRxStepKHz = ReceiverStepKHz; // what the step box falls back to

QString BinaryText(std::uint8_t value) { return QString::fromStdString(ByteToBinaryText(value)); }

std::string Utf8(const QString &text) { return text.toUtf8().toStdString(); }

QString FromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The item index of a radio group: the id of its checked button, -1 when none is.
QButtonGroup *MakeRadioGroup(QWidget *group, const QString &name, int items)
{
    auto *buttons = new QButtonGroup(group);
    for (int i = 0; i < items; ++i)
        buttons->addButton(group->findChild<QRadioButton *>(name + QString("_%1").arg(i)), i);
    return buttons;
}

} // namespace

TForm1::TForm1(std::unique_ptr<TConnection> connection, DeviceList &devices, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), connection_(std::move(connection)),
      devices_(&devices)
{
    Build();
}

TForm1::TForm1(BusMaster &bus, QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()),
      ownDevices_(std::make_unique<SystemDeviceList>()),
      connection_(std::make_unique<TConnection>(bus, SimulatedChoice())),
      devices_(ownDevices_.get())
{
    Build();
}

void TForm1::Build()
{
    ui->setupUi(this);
    AS_Items = MakeRadioGroup(ui->AS_RadioGroup, "AS_RadioGroup", 4);
    CP_Items = MakeRadioGroup(ui->CP_RadioGroup, "CP_RadioGroup", 2);
    Band_Items = MakeRadioGroup(ui->RX_Band_RadioGroup, "RX_Band_RadioGroup", 3);
    ImageList = {QPixmap(":/status_no_link.png"), QPixmap(":/status_no_lock.png"),
                 QPixmap(":/status_locked.png")};
    SetUpLook();
    ConnectHandlers();

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(StatusPollInterval);
    connect(Timer1, &QTimer::timeout, this,
            [this] { RunHandler(this, [this] { Timer1Timer(); }); });
    Timer1->start();

    NoLink = true;
    ui->RS_ComboBox->setCurrentIndex(1);

    faultDialogs_ = new FaultDialogs(this);
    connectionGroup_ = new ConnectionGroup(*connection_, *devices_, ui->Connection_ComboBox,
                                           ui->Connection_Label, this);
    // A device that did not open says why now, once.
    connect(connectionGroup_, &ConnectionGroup::connectionChanged, this,
            [this] { RunHandler(this, [this] { TakeFault(); }); });
}

TForm1::~TForm1() = default;

void TForm1::SetUpLook()
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(394, 519);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(":/tuner-panel.png"));
    const QColor buttonFace = palette().color(QPalette::Button);
    SetFillColor(this, buttonFace);

    // Labels take the size of their captions, with the window's font now in place; the one
    // that wraps (the connection in use) keeps the room the layout gives it.
    for (QLabel *label : findChildren<QLabel *>())
        if (!label->wordWrap())
            label->adjustSize();

    SetFillColor(ui->GroupBox1, Silver);
    BlockInput(ui->GroupBox1);
    SetBaseColor(ui->Status_Edit, buttonFace);
    BlockInput(ui->InfoSheet);
    SetBaseColor(ui->Memo1, buttonFace);
    SetBaseColor(ui->Divider_Edit, Lime);
    SetBaseColor(ui->F_Edit, buttonFace);

    QFont display(QStringLiteral("Liberation Mono"));
    display.setStyleHint(QFont::TypeWriter);
    display.setFixedPitch(true);
    display.setPixelSize(48);
    // Ten characters of 48-pixel Liberation Mono are a few pixels wider than the display;
    // close the letters up just enough for "100000 kHz" to show whole.
    const int room = ui->RX_F_MaskEdit->width() - 2 * 4;
    const int needed = QFontMetrics(display).horizontalAdvance(QStringLiteral("100000 kHz"));
    if (needed > room)
        display.setLetterSpacing(QFont::AbsoluteSpacing, qreal(room - needed) / 10);
    ui->RX_F_MaskEdit->setFont(display);
    SetTextColor(ui->RX_F_MaskEdit, Blue);

    ui->DivUp_SpeedButton->setIcon(QIcon(":/arrow_up_cyan.png"));
    ui->DivDown_SpeedButton->setIcon(QIcon(":/arrow_down_cyan.png"));
    ui->DivUp_SpeedButton->setIconSize(QSize(13, 13));
    ui->DivDown_SpeedButton->setIconSize(QSize(13, 13));
    ui->RX_F_Up_BitBtn->setIcon(QIcon(":/arrow_up_blue.png"));
    ui->RX_F_Up_BitBtn->setIconSize(QSize(22, 21));
    ui->RX_F_Down_BitBtn->setIcon(QIcon(":/arrow_down_blue.png"));
    ui->RX_F_Down_BitBtn->setIconSize(QSize(21, 21));
    for (QLineEdit *edit : {ui->RX_IF_MaskEdit, ui->LOW_Max_Freq_MaskEdit,
                            ui->MID_Max_Freq_MaskEdit, ui->RX_F_MaskEdit})
        GuardMaskedEdit(edit);
    RefuseClicksAwayFromIncompleteEdits(this);

    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TForm1::ConnectHandlers()
{
    const auto on = [this](QAbstractButton *button, std::function<void()> handler) {
        connect(button, &QAbstractButton::clicked, this,
                [this, handler] { RunHandler(this, handler); });
    };
    on(ui->Send_Button, [this] { Send_ButtonClick(); });
    on(ui->DivUp_SpeedButton, [this] { DivUp_SpeedButtonClick(); });
    on(ui->DivDown_SpeedButton, [this] { DivDown_SpeedButtonClick(); });
    on(ui->RX_F_Up_BitBtn, [this] { RX_ButtonClick(ui->RX_F_Up_BitBtn); });
    on(ui->RX_F_Down_BitBtn, [this] { RX_ButtonClick(ui->RX_F_Down_BitBtn); });
    on(ui->Button1, [this] { RX_ButtonClick(ui->Button1); });
    on(ui->AutoBS_CheckBox, [this] { AutoBS_CheckBoxClick(); });
}

void TForm1::Timer1Timer()
{
    AB = MakeAB(AS_Items->checkedId());
    ComposeMainPageBytes();

    Timer1->stop();
    const StatusRead status = ReadStatus(connection_->master(), AB);
    Timer1->start();
    NoLink = !status.acknowledged;
    TakeFault();

    if (NoLink)
        ShowNoConnection();
    else
        ShowStatusByte(status.SB);
}

void TForm1::ComposeMainPageBytes()
{
    // The divider bytes come from the value the previous tick parsed.
    const DividerBytes d = MakeDividerBytes(Divider);
    DB1 = d.DB1;
    DB2 = d.DB2;
    const ControlByte c = MakeCB(CP_Items->checkedId(), ui->T2_CheckBox->isChecked(),
                                 ui->T1_CheckBox->isChecked(), ui->T0_CheckBox->isChecked(),
                                 ui->RS_ComboBox->currentIndex(), ui->WSB_CheckBox->isChecked());
    CB = c.CB;
    BSB = MakeBSB(ui->P0_CheckBox->isChecked(), ui->P1_CheckBox->isChecked(),
                  ui->P2_CheckBox->isChecked(), ui->P3_CheckBox->isChecked(),
                  ui->P4_CheckBox->isChecked());

    SetCaption(ui->AB_Label, BinaryText(AB));
    SetCaption(ui->DB1_Label, BinaryText(DB1));
    SetCaption(ui->DB2_Label, BinaryText(DB2));
    SetCaption(ui->CB_Label, BinaryText(CB));
    SetCaption(ui->BSB_Label, BinaryText(BSB));

    Divider = static_cast<std::uint32_t>(StrToIntDef(Utf8(ui->Divider_Edit->text()), 0));
    if (IsValidDivider(Divider)) {
        // General format, 15 significant digits, the user's decimal separator, no grouping.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        SetEditText(ui->F_Edit, locale.toString(OscillatorMHz(Divider, c.ControlStep), 'g', 15));
    } else {
        SetEditText(ui->F_Edit, QStringLiteral("---"));
    }
}

void TForm1::ShowNoConnection()
{
    SetEditText(ui->Status_Edit, NoConnectionText);
    SetTextColor(ui->Status_Edit, Red);
    SetCheckState(ui->POR_CheckBox, Qt::PartiallyChecked);
    SetCheckState(ui->PLL_CheckBox, Qt::PartiallyChecked);
    SetCaption(ui->ADC_Label, QStringLiteral("---"));
    SetCaption(ui->SB_Label, QStringLiteral("-----"));
    ui->ADC_ProgressBar->setValue(0);
    ShowStatusPicture(0);
    SetCaption(ui->RX_Status_Label, NoConnectionText);
    SetTextColor(ui->RX_Status_Label, Red);
}

void TForm1::ShowStatusByte(std::uint8_t sb)
{
    SetCaption(ui->SB_Label, BinaryText(sb));
    SetCheckState(ui->POR_CheckBox, StatusPowerOnReset(sb) ? Qt::Checked : Qt::Unchecked);
    SetCheckState(ui->PLL_CheckBox, StatusLocked(sb) ? Qt::Checked : Qt::Unchecked);
    if (StatusLocked(sb)) {
        SetEditText(ui->Status_Edit, LockedText);
        SetTextColor(ui->Status_Edit, Green);
        ShowStatusPicture(2);
        SetCaption(ui->RX_Status_Label, LockedRxText);
        SetTextColor(ui->RX_Status_Label, Green);
    } else {
        SetEditText(ui->Status_Edit, NotLockedText);
        SetTextColor(ui->Status_Edit, Red);
        ShowStatusPicture(1);
        SetCaption(ui->RX_Status_Label, NotLockedRxText);
        SetTextColor(ui->RX_Status_Label, Red);
    }
    const int adc = StatusAdc(sb);
    SetCaption(ui->ADC_Label, QString::number(adc));
    // ADC 5 to 7 give 125 to 175: the bar shows them full.
    ui->ADC_ProgressBar->setValue(std::min(adc * 25, ui->ADC_ProgressBar->maximum()));
}

void TForm1::ShowStatusPicture(int index)
{
    if (index == LastPictureIndex)
        return;
    delete StatusPicture;
    StatusPicture = new QLabel(ui->RX_Sheet);
    StatusPicture->setObjectName(QStringLiteral("StatusPicture"));
    StatusPicture->setGeometry(270, 31, 36, 36);
    QPixmap picture = ImageList[static_cast<std::size_t>(index)];
    // Transparent: pixels of the bottom-left pixel's colour (black) are not painted.
    const QColor background = picture.toImage().pixelColor(0, picture.height() - 1);
    picture.setMask(picture.createMaskFromColor(background, Qt::MaskInColor));
    StatusPicture->setPixmap(picture);
    StatusPicture->show();
    LastPictureIndex = index;
}

// After every transaction: the device's news, and whether it is open now (a lost device comes
// back by itself, and the "Подключение" line says so after the first transaction that finds it).
void TForm1::TakeFault()
{
    while (auto fault = connection_->master().TakeFault())
        faultDialogs_->Post(QString::fromStdString(*fault) + GoesOnText);
    connectionGroup_->ShowDeviceState();
}

void TForm1::Send_ButtonClick()
{
    if (!IsValidDivider(Divider)) {
        ShowMessage(this, MessageKind::Error, FromUtf8(BadDividerText));
        return;
    }
    Timer1->stop();
    NoLink = !WriteFrame(connection_->master(), AB, DB1, DB2, CB, BSB);
    Timer1->start();
    TakeFault();
}

void TForm1::DivUp_SpeedButtonClick()
{
    ui->Divider_Edit->setText(QString::number(static_cast<std::uint32_t>(Divider + 1u)));
}

void TForm1::DivDown_SpeedButtonClick()
{
    ui->Divider_Edit->setText(QString::number(static_cast<std::uint32_t>(Divider - 1u)));
}

void TForm1::AutoBS_CheckBoxClick()
{
    const bool automatic = ui->AutoBS_CheckBox->isChecked();
    ui->LOW_Max_Freq_MaskEdit->setEnabled(automatic);
    ui->MID_Max_Freq_MaskEdit->setEnabled(automatic);
    ui->RX_Band_RadioGroup->setEnabled(!automatic);
}

void TForm1::RX_ButtonClick(QObject *Sender)
{
    const int tag = Sender->property("tag").toInt();

    std::int32_t F = StrToInt(Utf8(MaskedText(ui->RX_F_MaskEdit)));
    const std::int32_t Step =
        StrToIntDef(Utf8(ui->RX_Step_ComboBox->currentText()), DefaultRxStepKHz);
    if (!IsValidReceiverStep(Step)) {
        ShowMessage(this, MessageKind::Warning, FromUtf8(BadStepText));
        ui->RX_Step_ComboBox->setEditText(QString::number(DefaultRxStepKHz));
        return;
    }
    ui->RX_Step_ComboBox->setEditText(QString::number(Step));

    if (tag != 0) {
        if (const auto G = SteppedFrequency(F, tag, Step)) {
            F = *G;
            SetMaskedNumber(ui->RX_F_MaskEdit, F);
        }
    }

    const std::int32_t IF = StrToInt(Utf8(MaskedText(ui->RX_IF_MaskEdit)));
    const std::int32_t Fosc = OscillatorKHz(F, IF);

    if (ui->AutoBS_CheckBox->isChecked()) {
        // Each test reads its limit afresh, so an unreadable one stops the handler at its test.
        auto limit = [](QLineEdit *edit) {
            return [edit] { return StrToInt(Utf8(MaskedText(edit))); };
        };
        RunBandTests(Fosc, limit(ui->LOW_Max_Freq_MaskEdit), limit(ui->MID_Max_Freq_MaskEdit),
                     [this](int band) { Band_Items->button(band)->setChecked(true); });
    }

    // The band is settled above, by the tests or by the user: the tune takes it as given.
    ReceiverSettings settings;
    settings.ifKHz = IF;
    settings.forcedBand = Band_Items->checkedId();
    settings.cb = CB;
    const ReceiverFrame frame = PlanTune(F, settings, Band_Items->checkedId()).frame;
    Timer1->stop();
    NoLink = !WriteFrame(connection_->master(), AB, frame.DB1, frame.DB2, frame.CB, frame.BSB);
    Timer1->start();
    TakeFault();

    SetCaption(ui->RX_AB_Label, BinaryText(AB));
    SetCaption(ui->RX_DB1_Label, BinaryText(frame.DB1));
    SetCaption(ui->RX_DB2_Label, BinaryText(frame.DB2));
    SetCaption(ui->RX_CB_Label, BinaryText(frame.CB));
    SetCaption(ui->RX_BSB_Label, BinaryText(frame.BSB));
}

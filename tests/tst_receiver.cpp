// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/masked_edit.h"
#include "tests/panel_fixture.h"
#include "tests/panel_test_main.h"
#include "tuner/int_text.h"
#include "tuner/receiver.h"
#include "tuner/rule_texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>

// The receiver page: tuning in kHz, steps and their bounds, automatic band choice, the frame
// sent, and the masked edits it reads.
class TestReceiver : public QObject
{
    Q_OBJECT

    static QStringList Readout(Panel &p)
    {
        // The five receiver readouts in frame order, address, the two divider bytes, control and
        // band, each as an eight-bit binary string.
        return {p.text("RX_AB_Label"), p.text("RX_DB1_Label"), p.text("RX_DB2_Label"),
                p.text("RX_CB_Label"), p.text("RX_BSB_Label")};
    }
    static void SetStep(Panel &p, const QString &step)
    {
        // The step combo is editable and the handler reads its edit text, so any text, not only
        // list items, can be tried.
        p.get<QComboBox>("RX_Step_ComboBox")->setEditText(step);
    }
    static void SetFrequency(Panel &p, int khz)
    {
        SetMaskedNumber(p.get<QLineEdit>("RX_F_MaskEdit"), khz);
    }
    // The receiver page shown, its intermediate frequency left unfinished ("380__") in focus.
    static QLineEdit *StartEditing(Panel &p)
    {
        // Focus tests need a shown, active window; without one, focus and the key and mouse events
        // do not behave as for a user, so the run stops.
        p.form.show();
        if (!QTest::qWaitForWindowActive(&p.form))
            qFatal("the panel's window did not become active");
        // Index 1 is the receiver page.
        p.get<QTabWidget>("PageControl")->setCurrentIndex(1);
        auto *edit = p.get<QLineEdit>("RX_IF_MaskEdit");
        edit->setFocus(Qt::TabFocusReason);
        // Three digits in the five-position mask leave the input incomplete, "380" and two blanks.
        edit->setText("380");
        return edit;
    }
    // A click at `at` in `control` (its middle by default) delivered to the panel's window, where
    // the window system delivers it, not to the control directly.
    static void ClickAsTheUserDoes(Panel &p, QWidget *control, QPoint at = {}, bool twice = false)
    {
        if (at.isNull())
            at = control->rect().center();
        // The point is mapped into the form's coordinates and sent to its window, so Qt finds the
        // widget under it and the window's event handling sees the click first, as with a real
        // click.
        const QPoint inWindow = control->mapTo(&p.form, at);
        if (twice)
            QTest::mouseDClick(p.form.windowHandle(), Qt::LeftButton, {}, inWindow);
        else
            QTest::mouseClick(p.form.windowHandle(), Qt::LeftButton, {}, inWindow);
    }

private slots:
    // The page's layout holds its own starting texts; they must be the rules' defaults that
    // tuner-cli starts from, and the AS captions the ones it prints.
    void layoutTextsAreTheRulesDefaults()
    {
        Panel p;
        // Each masked edit must start at the rule default it stands for, compared as the plain
        // number.
        QCOMPARE(MaskedText(p.get<QLineEdit>("RX_IF_MaskEdit")), QString::number(DefaultIfKHz));
        QCOMPARE(MaskedText(p.get<QLineEdit>("LOW_Max_Freq_MaskEdit")),
                 QString::number(DefaultLowMaxKHz));
        QCOMPARE(MaskedText(p.get<QLineEdit>("MID_Max_Freq_MaskEdit")),
                 QString::number(DefaultMidMaxKHz));
        // One AS button per pin text, named AS_RadioGroup_0 upward; each string view is converted
        // with its explicit size, since a view need not end in a null.
        for (std::size_t i = 0; i < AsPinTexts.size(); ++i) {
            const QString item = QString("AS_RadioGroup_%1").arg(i);
            QCOMPARE(p.get<QRadioButton>(item.toLatin1().constData())->text(),
                     QString::fromUtf8(AsPinTexts[i].data(), qsizetype(AsPinTexts[i].size())));
        }
    }

    void setWithDefaults()
    {
        Panel p;
        // Two ticks first, so the link is up before the set.
        p.ticks(2);
        p.click("Button1");
        // 100000 kHz plus the 38000 kHz IF is 138000, which divided by 50 gives 2760, 0x0AC8; 0xC2
        // is the address, 0x80 the control and 0x01 the LOW band.
        QCOMPARE(p.lastWrite(), std::vector<int>({0xC2, 0x0A, 0xC8, 0x80, 0x01}));
        QCOMPARE(Readout(p),
                 QStringList({"11000010", "00001010", "11001000", "10000000", "00000001"}));
        // The main page's own bytes are untouched.
        QCOMPARE(int{p.form.DB1}, 0x07);
        QCOMPARE(int{p.form.BSB}, 0x00);
        QCOMPARE(p.text("BSB_Label"), QString("00000000"));
        // The tick after the write reads the simulated chip as locked.
        p.ticks(1);
        QCOMPARE(p.text("RX_Status_Label"), QString("  СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА"));
    }

    // Each frame worked out by hand: oscillator = frequency + 38000 kHz IF, divider = oscillator
    // / 50 kHz, band LOW below 184000 kHz, MID up to 478000, HIGH above; CB 0x80.
    void stepping_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<std::vector<int>>("frame");
        // 138050 kHz: divider 2761 = 0x0AC9, LOW.
        QTest::newRow("up 50") << 100000 << "50"
                               << "RX_F_Up_BitBtn"
                               << "100050 kHz" << std::vector<int>{0xC2, 0x0A, 0xC9, 0x80, 0x01};
        // 137950 kHz: 2759 = 0x0AC7, LOW.
        QTest::newRow("down 50 to five digits")
            << 100000 << "50"
            << "RX_F_Down_BitBtn"
            << " 99950 kHz" << std::vector<int>{0xC2, 0x0A, 0xC7, 0x80, 0x01};
        // 68000 kHz: 1360 = 0x0550, LOW.
        QTest::newRow("down from 30000 stays")
            << 30000 << "50"
            << "RX_F_Down_BitBtn"
            << " 30000 kHz" << std::vector<int>{0xC2, 0x05, 0x50, 0x80, 0x01};
        // From 30050 one step of 50 lands on the 30000 bound itself, which is allowed.
        QTest::newRow("down to 30000 exactly")
            << 30050 << "50"
            << "RX_F_Down_BitBtn"
            << " 30000 kHz" << std::vector<int>{0xC2, 0x05, 0x50, 0x80, 0x01};
        // 1023000 kHz: 20460 = 0x4FEC, HIGH.
        QTest::newRow("up 10000 from 985000 stays")
            << 985000 << "10000"
            << "RX_F_Up_BitBtn"
            << "985000 kHz" << std::vector<int>{0xC2, 0x4F, 0xEC, 0x80, 0x04};
        // 1028000 kHz: 20560 = 0x5050, HIGH.
        QTest::newRow("up to 990000 exactly")
            << 980000 << "10000"
            << "RX_F_Up_BitBtn"
            << "990000 kHz" << std::vector<int>{0xC2, 0x50, 0x50, 0x80, 0x04};
        // 138000 kHz: 2760 = 0x0AC8, LOW.
        QTest::newRow("step 0 does not move")
            << 100000 << "0"
            << "RX_F_Up_BitBtn"
            << "100000 kHz" << std::vector<int>{0xC2, 0x0A, 0xC8, 0x80, 0x01};
        // A negative multiple of 50 is accepted and moves the other way.
        QTest::newRow("step -50: up goes down")
            << 100000 << "-50"
            << "RX_F_Up_BitBtn"
            << " 99950 kHz" << std::vector<int>{0xC2, 0x0A, 0xC7, 0x80, 0x01};
        // Text that is no number is taken as a step of 50, without a warning.
        QTest::newRow("text abc is step 50")
            << 100000 << "abc"
            << "RX_F_Up_BitBtn"
            << "100050 kHz" << std::vector<int>{0xC2, 0x0A, 0xC9, 0x80, 0x01};
        // The set button sends the current frequency without stepping, whatever the step.
        QTest::newRow("set keeps the frequency")
            << 100000 << "500"
            << "Button1"
            << "100000 kHz" << std::vector<int>{0xC2, 0x0A, 0xC8, 0x80, 0x01};
    }
    void stepping()
    {
        QFETCH(int, start);
        QFETCH(QString, step);
        QFETCH(QString, button);
        Panel p;
        p.ticks(2);
        SetFrequency(p, start);
        SetStep(p, step);
        p.click(button.toLatin1().constData());
        // No row raises a message; refused steps are covered by stepText.
        QVERIFY(p.messages.empty());
        QTEST(p.get<QLineEdit>("RX_F_MaskEdit")->displayText(), "shown");
        QTEST(p.lastWrite(), "frame");
    }

    // Down to five digits and back: Qt would fill a mask from the left.
    void fiveDigitFrequencyRoundTrip()
    {
        Panel p;
        p.ticks(1);
        // One step down from 100000 with the default step of 50.
        p.click("RX_F_Down_BitBtn");
        auto *edit = p.get<QLineEdit>("RX_F_MaskEdit");
        QCOMPARE(edit->displayText(), QString(" 99950 kHz"));
        // The five-digit value with its leading blank still counts as complete input, and
        // MaskedText keeps the blank.
        QVERIFY(edit->hasAcceptableInput());
        QCOMPARE(MaskedText(edit), QString(" 99950"));
        p.click("RX_F_Up_BitBtn");
        // Stepping back up must fill all six positions again, not leave the value shifted left.
        QCOMPARE(edit->displayText(), QString("100000 kHz"));
        QCOMPARE(MaskedText(edit), QString("100000"));
    }

    void stepText_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("sent");
        // 75 is no multiple of 50, so the step is refused: the combo returns to 50, nothing is
        // sent and one warning appears.
        QTest::newRow("75 is refused") << "75"
                                       << "50" << false;
        QTest::newRow("0") << "0"
                           << "0" << true;
        QTest::newRow("-50") << "-50"
                             << "-50" << true;
        QTest::newRow("abc") << "abc"
                             << "50" << true;
        // Leading zeros are dropped and the step is written back normalised, 0100 becoming 100.
        QTest::newRow("0100") << "0100"
                              << "100" << true;
        // A dollar sign marks hex: 0x64 is 100, a multiple of 50, and the combo then shows the
        // decimal.
        QTest::newRow("hex $64 is 100") << "$64"
                                        << "100" << true;
        // -25 is refused like 75, since it is no multiple of 50.
        QTest::newRow("-25 is refused") << "-25"
                                        << "50" << false;
    }
    void stepText()
    {
        QFETCH(QString, step);
        QFETCH(bool, sent);
        Panel p;
        p.ticks(1);
        SetStep(p, step);
        p.click("RX_F_Up_BitBtn");
        QTEST(p.get<QComboBox>("RX_Step_ComboBox")->currentText(), "after");
        // Whether any bus write happened must match the row's sent flag.
        QCOMPARE(!p.writes().empty(), sent);
        if (!sent) {
            QCOMPARE(p.messages.size(), std::size_t{1});
            QCOMPARE(p.messages[0].kind, MessageKind::Warning);
            QCOMPARE(p.messages[0].text, QString("Внимание! Указан неверный шаг.\n"
                                                 "Шаг должен быть кратным 50 кГц."));
            // With no frame built, the address readout keeps its dashes.
            QCOMPARE(Readout(p).first(), QString("------"));
        }
    }

    // The default limits 184000 and 478000 kHz on the oscillator, IF 38000 kHz.
    void automaticBand_data()
    {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("bsb");
        // 145999 plus 38000 is 183999, just below the 184000 limit, so LOW; 146000 reaches it and
        // is MID.
        QTest::newRow("oscillator 183999 LOW") << 145999 << "RX_Band_RadioGroup_0" << 0x01;
        QTest::newRow("oscillator 184000 MID") << 146000 << "RX_Band_RadioGroup_1" << 0x02;
        // The MID limit is inclusive: an oscillator of exactly 478000 stays MID, and one kHz more
        // is HIGH.
        QTest::newRow("oscillator 478000 MID") << 440000 << "RX_Band_RadioGroup_1" << 0x02;
        QTest::newRow("oscillator 478001 HIGH") << 440001 << "RX_Band_RadioGroup_2" << 0x04;
    }
    void automaticBand()
    {
        QFETCH(int, frequency);
        QFETCH(QString, item);
        Panel p;
        p.ticks(1);
        SetFrequency(p, frequency);
        p.click("Button1");
        QVERIFY(p.get<QRadioButton>(item.toLatin1().constData())->isChecked());
        // The band byte is the last byte of the frame.
        QTEST(p.lastWrite().back(), "bsb");
    }

    void manualBand()
    {
        Panel p;
        p.ticks(1);
        auto *autoBs = p.get<QCheckBox>("AutoBS_CheckBox");
        auto *bands = p.get<QGroupBox>("RX_Band_RadioGroup");
        auto *low = p.get<QLineEdit>("LOW_Max_Freq_MaskEdit");
        auto *mid = p.get<QLineEdit>("MID_Max_Freq_MaskEdit");
        // In automatic mode the band buttons are disabled and the limit edits enabled; unchecking
        // the box swaps both.
        QVERIFY(autoBs->isChecked() && !bands->isEnabled());
        QVERIFY(low->isEnabled() && mid->isEnabled());
        p.click("AutoBS_CheckBox");
        QVERIFY(!autoBs->isChecked() && bands->isEnabled());
        QVERIFY(!low->isEnabled() && !mid->isEnabled());
        // The band is the user's now, and the limits are not read at all.
        p.click("RX_Band_RadioGroup_2");
        // "1" is no complete limit and would fail to convert if it were read; the empty message
        // list shows it is not read.
        low->setText("1");
        p.click("Button1");
        QVERIFY(p.messages.empty());
        // The frame carries the chosen HIGH band 0x04 with the default divider 0x0AC8.
        QCOMPARE(p.lastWrite(), std::vector<int>({0xC2, 0x0A, 0xC8, 0x80, 0x04}));
        p.click("AutoBS_CheckBox");
        QVERIFY(autoBs->isChecked() && !bands->isEnabled());
        // Turning automatic mode back on restores the first enabled states.
        QVERIFY(low->isEnabled() && mid->isEnabled());
    }

    // The main page's control byte goes out with the 50 kHz reference forced.
    void mainPageControlByte()
    {
        Panel p;
        p.click("CP_RadioGroup_1");
        p.get<QComboBox>("RS_ComboBox")->setCurrentIndex(0);
        p.ticks(1);
        // These two main-page choices give its control byte 0xC6 after a tick.
        QCOMPARE(int{p.form.CB}, 0xC6);
        p.click("Button1");
        // The receiver frame keeps the upper bits of 0xC6 and clears its low three, giving 0xC0.
        QCOMPARE(p.lastWrite()[3], 0xC0);
        // RX_CB_Label shows the byte sent, not the main page's byte.
        QCOMPARE(p.text("RX_CB_Label"), QString("11000000"));
    }

    // A text that is not a number ends the handler before anything is sent.
    void conversionErrorSendsNothing_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The error quotes the masked text with its blanks: the IF edit has five positions, so
        // "38" comes with three blanks, while the limit and frequency edits have six.
        QTest::newRow("intermediate frequency") << "RX_IF_MaskEdit"
                                                << "38"
                                                << "'38   ' is not a valid integer value";
        QTest::newRow("LOW limit") << "LOW_Max_Freq_MaskEdit"
                                   << "1840"
                                   << "'1840  ' is not a valid integer value";
        QTest::newRow("MID limit") << "MID_Max_Freq_MaskEdit"
                                   << ""
                                   << "'      ' is not a valid integer value";
        QTest::newRow("frequency") << "RX_F_MaskEdit"
                                   << ""
                                   << "'      ' is not a valid integer value";
    }
    void conversionErrorSendsNothing()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        Panel p;
        p.ticks(1);
        p.get<QLineEdit>(edit.toLatin1().constData())->setText(text);
        // A snapshot of the bus transactions seen so far; the click must add none.
        const auto transactions = p.sim.monitor().seen();
        p.click("RX_F_Up_BitBtn");
        QCOMPARE(p.messages.size(), std::size_t{1});
        QTEST(p.messages[0].text, "message");
        QCOMPARE(p.sim.monitor().seen(), transactions);
        QCOMPARE(Readout(p).first(), QString("------"));
        // The failed handler must leave the polling timer running.
        QVERIFY(p.form.Timer1->isActive());
    }

    void handlerThrowsConvertError()
    {
        Panel p;
        p.get<QLineEdit>("RX_IF_MaskEdit")->setText("");
        // Called directly, outside the click path, the slot lets ConvertError escape so the test
        // can check its type; through a click the panel turns it into a message, as the polling
        // test shows.
        QVERIFY_THROWS_EXCEPTION(ConvertError,
                                 p.form.RX_ButtonClick(p.get<QPushButton>("Button1")));
    }

    // An unfinished masked edit keeps the focus; Escape brings its text back.
    void incompleteEditKeepsFocus()
    {
        Panel p;
        auto *edit = StartEditing(p);
        // Tab cannot leave the unfinished edit.
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(edit->hasFocus());
        ClickAsTheUserDoes(p, p.get<QCheckBox>("AutoBS_CheckBox"));
        // The click on the check box is eaten: focus stays and the box keeps its checked state.
        QVERIFY(edit->hasFocus());
        QVERIFY(p.get<QCheckBox>("AutoBS_CheckBox")->isChecked());
        // One message for the Tab and one for the click.
        QCOMPARE(p.messages.size(), std::size_t{2});
        QCOMPARE(p.messages[0].text,
                 QString("Invalid input value.  Use escape key to abandon changes"));
        QTest::keyClick(edit, Qt::Key_Escape);
        // Escape brings back 38000, the text the edit held before the typing began.
        QCOMPARE(MaskedText(edit), QString("38000"));
        QTest::keyClick(edit, Qt::Key_Tab);
        QVERIFY(!edit->hasFocus());
        // Leaving the complete edit adds no message.
        QCOMPARE(p.messages.size(), std::size_t{2});
    }

    // A click that would take the focus out of the unfinished edit is eaten, with the message,
    // whatever it lands on; once Escape has given the edit its text back, the same click goes
    // through. The click comes through the window, as the user's does.
    void clickAwayFromIncompleteEdit_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("twice");
        QTest::newRow("check box") << "AutoBS_CheckBox" << false;
        QTest::newRow("radio button") << "AS_RadioGroup_3" << false;
        QTest::newRow("another masked edit") << "LOW_Max_Freq_MaskEdit" << false;
        QTest::newRow("page tab") << "PageControl" << false;
        // The double click delivers several mouse events in a row, each of which may raise the
        // message, so the test checks every message's text rather than their count.
        QTest::newRow("check box, double click") << "AutoBS_CheckBox" << true;
    }
    void clickAwayFromIncompleteEdit()
    {
        QFETCH(QString, target);
        QFETCH(bool, twice);
        Panel p;
        auto *edit = StartEditing(p);
        auto *pages = p.get<QTabWidget>("PageControl");
        auto *box = p.get<QCheckBox>("AutoBS_CheckBox");
        auto *address = p.get<QRadioButton>("AS_RadioGroup_1");
        QVERIFY(address->isChecked());
        const auto transactions = p.sim.monitor().seen();
        QWidget *control = p.get<QWidget>(target.toLatin1().constData());
        QPoint at = control->rect().center();
        if (auto *tabs = qobject_cast<QTabWidget *>(control)) { // the main page's tab
            control = tabs->tabBar();
            // The tab widget's middle lies inside its page, so the click is aimed at the first
            // tab, the main page, in its tab bar.
            at = tabs->tabBar()->tabRect(0).center();
        }
        ClickAsTheUserDoes(p, control, at, twice);
        QVERIFY(edit->hasFocus());
        // The edit still holds "380" and two blanks, untouched by the click.
        QCOMPARE(MaskedText(edit), QString("380  "));
        QCOMPARE(pages->currentIndex(), 1);
        QVERIFY(box->isChecked());
        QVERIFY(address->isChecked());
        // No control's handler reached the bus.
        QCOMPARE(p.sim.monitor().seen(), transactions);
        QVERIFY(!p.messages.empty());
        for (const auto &message : p.messages)
            QCOMPARE(message.text,
                     QString("Invalid input value.  Use escape key to abandon changes"));

        p.messages.clear();
        QTest::keyClick(edit, Qt::Key_Escape);
        // After Escape the same single click passes and takes the focus away, with no message.
        ClickAsTheUserDoes(p, control, at, false);
        QVERIFY(!edit->hasFocus());
        QCOMPARE(p.messages.size(), std::size_t{0});
    }
    void onlyDigitsGoIn()
    {
        Panel p;
        auto *edit = p.get<QLineEdit>("RX_IF_MaskEdit");
        edit->setFocus();
        // Selecting all first makes the typed characters replace the text from the first position.
        edit->selectAll();
        QTest::keyClicks(edit, "4a5-6 7.8x9");
        // Letters, the minus, the space and the dot are dropped, leaving the five digits that fill
        // the mask.
        QCOMPARE(MaskedText(edit), QString("45678"));
    }
};

PANEL_TEST_MAIN(TestReceiver)
#include "tst_receiver.moc"

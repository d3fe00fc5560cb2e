// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/panel_fixture.h"
#include "tests/panel_test_main.h"

#include <QLocale>

// The main page: bytes composed every tick, the oscillator frequency, the send button and
// the divider arrows.
class TestMainPage : public QObject
{
    Q_OBJECT

    static QStringList ByteLabels(Panel &p)
    {
        return {p.text("AB_Label"), p.text("DB1_Label"), p.text("DB2_Label"), p.text("CB_Label"),
                p.text("BSB_Label")};
    }

private slots:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void defaults()
    {
        Panel p;
        QCOMPARE(p.get<QComboBox>("RS_ComboBox")->currentIndex(), 1);
        QCOMPARE(p.text("AB_Label"), QString("------"));
        p.ticks(1);
        QCOMPARE(ByteLabels(p),
                 QStringList({"11000010", "00000000", "00000000", "10000000", "00000000"}));
        QCOMPARE(p.edit("F_Edit"), QString("100"));
        p.ticks(1);
        QCOMPARE(ByteLabels(p),
                 QStringList({"11000010", "00000111", "11010000", "10000000", "00000000"}));
        QCOMPARE(p.form.Divider, 2000u);
    }

    void oscillatorFrequency_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("divider");
        QTest::addColumn<int>("ratio");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2001 / 64") << "C"
                                   << "2001" << 0 << "125.0625";
        QTest::newRow("2001 / 80") << "C"
                                   << "2001" << 1 << "100.05";
        QTest::newRow("2001 / 128") << "C"
                                    << "2001" << 2 << "62.53125";
        QTest::newRow("2001 / 64, Russian") << "ru_RU"
                                            << "2001" << 0 << "125,0625";
        QTest::newRow("2001 / 80, Russian") << "ru_RU"
                                            << "2001" << 1 << "100,05";
        QTest::newRow("2001 / 128, Russian") << "ru_RU"
                                             << "2001" << 2 << "62,53125";
        QTest::newRow("no digit grouping") << "en_US"
                                           << "32767" << 0 << "2047.9375";
        QTest::newRow("no digit grouping, Russian") << "ru_RU"
                                                    << "32767" << 1 << "1638,35";
        QTest::newRow("hex divider text") << "C"
                                          << "$7D0" << 1 << "100";
        QTest::newRow("leading blanks") << "C"
                                        << "  1" << 1 << "0.05";
        QTest::newRow("0") << "C"
                           << "0" << 1 << "---";
        QTest::newRow("32768") << "C"
                               << "32768" << 1 << "---";
        QTest::newRow("-1") << "C"
                            << "-1" << 1 << "---";
        QTest::newRow("abc") << "C"
                             << "abc" << 1 << "---";
        QTest::newRow("empty") << "C"
                               << "" << 1 << "---";
        QTest::newRow("trailing blank") << "C"
                                        << "2000 " << 1 << "---";
    }
    void oscillatorFrequency()
    {
        QFETCH(QString, locale);
        QFETCH(QString, divider);
        QFETCH(int, ratio);
        QLocale::setDefault(QLocale(locale));
        Panel p;
        p.get<QComboBox>("RS_ComboBox")->setCurrentIndex(ratio);
        p.get<QLineEdit>("Divider_Edit")->setText(divider);
        p.ticks(1);
        QTEST(p.edit("F_Edit"), "shown");
    }

    // The divider bytes follow the text one tick late, with bit 15 dropped.
    void dividerBytesOneTickLate()
    {
        Panel p;
        p.ticks(2);
        p.get<QLineEdit>("Divider_Edit")->setText("32768");
        p.ticks(1);
        QCOMPARE(p.text("DB1_Label"), QString("00000111"));
        QCOMPARE(p.edit("F_Edit"), QString("---"));
        p.ticks(1);
        QCOMPARE(p.text("DB1_Label"), QString("00000000"));
        QCOMPARE(p.text("DB2_Label"), QString("00000000"));
        p.get<QLineEdit>("Divider_Edit")->setText("-1");
        p.ticks(2);
        QCOMPARE(p.form.Divider, 4294967295u);
        QCOMPARE(p.text("DB1_Label"), QString("01111111"));
        QCOMPARE(p.text("DB2_Label"), QString("11111111"));
    }

    void everyBitSet()
    {
        Panel p;
        for (const char *box :
             {"P0_CheckBox", "P1_CheckBox", "P2_CheckBox", "P3_CheckBox", "P4_CheckBox",
              "T2_CheckBox", "T1_CheckBox", "T0_CheckBox", "WSB_CheckBox"})
            p.click(box);
        p.click("CP_RadioGroup_1");
        p.get<QComboBox>("RS_ComboBox")->setCurrentIndex(0);
        p.ticks(1);
        QCOMPARE(p.text("BSB_Label"), QString("00011111"));
        QCOMPARE(p.text("CB_Label"), QString("11111111"));
    }

    void sendWritesTheComposedFrame()
    {
        Panel p;
        p.ticks(2);
        p.click("Send_Button");
        QVERIFY(p.messages.empty());
        const auto writes = p.writes();
        QCOMPARE(writes.size(), std::size_t{1});
        QVERIFY(writes[0].stopped);
        QCOMPARE(p.lastWrite(), std::vector<int>({0xC2, 0x07, 0xD0, 0x80, 0x00}));
        for (const auto &b : writes[0].bytes)
            QVERIFY(b.acknowledged);
        QVERIFY(p.form.Timer1->isActive());
    }

    // Sent with a band port, the simulated chip locks at 100 MHz in LOW but not in HIGH.
    void sendThenLock_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("locked");
        QTest::newRow("P0: LOW band") << "P0_CheckBox" << true;
        QTest::newRow("no port: HIGH band") << "" << false;
    }
    void sendThenLock()
    {
        QFETCH(QString, port);
        QFETCH(bool, locked);
        Panel p;
        if (!port.isEmpty())
            p.click(port.toLatin1().constData());
        p.ticks(2);
        p.click("Send_Button");
        p.ticks(1);
        QCOMPARE(p.get<QCheckBox>("PLL_CheckBox")->isChecked(), locked);
        QCOMPARE(p.edit("Status_Edit"), locked ? QString(" СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА")
                                               : QString("    СК: НЕТ ЗАХВАТА ФАПЧ!"));
        QCOMPARE(p.text("RX_Status_Label"), locked ? QString("  СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА")
                                                   : QString("     СК: НЕТ ЗАХВАТА ФАПЧ!"));
    }

    void invalidDividerIsRefused_data()
    {
        QTest::addColumn<QString>("divider");
        QTest::addColumn<int>("ticks");
        QTest::newRow("before the first tick") << "2000" << 0;
        QTest::newRow("0") << "0" << 1;
        QTest::newRow("32768") << "32768" << 1;
        QTest::newRow("-5") << "-5" << 1;
        QTest::newRow("x") << "x" << 1;
    }
    void invalidDividerIsRefused()
    {
        QFETCH(QString, divider);
        QFETCH(int, ticks);
        Panel p;
        p.get<QLineEdit>("Divider_Edit")->setText(divider);
        p.ticks(ticks);
        const auto transactions = p.sim.monitor().seen();
        p.click("Send_Button");
        QCOMPARE(p.messages.size(), std::size_t{1});
        QCOMPARE(p.messages[0].kind, MessageKind::Error);
        QCOMPARE(p.messages[0].text,
                 QString("   Внимание! Введено недопустимое значение делителя!"));
        QCOMPARE(p.sim.monitor().seen(), transactions);
    }

    void nudgeDivider_data()
    {
        QTest::addColumn<QString>("divider");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("up") << "2000"
                            << "DivUp_SpeedButton"
                            << "2001"
                            << "100.05";
        QTest::newRow("down") << "2000"
                              << "DivDown_SpeedButton"
                              << "1999"
                              << "99.95";
        QTest::newRow("down from 0 wraps") << "0"
                                           << "DivDown_SpeedButton"
                                           << "4294967295"
                                           << "---";
        QTest::newRow("up from -1 wraps to 0") << "-1"
                                               << "DivUp_SpeedButton"
                                               << "0"
                                               << "---";
        QTest::newRow("up from 32767") << "32767"
                                       << "DivUp_SpeedButton"
                                       << "32768"
                                       << "---";
    }
    void nudgeDivider()
    {
        QFETCH(QString, divider);
        QFETCH(QString, button);
        QLocale::setDefault(QLocale::c());
        Panel p;
        p.get<QLineEdit>("Divider_Edit")->setText(divider);
        p.ticks(1);
        p.click(button.toLatin1().constData());
        QTEST(p.edit("Divider_Edit"), "written");
        p.ticks(1);
        QTEST(p.edit("F_Edit"), "frequency");
    }

    // Both clicks start from the divider the last tick parsed, not from the edit.
    void twoNudgesWithinOneTick()
    {
        Panel p;
        p.ticks(1);
        p.click("DivUp_SpeedButton");
        p.click("DivUp_SpeedButton");
        QCOMPARE(p.edit("Divider_Edit"), QString("2001"));
        QVERIFY(p.get<QToolButton>("DivUp_SpeedButton")->focusPolicy() == Qt::NoFocus);
    }
};

PANEL_TEST_MAIN(TestMainPage)
#include "tst_main_page.moc"

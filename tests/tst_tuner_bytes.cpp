// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/tuner_bytes.h"

#include <QtTest>

class TestTunerBytes : public QObject
{
    Q_OBJECT

private slots:
    void addressByte_data()
    {
        QTest::addColumn<int>("asIndex");
        QTest::addColumn<int>("ab");
        QTest::newRow("0 V") << 0 << 0xC0;
        QTest::newRow("not connected (default)") << 1 << 0xC2;
        QTest::newRow("half Vcc") << 2 << 0xC4;
        QTest::newRow("Vcc") << 3 << 0xC6;
        QTest::newRow("no item chosen wraps in 8 bits") << -1 << 0xBE;
    }
    void addressByte()
    {
        QFETCH(int, asIndex);
        QFETCH(int, ab);
        QCOMPARE(int{MakeAB(asIndex)}, ab);
    }

    void dividerBytes_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<int>("db1");
        QTest::addColumn<int>("db2");
        QTest::newRow("2000") << 2000u << 0x07 << 0xD0;
        QTest::newRow("32767") << 32767u << 0x7F << 0xFF;
        QTest::newRow("70000 drops bit 16") << 70000u << 0x11 << 0x70;
        QTest::newRow("32768 drops bit 15") << 32768u << 0x00 << 0x00;
        QTest::newRow("4294967295") << 4294967295u << 0x7F << 0xFF;
    }
    void dividerBytes()
    {
        QFETCH(quint32, n);
        QFETCH(int, db1);
        QFETCH(int, db2);
        const DividerBytes b = MakeDividerBytes(n);
        QCOMPARE(int{b.DB1}, db1);
        QCOMPARE(int{b.DB2}, db2);
    }

    void dividerValidity_data()
    {
        QTest::addColumn<quint32>("n");
        QTest::addColumn<bool>("valid");
        QTest::newRow("0") << 0u << false;
        QTest::newRow("1") << 1u << true;
        QTest::newRow("32767") << 32767u << true;
        QTest::newRow("32768") << 32768u << false;
        QTest::newRow("-1 as unsigned") << 4294967295u << false;
    }
    void dividerValidity()
    {
        QFETCH(quint32, n);
        QFETCH(bool, valid);
        QCOMPARE(IsValidDivider(n), valid);
    }

    void controlByte_data()
    {
        QTest::addColumn<int>("cp");
        QTest::addColumn<bool>("t2");
        QTest::addColumn<bool>("t1");
        QTest::addColumn<bool>("t0");
        QTest::addColumn<int>("rs");
        QTest::addColumn<bool>("wsb");
        QTest::addColumn<int>("cb");
        QTest::addColumn<double>("step");
        QTest::newRow("defaults") << 0 << false << false << false << 1 << false << 0x80 << 0.05;
        QTest::newRow("ratio 64") << 0 << false << false << false << 0 << false << 0x86 << 0.0625;
        QTest::newRow("ratio 128") << 0 << false << false << false << 2 << false << 0x82 << 0.03125;
        QTest::newRow("nothing chosen")
            << 0 << false << false << false << -1 << false << 0x80 << 0.05;
        QTest::newRow("every bit") << 1 << true << true << true << 0 << true << 0xFF << 0.0625;
        QTest::newRow("100 uA only") << 1 << false << false << false << 1 << false << 0xC0 << 0.05;
        QTest::newRow("T0 and booster") << 0 << false << false << true << 1 << true << 0x89 << 0.05;
    }
    void controlByte()
    {
        QFETCH(int, cp);
        QFETCH(bool, t2);
        QFETCH(bool, t1);
        QFETCH(bool, t0);
        QFETCH(int, rs);
        QFETCH(bool, wsb);
        QFETCH(int, cb);
        QFETCH(double, step);
        const ControlByte c = MakeCB(cp, t2, t1, t0, rs, wsb);
        QCOMPARE(int{c.CB}, cb);
        QCOMPARE(c.ControlStep, step);
    }

    void bandSwitchByte()
    {
        QCOMPARE(int{MakeBSB(false, false, false, false, false)}, 0x00);
        QCOMPARE(int{MakeBSB(true, true, true, true, true)}, 0x1F);
        QCOMPARE(int{MakeBSB(false, true, false, false, true)}, 0x12);
    }

    void oscillator()
    {
        QCOMPARE(OscillatorMHz(2000, 0.05), 100.0);
        QCOMPARE(OscillatorMHz(2001, 0.0625), 125.0625);
        QCOMPARE(OscillatorMHz(2001, 0.03125), 62.53125);
        // 2001 * 0.05 is not exact in binary; shown with 15 significant digits it is 100.05.
        QCOMPARE(QString::number(OscillatorMHz(2001, 0.05), 'g', 15), QString("100.05"));
    }

    void receiverFrame_data()
    {
        QTest::addColumn<int>("fosc");
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("db1");
        QTest::addColumn<int>("db2");
        QTest::addColumn<int>("cbOut");
        QTest::addColumn<int>("bsb");
        QTest::newRow("138000 LOW, ratio 64 forced to 80")
            << 138000 << 0 << 0x86 << 0x0A << 0xC8 << 0x80 << 0x01;
        QTest::newRow("MID keeps other control bits")
            << 138050 << 1 << 0xC7 << 0x0A << 0xC9 << 0xC1 << 0x02;
        QTest::newRow("HIGH") << 478001 << 2 << 0x80 << 0x25 << 0x58 << 0x80 << 0x04;
        QTest::newRow("division truncates") << 138049 << 0 << 0x80 << 0x0A << 0xC8 << 0x80 << 0x01;
        QTest::newRow("negative, arithmetic shift")
            << -100 << 0 << 0x80 << 0x7F << 0xFE << 0x80 << 0x01;
    }
    void receiverFrame()
    {
        QFETCH(int, fosc);
        QFETCH(int, band);
        QFETCH(int, cb);
        QFETCH(int, db1);
        QFETCH(int, db2);
        QFETCH(int, cbOut);
        QFETCH(int, bsb);
        const ReceiverFrame f = MakeReceiverFrame(fosc, band, static_cast<std::uint8_t>(cb));
        QCOMPARE(int{f.DB1}, db1);
        QCOMPARE(int{f.DB2}, db2);
        QCOMPARE(int{f.CB}, cbOut);
        QCOMPARE(int{f.BSB}, bsb);
    }

    void binaryText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0xC2") << 0xC2 << "11000010";
        QTest::newRow("0x00") << 0x00 << "00000000";
        QTest::newRow("0xFF") << 0xFF << "11111111";
        QTest::newRow("0x01") << 0x01 << "00000001";
    }
    void binaryText()
    {
        QFETCH(int, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(ByteToBinaryText(static_cast<std::uint8_t>(value))), text);
    }
};

QTEST_GUILESS_MAIN(TestTunerBytes)
#include "tst_tuner_bytes.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/receiver.h"
#include "tuner/tuner_bytes.h"

#include <QtTest>

#include <optional>
#include <vector>

// The receiver's rules on plain numbers: range, step, oscillator frequency, band choice.
class TestReceiverRules : public QObject
{
    Q_OBJECT

private slots:
    void step_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("valid");
        QTest::newRow("50") << 50 << true;
        QTest::newRow("10000") << 10000 << true;
        QTest::newRow("0") << 0 << true;
        QTest::newRow("-50") << -50 << true;
        QTest::newRow("75") << 75 << false;
        QTest::newRow("-75") << -75 << false;
        QTest::newRow("1") << 1 << false;
    }
    void step()
    {
        QFETCH(int, step);
        QFETCH(bool, valid);
        QCOMPARE(IsValidReceiverStep(step), valid);
    }

    void stepping_data()
    {
        QTest::addColumn<int>("f");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expected"); // -1: the frequency stays
        QTest::newRow("up 50 from 100000") << 100000 << 1 << 50 << 100050;
        QTest::newRow("down 50 from 100000") << 100000 << -1 << 50 << 99950;
        QTest::newRow("down from 30000 stays") << 30000 << -1 << 50 << -1;
        QTest::newRow("down onto 30000") << 30050 << -1 << 50 << 30000;
        QTest::newRow("up onto 990000") << 989950 << 1 << 50 << 990000;
        QTest::newRow("up 10000 from 985000 stays") << 985000 << 1 << 10000 << -1;
        QTest::newRow("step 0 keeps it, in range") << 100000 << 1 << 0 << 100000;
        QTest::newRow("step -50 up goes down") << 100000 << 1 << -50 << 99950;
        QTest::newRow("huge step does not wrap") << 100000 << 1 << 2147483600 << -1;
        QTest::newRow("huge negative step down") << 100000 << -1 << -2147483600 << -1;
    }
    void stepping()
    {
        QFETCH(int, f);
        QFETCH(int, direction);
        QFETCH(int, step);
        QFETCH(int, expected);
        const auto g = SteppedFrequency(f, direction, step);
        if (expected < 0)
            QVERIFY(!g);
        else
            QCOMPARE(g, std::optional<std::int32_t>{expected});
    }

    void oscillator()
    {
        QCOMPARE(OscillatorKHz(100000, 38000), 138000);
        QCOMPARE(OscillatorKHz(990000, 99999), 1089999);
        QCOMPARE(OscillatorKHz(2147483647, 1), -2147483647 - 1); // 32-bit wrap, no UB
    }

    void automaticBand_data()
    {
        QTest::addColumn<int>("fosc");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("mid");
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("band");
        QTest::newRow("138000 LOW") << 138000 << 184000 << 478000 << 2 << 0;
        QTest::newRow("183999 LOW") << 183999 << 184000 << 478000 << 2 << 0;
        QTest::newRow("184000 MID") << 184000 << 184000 << 478000 << 0 << 1;
        QTest::newRow("478000 MID") << 478000 << 184000 << 478000 << 0 << 1;
        QTest::newRow("478001 HIGH") << 478001 << 184000 << 478000 << 0 << 2;
        QTest::newRow("1028000 HIGH") << 1028000 << 184000 << 478000 << 1 << 2;
        // Limits the wrong way round: the tests still run in their order.
        QTest::newRow("swapped limits, between") << 300000 << 478000 << 184000 << 1 << 0;
        QTest::newRow("swapped limits, below both") << 100000 << 478000 << 184000 << 2 << 0;
        // Equal limits and Fosc on them: no test is true, the band stays.
        QTest::newRow("on equal limits keeps LOW") << 200000 << 200000 << 200000 << 0 << 0;
        QTest::newRow("on equal limits keeps HIGH") << 200000 << 200000 << 200000 << 2 << 2;
    }
    void automaticBand()
    {
        QFETCH(int, fosc);
        QFETCH(int, low);
        QFETCH(int, mid);
        QFETCH(int, previous);
        QFETCH(int, band);
        QCOMPARE(AutomaticBand(fosc, low, mid, previous), band);
    }

    // The limits are read in the tests' order: LOW, MID, MID, LOW; every true test sets a band.
    void bandTestsReadLimitsInOrder()
    {
        std::vector<char> reads;
        std::vector<int> bands;
        RunBandTests(
            300000,
            [&] {
                reads.push_back('L');
                return 184000;
            },
            [&] {
                reads.push_back('M');
                return 478000;
            },
            [&](int b) { bands.push_back(b); });
        QCOMPARE(reads, (std::vector<char>{'L', 'M', 'M', 'L'}));
        QCOMPARE(bands, (std::vector<int>{1, 1}));
    }

    // The receiver page's default "set": 100000 kHz + 38000 IF in LOW, main page CB 0x86.
    void defaultFrame()
    {
        const std::int32_t fosc = OscillatorKHz(100000, DefaultIfKHz);
        const int band = AutomaticBand(fosc, DefaultLowMaxKHz, DefaultMidMaxKHz, BandLow);
        const ReceiverFrame f = MakeReceiverFrame(fosc, band, 0x86);
        QCOMPARE(int{f.DB1}, 0x0A);
        QCOMPARE(int{f.DB2}, 0xC8);
        QCOMPARE(int{f.CB}, 0x80);
        QCOMPARE(int{f.BSB}, 0x01);
    }
};

QTEST_GUILESS_MAIN(TestReceiverRules)
#include "tst_receiver_rules.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus_master.h"
#include "sim/simulated_selector.h"
#include "tuner/transactions.h"

#include <QtTest>

// The two chip transactions, run by the real bus code against the simulated selector.
class TestTransactions : public QObject
{
    Q_OBJECT

private slots:
    void statusReadFromPresentChip()
    {
        SimulatedSelector sim;
        sim.chip().ForceStatus(0xC3);
        LptBusMaster bus(sim, NoBusDelay);
        const StatusRead r = ReadStatus(bus, 0xC2);
        QCOMPARE(int{r.SB}, 0xC3);
        QVERIFY(r.acknowledged);
        const auto &t = sim.monitor().transactions();
        QCOMPARE(t.size(), std::size_t{1});
        QVERIFY(t[0].stopped);
        QCOMPARE(t[0].bytes.size(), std::size_t{2});
        QCOMPARE(int{t[0].bytes[0].value}, 0xC3); // address with the read bit
        QVERIFY(t[0].bytes[0].acknowledged);
        QCOMPARE(int{t[0].bytes[1].value}, 0xC3);
        QCOMPARE(sim.monitor().strayClocks(), 0);
    }

    void statusReadWithoutChip()
    {
        SimulatedSelector sim;
        sim.chip().SetPresent(false);
        LptBusMaster bus(sim, NoBusDelay);
        const StatusRead r = ReadStatus(bus, 0xC2);
        QCOMPARE(int{r.SB}, 0xFF);
        QVERIFY(!r.acknowledged);
        QVERIFY(sim.sclLine() && sim.sdaLine());
    }

    void statusReadAtAnotherAddress_data()
    {
        QTest::addColumn<int>("ab");
        QTest::addColumn<bool>("noLink");
        QTest::newRow("0xC0") << 0xC0 << true;
        QTest::newRow("0xC2, the chip's") << 0xC2 << false;
        QTest::newRow("0xC4") << 0xC4 << true;
        QTest::newRow("0xC6") << 0xC6 << true;
    }
    void statusReadAtAnotherAddress()
    {
        QFETCH(int, ab);
        QFETCH(bool, noLink);
        SimulatedSelector sim;
        LptBusMaster bus(sim, NoBusDelay);
        const StatusRead r = ReadStatus(bus, static_cast<std::uint8_t>(ab));
        QCOMPARE(!r.acknowledged, noLink);
        if (noLink)
            QCOMPARE(int{r.SB}, 0xFF);
    }

    void writeFrameLandsInTheChip()
    {
        SimulatedSelector sim;
        LptBusMaster bus(sim, NoBusDelay);
        QVERIFY(WriteFrame(bus, 0xC2, 0x07, 0xD0, 0x86, 0x01));
        QCOMPARE(int{sim.chip().divider()}, 2000);
        QCOMPARE(int{sim.chip().control()}, 0x86);
        QCOMPARE(int{sim.chip().bandSwitch()}, 0x01);
        const auto &t = sim.monitor().transactions();
        QCOMPARE(t.size(), std::size_t{1});
        QVERIFY(t[0].stopped);
        QCOMPARE(t[0].bytes.size(), std::size_t{5});
        const int expected[] = {0xC2, 0x07, 0xD0, 0x86, 0x01};
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(int{t[0].bytes[i].value}, expected[i]);
            QVERIFY(t[0].bytes[i].acknowledged);
        }
    }

    // After an unacknowledged address the bus is stopped and the remaining bytes are clocked
    // out with no new start: the chip must take none of them.
    void writeFrameToAnotherAddressChangesNothing()
    {
        SimulatedSelector sim;
        LptBusMaster bus(sim, NoBusDelay);
        QVERIFY(!WriteFrame(bus, 0xC4, 0x07, 0xD0, 0x86, 0x01));
        QCOMPARE(int{sim.chip().divider()}, 0);
        QCOMPARE(int{sim.chip().control()}, 0x80);
        QVERIFY(sim.sclLine() && sim.sdaLine());
        // The chip still answers its own address afterwards.
        QVERIFY(ReadStatus(bus, 0xC2).acknowledged);
    }

    void resetFlagClearsAfterFirstRead()
    {
        SimulatedSelector sim;
        LptBusMaster bus(sim, NoBusDelay);
        const std::uint8_t first = ReadStatus(bus, 0xC2).SB;
        QCOMPARE(first & 0x80, 0x80);
        QCOMPARE(first & 0x07, Tda6508Model::DefaultAdc);
        QCOMPARE(ReadStatus(bus, 0xC2).SB & 0x80, 0);
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"

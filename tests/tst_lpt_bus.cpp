// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"
#include "sim/recording_port.h"
#include "sim/simulated_selector.h"

#include <QtTest>

namespace {
int delays = 0;
void CountDelay() { ++delays; }
} // namespace

// The bus master against the simulated selector, with every register access logged.
class TestLptBus : public QObject
{
    Q_OBJECT

private slots:
    void init() { delays = 0; }

    void presentChipAcknowledgesAndAnswers()
    {
        SimulatedSelector sim;
        sim.chip().ForceStatus(0xC3);
        LptBus bus(sim, CountDelay);
        bus.BusStart();
        QVERIFY(bus.BusWriteByte(0xC3));
        QCOMPARE(bus.BusReadByte(), std::uint8_t{0xC3});
        bus.BusStop();
        QVERIFY(sim.sclLine());
        QVERIFY(sim.sdaLine());
        // start 2 + acknowledged byte 28 + read 17 + stop 3
        QCOMPARE(delays, 2 + 28 + 17 + 3);
    }

    void absentChipGivesNoLinkAndReleasedLine()
    {
        SimulatedSelector sim;
        sim.chip().SetPresent(false);
        LptBus bus(sim, CountDelay);
        bus.BusStart();
        QVERIFY(!bus.BusWriteByte(0xC3));
        QVERIFY(sim.sclLine() && sim.sdaLine()); // the bus was stopped
        QCOMPARE(delays, 2 + 30);
        QCOMPARE(bus.BusReadByte(), std::uint8_t{0xFF});
        bus.BusStop();
    }

    void otherAddressIsNotAcknowledged()
    {
        SimulatedSelector sim;
        LptBus bus(sim, NoBusDelay);
        bus.BusStart();
        QVERIFY(!bus.BusWriteByte(0xC5));
        // Bytes clocked on without a new start are ignored by the chip.
        QVERIFY(!bus.BusWriteByte(0x07));
        bus.BusStop();
        QCOMPARE(sim.chip().divider(), std::uint16_t{0});
    }

    // The wiring: SCL is data bit 3, SDA out control bit 0 (set: the PC pulls SDA low), SDA in
    // status bit 5.
    void linesInRegisterValues_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("scl");
        QTest::addColumn<bool>("sdaOutReleased");
        QTest::addColumn<bool>("sdaIn");
        QTest::newRow("only the three bits") << 0x08 << 0x00 << 0x20 << true << true << true;
        QTest::newRow("all but the three bits") << 0xF7 << 0x01 << 0xDF << false << false << false;
        QTest::newRow("mixed") << 0xA5 << 0x5A << 0x7F << false << true << true;
    }
    void linesInRegisterValues()
    {
        QFETCH(int, data);
        QFETCH(int, control);
        QFETCH(int, status);
        QTEST(SclHigh(static_cast<std::uint8_t>(data)), "scl");
        QTEST(SdaOutReleased(static_cast<std::uint8_t>(control)), "sdaOutReleased");
        QTEST(SdaInHigh(static_cast<std::uint8_t>(status)), "sdaIn");
    }

    void settingALineKeepsTheOtherBits_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("level");
        QTest::addColumn<int>("data");    // WithScl
        QTest::addColumn<int>("control"); // WithSdaOutReleased
        QTest::addColumn<int>("status");  // WithSdaIn
        QTest::newRow("0x00, high") << 0x00 << true << 0x08 << 0x00 << 0x20;
        QTest::newRow("0x00, low") << 0x00 << false << 0x00 << 0x01 << 0x00;
        QTest::newRow("0xFF, high") << 0xFF << true << 0xFF << 0xFE << 0xFF;
        QTest::newRow("0xFF, low") << 0xFF << false << 0xF7 << 0xFF << 0xDF;
    }
    void settingALineKeepsTheOtherBits()
    {
        QFETCH(int, before);
        QFETCH(bool, level);
        const auto v = static_cast<std::uint8_t>(before);
        QTEST(int{WithScl(v, level)}, "data");
        QTEST(int{WithSdaOutReleased(v, level)}, "control");
        QTEST(int{WithSdaIn(v, level)}, "status");
    }

    void otherRegisterBitsAreKept_data()
    {
        QTest::addColumn<int>("data");
        QTest::addColumn<int>("control");
        QTest::newRow("all other bits set") << 0xF7 << 0xFE;
        QTest::newRow("all other bits clear") << 0x00 << 0x00;
        QTest::newRow("mixed pattern") << 0xA5 << 0x5A;
    }
    void otherRegisterBitsAreKept()
    {
        QFETCH(int, data);
        QFETCH(int, control);
        SimulatedSelector sim;
        sim.WritePort(PortData, static_cast<std::uint8_t>(data | 0x08));
        sim.WritePort(PortControl, static_cast<std::uint8_t>(control & ~0x01));
        RecordingPort rec(sim);
        LptBus bus(rec, NoBusDelay);
        bus.BusStart();
        bus.BusWriteByte(0xC2);
        bus.BusWriteByte(0x55);
        bus.BusWriteByte(0x00);
        bus.BusStop();
        bus.BusStart();
        bus.BusWriteByte(0xC3);
        bus.BusReadByte();
        bus.BusStop();
        int writes = 0;
        for (const auto &a : rec.log) {
            if (!a.write)
                continue;
            ++writes;
            if (a.address == PortData)
                QCOMPARE(a.value & ~0x08, data & ~0x08);
            else if (a.address == PortControl)
                QCOMPARE(a.value & ~0x01, control & ~0x01);
            else
                QFAIL("write to the status register");
        }
        QVERIFY(writes > 0);
    }

    // Each output step is one read-modify-write of one register: a read, then a write of the
    // same register that differs in at most the line's own bit.
    void oneBitPerWrite()
    {
        SimulatedSelector sim;
        RecordingPort rec(sim);
        LptBus bus(rec, NoBusDelay);
        bus.BusStart();
        bus.BusWriteByte(0xC2);
        bus.BusStop();
        for (std::size_t i = 0; i < rec.log.size(); ++i) {
            if (!rec.log[i].write)
                continue;
            QVERIFY(i > 0);
            const auto &before = rec.log[i - 1];
            QVERIFY(!before.write);
            QCOMPARE(before.address, rec.log[i].address);
            const int mask = rec.log[i].address == PortData ? 0x08 : 0x01;
            QCOMPARE((before.value ^ rec.log[i].value) & ~mask, 0);
        }
    }

    void zeroByteDrivesSdaLowThenReleasesForAcknowledge()
    {
        SimulatedSelector sim;
        sim.chip().SetPresent(false);
        RecordingPort rec(sim);
        LptBus bus(rec, NoBusDelay);
        bus.BusStart();
        rec.log.clear();
        bus.BusWriteByte(0x00);
        // SDA out (control bit 0 set = pulled low) at each rising SCL edge: the 8 data bits
        // must see it pulled, the ninth clock released.
        std::vector<bool> pulledAtRise;
        std::uint8_t control = 0x01; // held low by the start condition
        std::uint8_t data = 0x00;
        for (const auto &a : rec.log) {
            if (!a.write)
                continue;
            if (a.address == PortControl)
                control = a.value;
            if (a.address == PortData) {
                if (!(data & 0x08) && (a.value & 0x08))
                    pulledAtRise.push_back(control & 0x01);
                data = a.value;
            }
        }
        QCOMPARE(pulledAtRise.size(), std::size_t{9});
        for (int i = 0; i < 8; ++i)
            QVERIFY(pulledAtRise[i]);
        QVERIFY(!pulledAtRise[8]);
    }

    void sdaLevelNonZeroReleases_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<bool>("pulled");
        QTest::newRow("0 pulls low") << 0 << true;
        QTest::newRow("1 releases") << 1 << false;
        QTest::newRow("masked bit 0x40 releases") << 0x40 << false;
        QTest::newRow("0x80 releases") << 0x80 << false;
    }
    void sdaLevelNonZeroReleases()
    {
        QFETCH(int, level);
        QFETCH(bool, pulled);
        SimulatedSelector sim;
        sim.WritePort(PortControl, 0x01);
        LptBus bus(sim, NoBusDelay);
        bus.SetSda(0);
        bus.SetSda(level);
        QCOMPARE((sim.ReadPort(PortControl) & 0x01) != 0, pulled);
        QCOMPARE(bus.GetSda(), !pulled);
    }
};

QTEST_GUILESS_MAIN(TestLptBus)
#include "tst_lpt_bus.moc"

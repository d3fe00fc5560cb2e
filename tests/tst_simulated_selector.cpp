// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"
#include "sim/manual_clock.h"
#include "sim/simulated_selector.h"

#include <QtTest>

// The simulated chip's own rules, driven through the real bus master.
class TestSimulatedSelector : public QObject
{
    Q_OBJECT

    static void Write(LptBus &bus, std::initializer_list<std::uint8_t> bytes)
    {
        bus.BusStart();
        for (std::uint8_t b : bytes)
            bus.BusWriteByte(b);
        bus.BusStop();
    }
    static std::uint8_t Read(LptBus &bus, std::uint8_t readAddress, int bytes = 1)
    {
        bus.BusStart();
        bus.BusWriteByte(readAddress);
        std::uint8_t sb = 0;
        for (int i = 0; i < bytes; ++i) {
            if (i > 0) { // the master's acknowledge asks for another byte
                bus.SetSda(0);
                bus.SetScl(1);
                bus.SetScl(0);
                bus.SetSda(1);
            }
            sb = bus.BusReadByte();
        }
        bus.BusStop();
        return sb;
    }

private slots:
    void lock_data()
    {
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("ports");
        QTest::addColumn<bool>("locked");
        QTest::newRow("100 MHz in LOW") << 2000 << 0x80 << 0x01 << true;
        QTest::newRow("100 MHz, no port: HIGH band") << 2000 << 0x80 << 0x00 << false;
        QTest::newRow("100 MHz in MID") << 2000 << 0x80 << 0x02 << false;
        QTest::newRow("300 MHz in MID") << 6000 << 0x80 << 0x02 << true;
        QTest::newRow("600 MHz in HIGH") << 12000 << 0x80 << 0x04 << true;
        QTest::newRow("P0 wins over P1") << 2000 << 0x80 << 0x03 << true;
        QTest::newRow("ratio 64: 2000 is 125 MHz") << 2000 << 0x86 << 0x01 << true;
        QTest::newRow("ratio 128: 2000 is 62.5 MHz") << 2000 << 0x82 << 0x01 << false;
        QTest::newRow("divider 0") << 0 << 0x80 << 0x00 << false;
    }
    void lock()
    {
        QFETCH(int, divider);
        QFETCH(int, control);
        QFETCH(int, ports);
        QFETCH(bool, locked);
        SimulatedSelector sim;
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBus bus(sim, NoBusDelay);
        Write(bus, {0xC2, static_cast<std::uint8_t>(divider >> 8),
                    static_cast<std::uint8_t>(divider & 0xFF), static_cast<std::uint8_t>(control),
                    static_cast<std::uint8_t>(ports)});
        clock.Advance(std::chrono::milliseconds(100)); // settled, whatever the jump
        QCOMPARE(sim.chip().locked(), locked);
        QCOMPARE((Read(bus, 0xC3) & 0x40) != 0, locked);
    }

    // Lock comes only after the loop settles: 0.5 ms plus 50 us per MHz of jump at 20 uA,
    // 10 us per MHz at 100 uA.
    void lockAfterSettling_data()
    {
        QTest::addColumn<int>("fromDivider"); // 0: from power-on
        QTest::addColumn<int>("toDivider");
        QTest::addColumn<int>("control");
        QTest::addColumn<int>("settleUs");
        QTest::newRow("0 to 100 MHz, 20 uA") << 0 << 2000 << 0x80 << 5500;
        QTest::newRow("0 to 100 MHz, 100 uA") << 0 << 2000 << 0xC0 << 1500;
        QTest::newRow("100 to 101 MHz, 20 uA") << 2000 << 2020 << 0x80 << 550;
        QTest::newRow("101 down to 100 MHz, 20 uA") << 2020 << 2000 << 0x80 << 550;
        QTest::newRow("same frequency again") << 2000 << 2000 << 0x80 << 500;
    }
    void lockAfterSettling()
    {
        QFETCH(int, fromDivider);
        QFETCH(int, toDivider);
        QFETCH(int, control);
        QFETCH(int, settleUs);
        SimulatedSelector sim;
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBus bus(sim, NoBusDelay);
        const auto frame = [&](int n) {
            Write(bus,
                  {0xC2, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n & 0xFF),
                   static_cast<std::uint8_t>(control), 0x01});
        };
        if (fromDivider != 0) {
            frame(fromDivider);
            clock.Advance(std::chrono::seconds(1));
        }
        frame(toDivider);
        clock.Advance(std::chrono::microseconds(settleUs - 1));
        QCOMPARE(Read(bus, 0xC3) & 0x40, 0);
        clock.Advance(std::chrono::microseconds(1));
        QCOMPARE(Read(bus, 0xC3) & 0x40, 0x40);
    }

    // The chip tells its byte pairs apart by bit 7 of the first byte, in either order.
    void controlPairBeforeDividerPair()
    {
        SimulatedSelector sim;
        LptBus bus(sim, NoBusDelay);
        Write(bus, {0xC2, 0x86, 0x02, 0x0F, 0xA0});
        QCOMPARE(int{sim.chip().control()}, 0x86);
        QCOMPARE(int{sim.chip().bandSwitch()}, 0x02);
        QCOMPARE(int{sim.chip().divider()}, 0x0FA0);
        Write(bus, {0xC2, 0x80, 0x04});
        QCOMPARE(int{sim.chip().divider()}, 0x0FA0);
        QCOMPARE(int{sim.chip().bandSwitch()}, 0x04);
    }

    void addressFollowsAsPin_data()
    {
        QTest::addColumn<int>("chipAddress");
        QTest::addColumn<int>("ab");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("0xC0 chip, 0xC0 frame") << 0xC0 << 0xC0 << true;
        QTest::newRow("0xC6 chip, 0xC6 frame") << 0xC6 << 0xC6 << true;
        QTest::newRow("0xC6 chip, 0xC2 frame") << 0xC6 << 0xC2 << false;
    }
    void addressFollowsAsPin()
    {
        QFETCH(int, chipAddress);
        QFETCH(int, ab);
        QFETCH(bool, acknowledged);
        SimulatedSelector sim;
        sim.chip().SetWriteAddress(static_cast<std::uint8_t>(chipAddress));
        LptBus bus(sim, NoBusDelay);
        bus.BusStart();
        QCOMPARE(bus.BusWriteByte(static_cast<std::uint8_t>(ab + 1)), acknowledged);
        bus.BusReadByte();
        bus.BusStop();
    }

    void adcAndForcedStatus()
    {
        SimulatedSelector sim;
        LptBus bus(sim, NoBusDelay);
        sim.chip().SetAdc(5);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x85);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x05);
        sim.chip().ForceStatus(0x47);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x47);
        sim.chip().ForceStatus(std::nullopt);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x05);
    }

    // A master that acknowledges the status byte gets it again; a master that clocks with no
    // start at all is ignored.
    void repeatedReadAndStrayClocks()
    {
        SimulatedSelector sim;
        LptBus bus(sim, NoBusDelay);
        QCOMPARE(int{Read(bus, 0xC3, 3)}, 0x02);
        for (int i = 0; i < 20; ++i) {
            bus.SetScl(0);
            bus.SetScl(1);
        }
        QVERIFY(sim.sdaLine());
        QCOMPARE(sim.monitor().strayClocks(), 20);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x02);
    }

    void statusRegisterIdleBits()
    {
        SimulatedSelector sim;
        QCOMPARE(int{sim.ReadPort(PortStatus)}, SimulatedSelector::IdleStatus | 0x20);
        sim.WritePort(PortControl, 0x01); // the PC pulls SDA low
        QCOMPARE(int{sim.ReadPort(PortStatus)}, int{SimulatedSelector::IdleStatus});
    }
};

QTEST_GUILESS_MAIN(TestSimulatedSelector)
#include "tst_simulated_selector.moc"

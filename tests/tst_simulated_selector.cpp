// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/lpt_bus.h"
#include "bus/lpt_bus_master.h"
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

    // Gives the selector the faults of a comma-separated list; the first usage error, if any.
    static QString Fault(SimulatedSelector &sim, const QString &descriptions)
    {
        SelectorFaults faults;
        for (const QString &d : descriptions.split(',')) {
            const std::string e = AddSelectorFault(faults, d.toStdString());
            if (!e.empty())
                return QString::fromStdString(e);
        }
        sim.ApplyFaults(faults);
        return {};
    }
    static void Frame(LptBus &bus, int divider, int control, int ports)
    {
        Write(bus, {0xC2, static_cast<std::uint8_t>(divider >> 8),
                    static_cast<std::uint8_t>(divider & 0xFF), static_cast<std::uint8_t>(control),
                    static_cast<std::uint8_t>(ports)});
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

    // unlock=FROM-TO: oscillator frequencies (kHz, both ends in) where the loop never locks,
    // whatever the band and however long it settles. 50 kHz steps, band MID (170-500 MHz).
    void unlockRanges_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("divider");
        QTest::addColumn<bool>("locked");
        const QString range = "unlock=400000-450000";
        QTest::newRow("399.95 MHz, below the range") << range << 7999 << true;
        QTest::newRow("400 MHz, its lower end") << range << 8000 << false;
        QTest::newRow("450 MHz, its upper end") << range << 9000 << false;
        QTest::newRow("450.05 MHz, above it") << range << 9001 << true;
        QTest::newRow("two ranges, in the second")
            << "unlock=200000-210000,unlock=300000-300000" << 6000 << false;
        QTest::newRow("two ranges, between them")
            << "unlock=200000-210000,unlock=300000-300000" << 5000 << true;
    }
    void unlockRanges()
    {
        QFETCH(QString, faults);
        QFETCH(int, divider);
        QFETCH(bool, locked);
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, faults), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBus bus(sim, NoBusDelay);
        Frame(bus, divider, 0x80, 0x02);
        clock.Advance(std::chrono::seconds(1));
        QCOMPARE(sim.chip().locked(), locked);
        QCOMPARE((Read(bus, 0xC3) & 0x40) != 0, locked);
    }

    // slow=K: the settling time K times as long. From power-on to 100 MHz at 20 uA it is
    // 5.5 ms without the fault.
    void slowLock_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("settleUs");
        QTest::newRow("slow=5") << "slow=5" << 27500;
        QTest::newRow("slow=2.5") << "slow=2.5" << 13750;
        QTest::newRow("slow=1, as without it") << "slow=1" << 5500;
    }
    void slowLock()
    {
        QFETCH(QString, faults);
        QFETCH(int, settleUs);
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, faults), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBus bus(sim, NoBusDelay);
        Frame(bus, 2000, 0x80, 0x01);
        clock.Advance(std::chrono::microseconds(settleUs - 1));
        QCOMPARE(Read(bus, 0xC3) & 0x40, 0);
        clock.Advance(std::chrono::microseconds(1));
        QCOMPARE(Read(bus, 0xC3) & 0x40, 0x40);
    }

    // adc=N: every status byte has that ADC value.
    void fixedAdc_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("adc=5") << "adc=5" << 0x85 << 0x05;
        QTest::newRow("adc=0") << "adc=0" << 0x80 << 0x00;
        QTest::newRow("adc=7") << "adc=7" << 0x87 << 0x07;
    }
    void fixedAdc()
    {
        QFETCH(QString, faults);
        QFETCH(int, first);
        QFETCH(int, second);
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, faults), QString());
        LptBus bus(sim, NoBusDelay);
        QCOMPARE(int{Read(bus, 0xC3)}, first);
        QCOMPARE(int{Read(bus, 0xC3)}, second);
    }

    // absent: nobody answers anywhere; address=AB: the chip answers there and nowhere else.
    void whoAnswers_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QList<int>>("answering"); // of 0xC0, 0xC2, 0xC4, 0xC6
        QTest::newRow("slow=1 only: at 0xC2 as always") << "slow=1" << QList<int>{0xC2};
        QTest::newRow("absent") << "absent" << QList<int>{};
        QTest::newRow("address=0xC6") << "address=0xC6" << QList<int>{0xC6};
        QTest::newRow("address=0x60, the 7-bit form") << "address=0x60" << QList<int>{0xC0};
        QTest::newRow("absent wins over address") << "address=0xC4,absent" << QList<int>{};
    }
    void whoAnswers()
    {
        QFETCH(QString, faults);
        QFETCH(QList<int>, answering);
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, faults), QString());
        LptBusMaster master(sim, NoBusDelay);
        QList<int> answered;
        for (const int ab : {0xC0, 0xC2, 0xC4, 0xC6}) {
            const BusMaster::ReadResult r = master.Read(static_cast<std::uint8_t>(ab >> 1));
            if (r.acknowledged)
                answered << ab;
            else
                QCOMPARE(int{r.value}, 0xFF); // the released line
        }
        QCOMPARE(answered, answering);
        QVERIFY(master.DeviceOpen()); // the chip's fault, not the port's
        QCOMPARE(master.TakeFault(), std::nullopt);
    }

    // mute-after=N: the chip answers N transactions at its address, then none, writes or reads.
    // Transactions at other addresses do not count.
    void muteAfter()
    {
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, "mute-after=2"), QString());
        LptBusMaster master(sim, NoBusDelay);
        const std::uint8_t frame[] = {0x07, 0xD0, 0x80, 0x01};
        QVERIFY(!master.Read(0x63).acknowledged);
        QVERIFY(master.Write(0x61, frame));
        QCOMPARE(int{master.Read(0x61).value}, 0x82);
        QVERIFY(!master.Write(0x61, frame));
        const BusMaster::ReadResult r = master.Read(0x61);
        QVERIFY(!r.acknowledged);
        QCOMPARE(int{r.value}, 0xFF);
        QVERIFY(master.DeviceOpen());
        QCOMPARE(master.TakeFault(), std::nullopt);
    }

    // lose-after=N, back-after=MS: after N transactions the port goes as a USB adapter pulled
    // out does: told once, closed, read as a released bus; MS later it is back by itself.
    void portLostAndBack()
    {
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, "lose-after=2,back-after=100"), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBusMaster master(sim, NoBusDelay);
        QVERIFY(master.Read(0x61).acknowledged);
        QVERIFY(master.Read(0x61).acknowledged);
        QVERIFY(master.DeviceOpen());
        QCOMPARE(master.TakeFault(), std::nullopt);

        const std::uint8_t frame[] = {0x07, 0xD0, 0x80, 0x01};
        QVERIFY(!master.Write(0x61, frame));
        QVERIFY(!master.DeviceOpen());
        QCOMPARE(QString::fromStdString(master.TakeFault().value_or("")),
                 QString("Связь с портом модели селектора потеряна (неисправность lose-after=2, "
                         "как у вынутого адаптера LPT): порт закрыт, обмен с селектором "
                         "остановлен. Порт появится снова через 100 мс, и обмен возобновится "
                         "сам."));
        QCOMPARE(master.TakeFault(), std::nullopt);
        QCOMPARE(int{sim.chip().divider()}, 0); // the write never reached the chip
        QCOMPARE(int{sim.ReadPort(PortStatus)}, int{SimulatedSelector::LostStatus});

        clock.Advance(std::chrono::milliseconds(99));
        const BusMaster::ReadResult lost = master.Read(0x61);
        QVERIFY(!lost.acknowledged);
        QCOMPARE(int{lost.value}, 0xFF);
        QVERIFY(!master.DeviceOpen());
        QCOMPARE(master.TakeFault(), std::nullopt); // told once

        clock.Advance(std::chrono::milliseconds(1));
        QVERIFY(master.Write(0x61, frame));
        QVERIFY(master.DeviceOpen());
        QCOMPARE(master.TakeFault(), std::nullopt);
        QCOMPARE(int{sim.chip().divider()}, 2000);
        // The chip kept its power: its power-on flag went with the first read.
        QCOMPARE(int{master.Read(0x61).value}, 0x02);
    }

    // Without back-after the port stays away.
    void portLostForGood()
    {
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, "lose-after=0"), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBusMaster master(sim, NoBusDelay);
        QVERIFY(!master.Read(0x61).acknowledged);
        QCOMPARE(QString::fromStdString(master.TakeFault().value_or("")),
                 QString("Связь с портом модели селектора потеряна (неисправность lose-after=0, "
                         "как у вынутого адаптера LPT): порт закрыт, обмен с селектором "
                         "остановлен. Порт не появится до перезапуска программы: back-after не "
                         "задан."));
        clock.Advance(std::chrono::hours(24));
        QVERIFY(!master.Read(0x61).acknowledged);
        QVERIFY(!master.DeviceOpen());
        QCOMPARE(master.TakeFault(), std::nullopt);
    }

    // stall=MS@N: every Nth transaction ends MS late, after its bytes: a read's status byte is
    // the one latched before the stall, as on a busy host that runs again only later.
    void stall_data()
    {
        QTest::addColumn<QString>("faults");
        QTest::addColumn<QList<int>>("stalled"); // after which transactions, 1 the first
        QTest::newRow("stall=25@3") << "stall=25@3" << QList<int>{3, 6};
        QTest::newRow("stall=25, every one") << "stall=25" << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("stall=25@8, none of seven") << "stall=25@8" << QList<int>{};
    }
    void stall()
    {
        QFETCH(QString, faults);
        QFETCH(QList<int>, stalled);
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, faults), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        int done = 0; // transactions ended
        QList<int> seen;
        sim.SetStall([&](std::chrono::milliseconds ms) {
            QCOMPARE(ms.count(), 25);
            seen << done + 1;
            clock.Advance(ms);
        });
        LptBus bus(sim, NoBusDelay);
        Frame(bus, 2000, 0x80, 0x01);
        ++done;
        for (; done < 7; ++done)
            Read(bus, 0xC3);
        QCOMPARE(seen, stalled);
    }

    // The stall comes after the transaction's bytes: a read's status byte is the one latched
    // before it, so the read ends after the loop locked and still says it had not.
    void stallAfterTheByte()
    {
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, "stall=25@2"), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        sim.SetStall([&](std::chrono::milliseconds ms) { clock.Advance(ms); });
        LptBus bus(sim, NoBusDelay);
        Frame(bus, 2000, 0x80, 0x01);         // locks 5.5 ms after its stop
        QCOMPARE(int{Read(bus, 0xC3)}, 0x82); // the second transaction: stalled after its byte
        QVERIFY(clock.now() >= sim.chip().lockTime());
        QCOMPARE(int{Read(bus, 0xC3)}, 0x42);
    }

    // repower=MS: a bus idle that long is a unit taken off the line and the next put on: the
    // chip powers up again, its registers and the power-on flag as after power-on.
    void repower()
    {
        SimulatedSelector sim;
        QCOMPARE(Fault(sim, "repower=1000"), QString());
        ManualClock clock;
        sim.chip().SetClock(clock.Function());
        LptBus bus(sim, NoBusDelay);
        Frame(bus, 2000, 0x80, 0x01);
        clock.Advance(std::chrono::milliseconds(999));
        QCOMPARE(int{Read(bus, 0xC3)}, 0xC2); // locked, the flag read once
        clock.Advance(std::chrono::milliseconds(999));
        QCOMPARE(int{Read(bus, 0xC3)}, 0x42); // idle less than the time: the same unit
        QCOMPARE(int{sim.chip().divider()}, 2000);
        clock.Advance(std::chrono::milliseconds(1000));
        QCOMPARE(int{Read(bus, 0xC3)}, 0x82); // a fresh unit: the flag, no divider, no lock
        QCOMPARE(int{sim.chip().divider()}, 0);
        QCOMPARE(int{Read(bus, 0xC3)}, 0x02);
    }
};

QTEST_GUILESS_MAIN(TestSimulatedSelector)
#include "tst_simulated_selector.moc"

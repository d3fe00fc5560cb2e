// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options/cli_options.h"
#include "testrun/plan_file.h"
#include "tests/scpi_bench_fixture.h"
#include "tuner/chip_fields.h"

#include <QtTest>

#include <variant>

// The chip's fields are one table (tuner/chip_fields.h) that every face reads: the table's
// values and words, its inverses, and the same fields given to tuner-cli, a plan and the SCPI
// tree make the same bytes.
class TestChipFields : public QObject
{
    Q_OBJECT

private slots:
    void table()
    {
        const ChipFieldTable &t = ChipFields();
        QCOMPARE(std::vector<int>(t.chargePumpUA.begin(), t.chargePumpUA.end()),
                 (std::vector<int>{20, 100}));
        QCOMPARE(t.referenceSteps.size(), std::size_t{3});
        QCOMPARE(t.referenceSteps[0].kHz, 62.5);
        QCOMPARE(t.referenceSteps[1].kHz, 50.0);
        QCOMPARE(t.referenceSteps[2].kHz, 31.25);
        QCOMPARE(t.referenceSteps[2].word, std::string_view("31.25"));
        QCOMPARE(t.defaultReferenceStep, 1);
        QCOMPARE(t.testBits.size(), std::size_t{3});
        QCOMPARE(t.ports.size(), std::size_t{5});
        QCOMPARE(t.bands[0], std::string_view("LOW"));
        QCOMPARE(t.bands[1], std::string_view("MID"));
        QCOMPARE(t.bands[2], std::string_view("HIGH"));
        QCOMPARE(int{t.defaultAddress}, 0xC2);
        QCOMPARE(MaxFrequencyEditKHz, 999999);
        QCOMPARE(MaxIfEditKHz, 99999);
        QCOMPARE(MaxWaitMs, 60000);
        QCOMPARE(DefaultLockTimeout.count(), 200);
    }

    void words_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("index"); // -1: none
        QTest::newRow("band low") << "bands"
                                  << "low" << 0;
        QTest::newRow("band Mid") << "bands"
                                  << "Mid" << 1;
        QTest::newRow("band HIGH") << "bands"
                                   << "HIGH" << 2;
        QTest::newRow("band auto is no band") << "bands"
                                              << "auto" << -1;
        QTest::newRow("band empty") << "bands"
                                    << "" << -1;
        QTest::newRow("test bit t2") << "test"
                                     << "t2" << 2;
        QTest::newRow("test bit T3") << "test"
                                     << "T3" << -1;
        QTest::newRow("port p4") << "ports"
                                 << "p4" << 4;
        QTest::newRow("port P5") << "ports"
                                 << "P5" << -1;
        QTest::newRow("port P00") << "ports"
                                  << "P00" << -1;
    }
    void words()
    {
        QFETCH(QString, list);
        QFETCH(QString, word);
        QFETCH(int, index);
        const ChipFieldTable &t = ChipFields();
        const auto words = list == "bands" ? t.bands : list == "test" ? t.testBits : t.ports;
        QCOMPARE(WordIndex(words, word.toStdString()).value_or(-1), index);
    }

    void inverses_data()
    {
        QTest::addColumn<int>("db1");
        QTest::addColumn<int>("db2");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("divider");
        QTest::addColumn<int>("step"); // the reference step's index
        QTest::newRow("2000, 62.5 kHz") << 0x07 << 0xD0 << 0x86 << 2000 << 0;
        QTest::newRow("1, 50 kHz") << 0x00 << 0x01 << 0x80 << 1 << 1;
        QTest::newRow("32767, 31.25 kHz") << 0x7F << 0xFF << 0x82 << 32767 << 2;
        QTest::newRow("DB1 bit 7 is no divider bit") << 0xFF << 0xFF << 0xCF << 32767 << 0;
        QTest::newRow("bits 01 no choice makes: 50 kHz") << 0x00 << 0x00 << 0x84 << 0 << 1;
    }
    void inverses()
    {
        QFETCH(int, db1);
        QFETCH(int, db2);
        QFETCH(int, cb);
        QFETCH(int, divider);
        QFETCH(int, step);
        QCOMPARE(DividerOfBytes(static_cast<std::uint8_t>(db1), static_cast<std::uint8_t>(db2)),
                 static_cast<std::uint32_t>(divider));
        QCOMPARE(ReferenceStepOfCB(ChipFields(), static_cast<std::uint8_t>(cb)), step);
    }

    // The same fields on three faces: tuner-cli's write options, a plan's write step, the SCPI
    // tree's settings before DIVider; each gives the frame's bytes.
    void sameBytesOnEveryFace_data()
    {
        QTest::addColumn<QStringList>("cli");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QByteArray>("scpi");
        QTest::addColumn<int>("cb");
        QTest::addColumn<int>("bsb");
        QTest::newRow("defaults") << QStringList{} << "" << QByteArray() << 0x80 << 0x00;
        QTest::newRow("62.5 kHz, 100 uA, T0, booster, P1 and p4")
            << QStringList{"--step", "62.5",      "--cp",    "100",  "--test",
                           "T0",     "--booster", "--ports", "P1,p4"}
            << "step_khz = 62.5\ncharge_pump_ua = 100\ntest_bits = [\"T0\"]\nbooster = true\n"
               "ports = [\"P1\", \"p4\"]\n"
            << QByteArray("CONT:STEP 62.5;CPUM 100;TEST0 1;BOOS 1;:PORT1 1;PORT4 1;:") << 0xCF
            << 0x12;
        QTest::newRow("31.25 kHz, T1 and T2, P0, P2 and P3")
            << QStringList{"--step", "31.25", "--test", "t1,T2", "--ports", "P0,P2,P3"}
            << "step_khz = 31.25\ntest_bits = [\"t1\", \"T2\"]\nports = [\"P0\", \"P2\", \"P3\"]\n"
            << QByteArray("CONT:STEP 31.25;TEST1 1;TEST2 1;:PORT0 1;PORT2 1;PORT3 1;:") << 0xB2
            << 0x0D;
    }
    void sameBytesOnEveryFace()
    {
        QFETCH(QStringList, cli);
        QFETCH(QString, plan);
        QFETCH(QByteArray, scpi);
        QFETCH(int, cb);
        QFETCH(int, bsb);

        std::vector<std::string> args{"--simulate", "write", "--divider", "2000"};
        for (const QString &a : cli)
            args.push_back(a.toStdString());
        const ParsedCommandLine line = ParseCliCommandLine(args);
        QVERIFY2(line.error.empty(), line.error.c_str());
        QCOMPARE(int{line.options.fields.MakeCB().CB}, cb);
        QCOMPARE(int{line.options.fields.MakeBSB()}, bsb);

        const PlanReading r = ReadPlanText("[plan]\nname = \"P\"\n[[step]]\nname = \"W\"\n"
                                           "type = \"write\"\ndivider = 2000\n" +
                                               plan.toStdString(),
                                           "p.toml");
        QVERIFY2(r.plan, r.error.Text().c_str());
        const auto &w = std::get<WriteStep>(r.plan->steps.back().what);
        QCOMPARE(int{w.bytes[2]}, cb);
        QCOMPARE(int{w.bytes[3]}, bsb);

        ScpiOnSimulation s;
        QCOMPARE(s.Send(scpi + "DIV 2000;BYT?"), QString("194,7,208,%1,%2").arg(cb).arg(bsb));
    }

    // A band's word on every face: tuner-cli's --band, a plan's band, SCPI's RECeiver:BAND.
    void bandOnEveryFace_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("band");
        QTest::newRow("low") << "low" << 0;
        QTest::newRow("Mid") << "Mid" << 1;
        QTest::newRow("HIGH") << "HIGH" << 2;
    }
    void bandOnEveryFace()
    {
        QFETCH(QString, word);
        QFETCH(int, band);
        const ParsedCommandLine line =
            ParseCliCommandLine({"--simulate", "tune", "100000", "--band", word.toStdString()});
        QVERIFY2(line.error.empty(), line.error.c_str());
        QCOMPARE(line.options.band.value_or(-1), band);

        const PlanReading r =
            ReadPlanText("[plan]\nname = \"P\"\n[receiver]\nband = \"" + word.toStdString() +
                             "\"\n[[step]]\nname = \"A\"\ntype = \"answers\"\n",
                         "p.toml");
        QVERIFY2(r.plan, r.error.Text().c_str());
        QCOMPARE(r.plan->receiver.forcedBand.value_or(-1), band);

        ScpiOnSimulation s;
        const QString words[] = {"LOW", "MID", "HIGH"};
        QCOMPARE(s.Send("REC:BAND " + word.toUtf8() + ";BAND?"), words[band]);
    }
};

QTEST_GUILESS_MAIN(TestChipFields)
#include "tst_chip_fields.moc"

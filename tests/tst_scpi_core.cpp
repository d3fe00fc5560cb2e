// SPDX-License-Identifier: GPL-3.0-or-later
// The SCPI core with no selector in it: a second instrument, a meter with one query of its
// own, gets the parser, the header path, the common commands, the error queue's SYSTem
// commands, the status model and the error list from scpi/core/ alone (this program links
// scpi_core and nothing of tuner/ or bus/).
#include "scpi/core/command_tree.h"
#include "scpi/core/device.h"
#include "scpi/core/errors.h"
#include "scpi/core/numeric_data.h"
#include "scpi/core/session.h"
#include "scpi/core/status_register.h"

#include <QtTest>

namespace {

// A meter: MEASure:VOLTage? answers its reading; CONFigure:RANGe sets the range, 1 to 100;
// CONFigure:APERture its aperture, 0.1 to 1000 ms, 100 at *RST; CONFigure:OVERload <0|1> is
// its questionable voltage (bit 0).
class Meter : public ScpiDevice
{
public:
    // The core reaches this meter's status registers only through this accessor, so the
    // questionable bit set by CONFigure:OVERload is the one STATus:QUEStionable and *STB? report.
    StatusModel &status() override { return status_; }
    std::string Identification() const override { return "Bench,Meter,7,1.0"; }
    // Only the range goes back to 10 here; the "*RST is the device's" row checks that range 50
    // reads 10 after *RST.
    void Reset() override { range = 10; }
    // The core turns this into the *TST? answer: true gives "0", false gives "1", as
    // selfTestIsTheDevices checks.
    bool SelfTest() override { return selfTestPasses; }
    bool RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header, ClientLink &link,
                    std::optional<std::string> *response) override;

    // Starts at 10, the same value Reset restores, so the test table's range column expects 10
    // wherever a message sets nothing.
    long range = 10;
    double apertureMs = 100;
    bool selfTestPasses = true;

private:
    StatusModel status_;
};

// Gives each row handler the concrete Meter next to the core's call state, so a lambda can write
// c.meter.range without a cast.
class MeterCall : public CommandCall
{
public:
    MeterCall(Meter &meter, ClientLink &link, const ProgramUnit &unit,
              std::vector<std::optional<long>> suffixes)
        : CommandCall(meter, link, unit, std::move(suffixes)), meter(meter)
    {
    }
    Meter &meter;
};

// Minimum 0.1, maximum 1000 and default 100, all in milliseconds; "APER? MIN;APER? MAX;APER? DEF"
// answers exactly these three.
const NumericLimits ApertureLimits{0.1, 1000, 100, MilliSeconds};

// Each row is a header, then its set handler, then its query handler; a nullptr leaves that form
// out, so "MEAS:VOLT 3" gets -113 and OVERload has no query.
const CommandRowOf<MeterCall> MeterRows[] = {
    {"MEASure:VOLTage", nullptr,
     [](MeterCall &c) {
         // Count(0, 0) takes no parameter; only then is the fixed reading sent.
         if (c.Count(0, 0))
             c.Respond("1.5");
     }},
    {"CONFigure:RANGe",
     [](MeterCall &c) {
         // Exactly one parameter, an integer from 1 to 100; 500 is refused with -222 and a unit
         // such as "5 V" with -131, and in both cases range keeps its old value.
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 1, 100) : std::nullopt)
             c.meter.range = *v;
     },
     [](MeterCall &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.meter.range));
     }},
    {"CONFigure:APERture",
     [](MeterCall &c) {
         // Number converts a unit suffix into milliseconds before checking the limits: "0.5 S"
         // stores 500, while "5 US" becomes 0.005, below 0.1, and gives -222.
         if (const auto v = c.Count(1, 1) ? c.Number(0, ApertureLimits) : std::nullopt)
             c.meter.apertureMs = *v;
     },
     [](MeterCall &c) {
         // Count(0, 1) lets through one optional MIN, MAX or DEF, which AnsweredLimit answers
         // itself; otherwise the current value is sent, and std::to_string prints six decimals,
         // hence "500.000000".
         if (c.Count(0, 1) && !c.AnsweredLimit(ApertureLimits))
             c.Respond(std::to_string(c.meter.apertureMs));
     }},
    {"CONFigure:OVERload",
     [](MeterCall &c) {
         // The value 1 sets bit 0 of the questionable condition and 0 clears it; the register's
         // transition filters decide whether the change is latched as an event.
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 0, 1) : std::nullopt)
             c.meter.status().questionable().SetCondition(1, *v == 1);
     },
     nullptr},
};

bool Meter::RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header,
                       ClientLink &link, std::optional<std::string> *response)
{
    // The table goes in as a span along with this meter and the link, so the core can match the
    // header and build a MeterCall for the handler it picks.
    return RunCommandRow(std::span<const CommandRowOf<MeterCall>>(MeterRows), unit, header,
                         response, *this, link);
}

// Every error the queue holds, oldest first, as SYSTem:ERRor? would answer them.
QStringList Errors(StatusModel &status)
{
    // Reading with Next empties the queue, so every error left after Execute is listed once, and a
    // message whose errors were already read by SYST:ERR? yields an empty list.
    QStringList errors;
    while (status.Count() > 0)
        errors << QString::fromStdString(ScpiErrorResponse(status.Next()));
    return errors;
}

} // namespace

class TestScpiCore : public QObject
{
    Q_OBJECT
private slots:
    void anotherInstrument_data()
    {
        QTest::addColumn<QString>("message");
        // An empty string here also stands for Execute returning no answer, because the test maps
        // std::nullopt to an empty QString.
        QTest::addColumn<QString>("response"); // empty: none
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<int>("range"); // the meter's range afterwards

        QTest::newRow("*IDN? from the device") << "*IDN?"
                                               << "Bench,Meter,7,1.0\n"
                                               << QStringList{} << 10;
        QTest::newRow("its own query, short form") << "MEAS:VOLT?"
                                                   << "1.5\n"
                                                   << QStringList{} << 10;
        QTest::newRow("the header path after ';'") << "CONF:RANG 20;RANG?"
                                                   << "20\n"
                                                   << QStringList{} << 20;
        // *IDN? between two meter commands leaves the path at CONF, so the bare RANG? still finds
        // CONFigure:RANGe.
        QTest::newRow("a common command between, the path kept") << "CONF:RANG 30;*IDN?;RANG?"
                                                                 << "Bench,Meter,7,1.0;30\n"
                                                                 << QStringList{} << 30;
        // The leading ':' goes back to the root after *RST; without it CONF:RANG? would be looked
        // up under CONF.
        QTest::newRow("*RST is the device's") << "CONF:RANG 50;*RST;:CONF:RANG?"
                                              << "10\n"
                                              << QStringList{} << 10;
        QTest::newRow("out of range: the core's -222")
            << "CONF:RANG 500"
            << "" << QStringList{R"(-222,"Data out of range;500")"} << 10;
        // The unknown header stops the whole message, so CONF:RANG 40 never runs and range stays
        // 10.
        QTest::newRow("a header the meter has not: -113, the rest not run")
            << "FREQ 100;CONF:RANG 40"
            << "" << QStringList{R"(-113,"Undefined header;FREQ")"} << 10;
        // COUN? first reports the -222 as 1, ERR? takes it out, NEXT? then finds the queue empty
        // and gives 0, and the final COUN? is 0; the errors column is empty because the queries
        // drained the queue.
        QTest::newRow("the error queue's commands from the core")
            << "CONF:RANG 500;:SYST:ERR:COUN?;:SYSTem:ERRor?;ERR:NEXT?;COUN?"
            << "1;-222,\"Data out of range;500\";0,\"No error\";0\n"
            << QStringList{} << 10;
        QTest::newRow("the SCPI version from the core") << "SYST:VERS?"
                                                        << "1999.0\n"
                                                        << QStringList{} << 10;
        // NEXT? is resolved under SYST:ERR, the path that the core's own COUN? left behind.
        QTest::newRow("the path after a core command") << "SYST:ERR:COUN?;NEXT?"
                                                       << "0;0,\"No error\"\n"
                                                       << QStringList{} << 10;
        QTest::newRow("a number with a unit of its kind") << "CONF:APER 0.5 S;APER?"
                                                          << "500.000000\n"
                                                          << QStringList{} << 10;
        QTest::newRow("its limits") << "CONF:APER? MIN;APER? MAX;APER? DEF"
                                    << "0.1;1000;100\n"
                                    << QStringList{} << 10;
        QTest::newRow("another kind of unit")
            << "CONF:APER 5 HZ"
            << "" << QStringList{R"(-131,"Invalid suffix;HZ")"} << 10;
        QTest::newRow("a unit where the setting has none")
            << "CONF:RANG 5 V"
            << "" << QStringList{R"(-131,"Invalid suffix;V")"} << 10;
        QTest::newRow("below its minimum in another unit")
            << "CONF:APER 5 US"
            << "" << QStringList{R"(-222,"Data out of range;5 US")"} << 10;
        // 1E-999 parses as 0, which is below 0.1, so this is -222 and not a syntax error; the
        // error text quotes the parameter as it was sent.
        QTest::newRow("too small for a double: 0, below its minimum")
            << "CONF:APER 1E-999"
            << "" << QStringList{R"(-222,"Data out of range;1E-999")"} << 10;
        // The first STAT:QUES? returns the latched rise and clears it, so the second read is 0,
        // while COND? still shows 1.
        QTest::newRow("the STATus subsystem from the core")
            << "CONF:OVER 1;:STAT:QUES:COND?;:STAT:QUES?;:STAT:QUES?"
            << "1;1;0\n"
            << QStringList{} << 10;
        // With bit 0 enabled, the questionable summary sets status byte bit 3 (value 8); after
        // *CLS clears the event, *STB? reads 0 although the condition is still 1.
        QTest::newRow("the questionable summary in the status byte")
            << "STAT:QUES:ENAB 1;:CONF:OVER 1;*STB?;*CLS;*STB?"
            << "8;0\n"
            << QStringList{} << 10;
        // With PTR 0 and NTR 1 only a fall is latched, so the drop from 1 to 0 reads 1; before
        // that, the default filter had latched the rise.
        QTest::newRow("a fall latched when NTR asks")
            << "CONF:OVER 1;:STAT:QUES?;:STAT:QUES:PTR 0;NTR 1;:CONF:OVER 0;:STAT:QUES?"
            << "1;1\n"
            << QStringList{} << 10;
        QTest::newRow("a query form it has not")
            << "MEAS:VOLT 3"
            << "" << QStringList{R"(-113,"Undefined header;MEAS:VOLT")"} << 10;
    }
    void anotherInstrument()
    {
        QFETCH(QString, message);
        QFETCH(QString, response);
        QFETCH(QStringList, errors);
        QFETCH(int, range);
        Meter meter;
        ScpiSession session(meter);
        PlainLink link;
        // A fresh meter and session for each row, so no error, status or path carries over from
        // one row to the next.
        const auto answer = session.Execute(message.toStdString(), link);
        QCOMPARE(answer ? QString::fromStdString(*answer) : QString(), response);
        QCOMPARE(Errors(meter.status()), errors);
        QCOMPARE(meter.range, range);
    }

    // *TST? answers the device's self-test: 0 passed, 1 failed.
    void selfTestIsTheDevices()
    {
        Meter meter;
        ScpiSession session(meter);
        PlainLink link;
        // Both answers come from the same session, which shows that *TST? asks SelfTest on every
        // call rather than once.
        QCOMPARE(session.Execute(std::string("*TST?"), link), std::optional<std::string>("0\n"));
        meter.selfTestPasses = false;
        QCOMPARE(session.Execute(std::string("*TST?"), link), std::optional<std::string>("1\n"));
    }

    // The error list: one text a number, as the standard words them; nothing for another.
    void errorList_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "No error";
        QTest::newRow("-102") << -102 << "Syntax error";
        QTest::newRow("-113") << -113 << "Undefined header";
        QTest::newRow("-131") << -131 << "Invalid suffix";
        QTest::newRow("-134") << -134 << "Suffix too long";
        QTest::newRow("-224") << -224 << "Illegal parameter value";
        QTest::newRow("-300") << -300 << "Device-specific error";
        QTest::newRow("-222") << -222 << "Data out of range";
        QTest::newRow("-241") << -241 << "Hardware missing";
        QTest::newRow("-350") << -350 << "Queue overflow";
        QTest::newRow("not in the list") << -999 << "";
    }
    void errorList()
    {
        QFETCH(int, code);
        // The text is built from data and size, so a view that is not NUL-terminated still
        // converts correctly.
        const std::string_view text = ScpiErrorText(code);
        QTEST(QString::fromUtf8(text.data(), qsizetype(text.size())), "text");
    }
    // A number with a suffix in a setting's default unit: MHZ is mega for hertz, M milli
    // otherwise, MA mega; none for a suffix of another kind.
    void unitSuffixes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("unit");    // kHz, ms, uA, none
        QTest::addColumn<double>("expected"); // -1: refused
        QTest::newRow("bare") << 100.0 << ""
                              << "kHz" << 100.0;
        QTest::newRow("HZ") << 31250.0 << "HZ"
                            << "kHz" << 31.25;
        QTest::newRow("KHZ") << 5.0 << "KHZ"
                             << "kHz" << 5.0;
        // The M prefix means mega here because the unit is hertz; compare "MS is milli".
        QTest::newRow("MHZ is mega") << 100.0 << "MHZ"
                                     << "kHz" << 100000.0;
        QTest::newRow("MAHZ") << 100.0 << "MAHZ"
                              << "kHz" << 100000.0;
        QTest::newRow("GHZ") << 1.0 << "GHZ"
                             << "kHz" << 1000000.0;
        QTest::newRow("S") << 2.0 << "S"
                           << "ms" << 2000.0;
        QTest::newRow("MS is milli") << 7.0 << "MS"
                                     << "ms" << 7.0;
        QTest::newRow("US") << 500.0 << "US"
                            << "ms" << 0.5;
        // MA is taken as milliamperes, so 0.1 mA is 100 uA.
        QTest::newRow("MA is milli for amperes") << 0.1 << "MA"
                                                 << "uA" << 100.0;
        QTest::newRow("UA") << 20.0 << "UA"
                            << "uA" << 20.0;
        QTest::newRow("time for a frequency") << 5.0 << "MS"
                                              << "kHz" << -1.0;
        QTest::newRow("unknown multiplier") << 5.0 << "QHZ"
                                            << "kHz" << -1.0;
        QTest::newRow("the base alone, another") << 5.0 << "HZ"
                                                 << "ms" << -1.0;
        QTest::newRow("any suffix where none is taken") << 5.0 << "HZ"
                                                        << "none" << -1.0;
        QTest::newRow("nothing where none is taken") << 5.0 << ""
                                                     << "none" << 5.0;
    }
    void unitSuffixes()
    {
        QFETCH(double, value);
        QFETCH(QString, suffix);
        QFETCH(QString, unit);
        QFETCH(double, expected);
        // Any name other than the three listed selects NoUnit, which is how the "none" rows get a
        // setting that takes no suffix.
        const NumericUnit u = unit == "kHz"  ? KiloHertz
                              : unit == "ms" ? MilliSeconds
                              : unit == "uA" ? MicroAmperes
                                             : NoUnit;
        const auto got = InDefaultUnit(value, suffix.toStdString(), u);
        // A refused suffix gives std::nullopt, which becomes -1 here; the rows use -1 only as the
        // refusal mark, since no real result is negative.
        QCOMPARE(got.value_or(-1.0), expected);
    }

    // The register alone: transitions through the filters, reading clears, preset.
    void statusRegister()
    {
        StatusRegister r;
        // After construction the positive filter passes all 15 usable bits, so every rise is
        // latched by default.
        QCOMPARE(r.positiveTransition(), 0x7FFF);
        r.SetCondition(0x0208, true);
        r.SetCondition(0x0008, false);
        QCOMPARE(r.condition(), 0x0200);
        // Bits 3 and 9 both rose and were latched; bit 3 falling again is filtered out because the
        // negative filter is still 0.
        QCOMPARE(r.TakeEvent(), 0x0208); // both rose; the fall is not latched
        QCOMPARE(r.TakeEvent(), 0);
        r.SetNegativeTransition(0xFFFF);
        // Bit 15 is masked off, so the value set as 0xFFFF reads back as 0x7FFF.
        QCOMPARE(r.negativeTransition(), 0x7FFF);
        r.SetCondition(0x0200, false);
        QCOMPARE(r.event(), 0x0200);
        r.SetEnable(0x0200);
        // The event bit 0x0200 and the enable bit 0x0200 overlap, so the summary is true.
        QVERIFY(r.Summary());
        // Preset clears the enable mask and the negative filter but keeps latched events, so the
        // summary is false only because the enable mask is now 0.
        r.Preset();
        QCOMPARE(r.enable(), 0);
        QCOMPARE(r.negativeTransition(), 0);
        QCOMPARE(r.event(), 0x0200); // events stay
        QVERIFY(!r.Summary());
    }

    void errorListHasEachNumberOnce()
    {
        QSet<int> codes;
        for (const ScpiErrorEntry &e : ScpiErrorList) {
            // The failure message names the duplicated code, and each entry must also have a
            // non-empty text.
            QVERIFY2(!codes.contains(e.code), qPrintable(QString::number(e.code)));
            codes.insert(e.code);
            QVERIFY(!e.text.empty());
        }
        // The list holds exactly 20 distinct codes; errorList_data checks the wording of only some
        // of them.
        QCOMPARE(codes.size(), 20);
    }
};

// Runs the tests without a GUI application, since only QtCore types are used.
QTEST_GUILESS_MAIN(TestScpiCore)
#include "tst_scpi_core.moc"

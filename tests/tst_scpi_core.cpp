// SPDX-License-Identifier: GPL-3.0-or-later
// The SCPI core with no selector in it: a second instrument, a meter with one query of its
// own, gets the parser, the header path, the common commands, the error queue's SYSTem
// commands, the status model and the error list from scpi/core/ alone (this program links
// scpi_core and nothing of tuner/ or bus/).
#include "scpi/core/command_tree.h"
#include "scpi/core/device.h"
#include "scpi/core/errors.h"
#include "scpi/core/session.h"

#include <QtTest>

namespace {

// A meter: MEASure:VOLTage? answers its reading; CONFigure:RANGe sets the range, 1 to 100.
class Meter : public ScpiDevice
{
public:
    StatusModel &status() override { return status_; }
    std::string Identification() const override { return "Bench,Meter,7,1.0"; }
    void Reset() override { range = 10; }
    bool SelfTest() override { return selfTestPasses; }
    bool RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header, ClientLink &link,
                    std::optional<std::string> *response) override;

    long range = 10;
    bool selfTestPasses = true;

private:
    StatusModel status_;
};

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

const CommandRowOf<MeterCall> MeterRows[] = {
    {"MEASure:VOLTage", nullptr,
     [](MeterCall &c) {
         if (c.Count(0, 0))
             c.Respond("1.5");
     }},
    {"CONFigure:RANGe",
     [](MeterCall &c) {
         if (const auto v = c.Count(1, 1) ? c.Integer(0, 1, 100) : std::nullopt)
             c.meter.range = *v;
     },
     [](MeterCall &c) {
         if (c.Count(0, 0))
             c.Respond(std::to_string(c.meter.range));
     }},
};

bool Meter::RunCommand(const ProgramUnit &unit, const std::vector<Mnemonic> &header,
                       ClientLink &link, std::optional<std::string> *response)
{
    return RunCommandRow(std::span<const CommandRowOf<MeterCall>>(MeterRows), unit, header,
                         response, *this, link);
}

// Every error the queue holds, oldest first, as SYSTem:ERRor? would answer them.
QStringList Errors(StatusModel &status)
{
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
        QTest::newRow("a common command between, the path kept") << "CONF:RANG 30;*IDN?;RANG?"
                                                                 << "Bench,Meter,7,1.0;30\n"
                                                                 << QStringList{} << 30;
        QTest::newRow("*RST is the device's") << "CONF:RANG 50;*RST;:CONF:RANG?"
                                              << "10\n"
                                              << QStringList{} << 10;
        QTest::newRow("out of range: the core's -222")
            << "CONF:RANG 500"
            << "" << QStringList{R"(-222,"Data out of range;500")"} << 10;
        QTest::newRow("a header the meter has not: -113, the rest not run")
            << "FREQ 100;CONF:RANG 40"
            << "" << QStringList{R"(-113,"Undefined header;FREQ")"} << 10;
        QTest::newRow("the error queue's commands from the core")
            << "CONF:RANG 500;:SYST:ERR:COUN?;:SYSTem:ERRor?;ERR:NEXT?;COUN?"
            << "1;-222,\"Data out of range;500\";0,\"No error\";0\n"
            << QStringList{} << 10;
        QTest::newRow("the SCPI version from the core") << "SYST:VERS?"
                                                        << "1999.0\n"
                                                        << QStringList{} << 10;
        QTest::newRow("the path after a core command") << "SYST:ERR:COUN?;NEXT?"
                                                       << "0;0,\"No error\"\n"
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
        QTest::newRow("-222") << -222 << "Data out of range";
        QTest::newRow("-241") << -241 << "Hardware missing";
        QTest::newRow("-350") << -350 << "Queue overflow";
        QTest::newRow("not in the list") << -999 << "";
    }
    void errorList()
    {
        QFETCH(int, code);
        const std::string_view text = ScpiErrorText(code);
        QTEST(QString::fromUtf8(text.data(), qsizetype(text.size())), "text");
    }
    void errorListHasEachNumberOnce()
    {
        QSet<int> codes;
        for (const ScpiErrorEntry &e : ScpiErrorList) {
            QVERIFY2(!codes.contains(e.code), qPrintable(QString::number(e.code)));
            codes.insert(e.code);
            QVERIFY(!e.text.empty());
        }
        QCOMPARE(codes.size(), 16);
    }
};

QTEST_GUILESS_MAIN(TestScpiCore)
#include "tst_scpi_core.moc"

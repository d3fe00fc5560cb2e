// SPDX-License-Identifier: GPL-3.0-or-later
// The connection options both programs take: what each line gives, and the usage errors.
#include "backend/backend_options.h"
#include "backend/connection_kinds.h"

#include <QTest>

#include <algorithm>

namespace {

std::vector<std::string> ToStd(const QStringList &list)
{
    std::vector<std::string> v;
    for (const QString &s : list)
        v.push_back(s.toStdString());
    return v;
}

QStringList ToQt(const std::vector<std::string> &v)
{
    QStringList list;
    for (const std::string &s : v)
        list << QString::fromStdString(s);
    return list;
}

QString KindWord(BackendRequest::Kind kind)
{
    switch (kind) {
    case BackendRequest::Kind::ParallelPort:
        return "port";
    case BackendRequest::Kind::I2c:
        return "i2c";
    case BackendRequest::Kind::Simulated:
        return "simulate";
    }
    return {};
}

// The faults as parsed, one short word each, in a fixed order: what the table below compares.
QString Parsed(const SelectorFaults &f)
{
    QStringList words;
    for (const SelectorFaults::KHzRange &r : f.unlock)
        words << QString("unlock %1-%2").arg(r.lowKHz).arg(r.highKHz);
    if (f.settlingFactor != 1.0)
        words << QString("slow %1").arg(f.settlingFactor);
    if (f.adc)
        words << QString("adc %1").arg(*f.adc);
    if (f.absent)
        words << "absent";
    if (f.writeAddress)
        words << "address 0x" + QString::number(*f.writeAddress, 16).toUpper();
    if (f.muteAfter)
        words << QString("mute %1").arg(*f.muteAfter);
    if (f.loseAfter)
        words << QString("lose %1").arg(*f.loseAfter);
    if (f.backAfterMs)
        words << QString("back %1").arg(*f.backAfterMs);
    return words.join("; ");
}

} // namespace

class TstBackendOptions : public QObject
{
    Q_OBJECT

private slots:
    void goodLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("force");
        QTest::addColumn<QString>("trace");
        QTest::addColumn<QStringList>("rest");

        QTest::newRow("nothing: the port at 0x378") << QStringList{"status"} << false << "port"
                                                    << "" << false << "" << QStringList{"status"};
        QTest::newRow("--simulate among the rest")
            << QStringList{"tune", "--simulate", "100000", "--if", "36125"} << true << "simulate"
            << "" << false << "" << QStringList{"tune", "100000", "--if", "36125"};
        QTest::newRow("--port with its value")
            << QStringList{"--port", "/dev/parport1", "status"} << true << "port"
            << "/dev/parport1" << false << "" << QStringList{"status"};
        QTest::newRow("--i2c=7 -f --trace x.vcd")
            << QStringList{"--i2c=7", "-f", "--trace", "x.vcd", "detect"} << true << "i2c"
            << "7" << true << "x.vcd" << QStringList{"detect"};
        QTest::newRow("--force spelled out, after --i2c's value")
            << QStringList{"--i2c", "i2c-tiny-usb", "--force"} << true << "i2c"
            << "i2c-tiny-usb" << true << "" << QStringList{};
        QTest::newRow("a value that looks like an option is a value")
            << QStringList{"--trace", "--simulate"} << false << "port"
            << "" << false << "--simulate" << QStringList{};
        QTest::newRow("after --, nothing is taken")
            << QStringList{"write", "--", "--simulate"} << false << "port"
            << "" << false << "" << QStringList{"write", "--", "--simulate"};
        QTest::newRow("other options and short ones are left alone")
            << QStringList{"-h", "-V", "--format=csv", "-q"} << false << "port"
            << "" << false << "" << QStringList{"-h", "-V", "--format=csv", "-q"};
    }

    void goodLines()
    {
        QFETCH(QStringList, args);
        const BackendOptionsParse p = TakeBackendOptions(ToStd(args));
        QCOMPARE(QString::fromStdString(p.error), QString());
        QTEST(p.options.connectionGiven, "given");
        QTEST(KindWord(p.options.request.kind), "kind");
        QTEST(QString::fromStdString(p.options.request.device), "device");
        QTEST(p.options.request.force, "force");
        QTEST(QString::fromStdString(p.options.request.tracePath), "trace");
        QTEST(ToQt(p.rest), "rest");
    }

    // One rule for several connections and one for --force, the same in both programs.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");

        const QString several = "ключи --port, --i2c и --simulate исключают друг друга";
        QTest::newRow("--simulate and --port")
            << QStringList{"--simulate", "--port", "/dev/parport0"} << several;
        QTest::newRow("--i2c and --simulate") << QStringList{"--i2c", "7", "--simulate"} << several;
        QTest::newRow("--i2c twice")
            << QStringList{"--i2c", "7", "--i2c=8"} << "ключ --i2c указан дважды";
        QTest::newRow("--trace twice")
            << QStringList{"--trace", "a", "--trace", "b"} << "ключ --trace указан дважды";
        QTest::newRow("--force alone")
            << QStringList{"-f", "status"} << "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--force with --port") << QStringList{"--port", "/dev/parport0", "--force"}
                                             << "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--simulate=yes")
            << QStringList{"--simulate=yes"} << "ключ --simulate не принимает значения";
        QTest::newRow("--force=1")
            << QStringList{"--i2c", "1", "--force=1"} << "ключ --force не принимает значения";
        QTest::newRow("--port at the end")
            << QStringList{"status", "--port"} << "после ключа --port нужно значение";
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QTEST(QString::fromStdString(TakeBackendOptions(ToStd(args)).error), "error");
    }

    // Both programs' help and the completion are made from these rows.
    void rowsNameEveryOption()
    {
        QStringList names;
        for (const BackendOptionRow &r : BackendOptionRows())
            names << QString::fromUtf8(r.name.data(), qsizetype(r.name.size()));
        QCOMPARE(names, (QStringList{"port", "i2c", "simulate", "force", "sim-fault", "trace"}));
    }

    // A kind's own options are in its row (backend/connection_kinds.cpp): the parser and the
    // help take them from there, and they go with that kind only, refused without it in the
    // row's words. A new kind with options of its own is a row and nothing more.
    void kindOptionsGoWithTheirKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("without");
        QTest::newRow("--force") << "i2c" << QStringList{"--force"}
                                 << "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--sim-fault")
            << "simulate" << QStringList{"--sim-fault", "adc=5"}
            << "ключ --sim-fault относится только к модели селектора (--simulate)";
    }
    void kindOptionsGoWithTheirKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, given);
        QFETCH(QString, without);
        const QString name = given.first().mid(2);
        const ConnectionKind *row = KindRowByWord(kind.toStdString());
        QVERIFY(row);
        QVERIFY(std::any_of(row->options.begin(), row->options.end(), [&](const KindOption &o) {
            return QString::fromUtf8(o.name.data(), qsizetype(o.name.size())) == name;
        }));
        for (const ConnectionKind &other : ConnectionKinds()) {
            QStringList line = given;
            if (other.valueName.empty())
                line.prepend("--" +
                             QString::fromUtf8(other.word.data(), qsizetype(other.word.size())));
            else
                line << "--" + QString::fromUtf8(other.word.data(), qsizetype(other.word.size()))
                     << "1";
            const BackendOptionsParse p = TakeBackendOptions(ToStd(line));
            if (&other == row) {
                QVERIFY2(p.error.empty(), p.error.c_str());
                continue;
            }
            QCOMPARE(QString::fromStdString(p.error), without);
            QCOMPARE(p.problem, BackendOptionsParse::Problem::WithoutItsKind);
            QCOMPARE(QString::fromStdString(p.option), given.first());
        }
        const BackendOptionsParse alone = TakeBackendOptions(ToStd(given));
        QCOMPARE(QString::fromStdString(alone.error), without);
    }

    // --sim-fault: fault descriptions, comma-separated or the option again, with --simulate.
    void simulatedFaults_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<QString>("text"); // as the connection's description names them
        QTest::addColumn<QStringList>("rest");

        const QStringList sim{"--simulate"};
        QTest::newRow("none") << sim << ""
                              << "" << QStringList{};
        QTest::newRow("one range")
            << sim + QStringList{"--sim-fault", "unlock=400000-450000", "tune", "400000"}
            << "unlock 400000-450000"
            << "unlock=400000-450000" << QStringList{"tune", "400000"};
        QTest::newRow("two ranges, a point range, with '='")
            << QStringList{"--sim-fault=unlock=1-2,unlock=7-7", "--simulate"}
            << "unlock 1-2; unlock 7-7"
            << "unlock=1-2, unlock=7-7" << QStringList{};
        QTest::newRow("every fault, over three options")
            << sim +
                   QStringList{
                       "--sim-fault", "slow=5,adc=5",
                       "--sim-fault", "absent",
                       "--sim-fault", "address=0x63,mute-after=3,lose-after=2,back-after=100"}
            << "slow 5; adc 5; absent; address 0xC6; mute 3; lose 2; back 100"
            << "slow=5, adc=5, absent, address=0x63, mute-after=3, lose-after=2, back-after=100"
            << QStringList{};
        QTest::newRow("slow=2.5, adc=0, address 0xC0 as a byte")
            << sim + QStringList{"--sim-fault", "slow=2.5,adc=0,address=0xC0"}
            << "slow 2.5; adc 0; address 0xC0"
            << "slow=2.5, adc=0, address=0xC0" << QStringList{};
        QTest::newRow("spaces around the commas")
            << sim + QStringList{"--sim-fault", "adc=7 , lose-after=0"} << "adc 7; lose 0"
            << "adc=7, lose-after=0" << QStringList{};
        QTest::newRow("after --, nothing is taken")
            << sim + QStringList{"--", "--sim-fault", "absent"} << ""
            << "" << QStringList{"--", "--sim-fault", "absent"};
    }
    void simulatedFaults()
    {
        QFETCH(QStringList, args);
        const BackendOptionsParse p = TakeBackendOptions(ToStd(args));
        QCOMPARE(QString::fromStdString(p.error), QString());
        QCOMPARE(KindWord(p.options.request.kind), QString("simulate"));
        QTEST(Parsed(p.options.request.simulatedFaults), "parsed");
        QTEST(QString::fromStdString(SelectorFaultsText(p.options.request.simulatedFaults)),
              "text");
        QTEST(ToQt(p.rest), "rest");
    }

    // A bad fault description is a usage error that quotes it and says what is allowed.
    void simulatedFaultErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("error");

        const QStringList sim{"--simulate", "--sim-fault"};
        const QString key = "ключ --sim-fault «";
        QTest::newRow("without --simulate")
            << QStringList{"--sim-fault", "absent", "status"}
            << "ключ --sim-fault относится только к модели селектора (--simulate)";
        QTest::newRow("with --port")
            << QStringList{"--port", "/dev/parport0", "--sim-fault", "absent"}
            << "ключ --sim-fault относится только к модели селектора (--simulate)";
        QTest::newRow("no value") << QStringList{"--simulate", "--sim-fault"}
                                  << "после ключа --sim-fault нужно значение";
        QTest::newRow("unknown fault")
            << sim + QStringList{"noise=3"}
            << key + "noise=3»: такой неисправности нет; допустимы unlock=ОТ-ДО, slow=K, adc=N, "
                     "absent, address=AB, mute-after=N, lose-after=N, back-after=MS, stall=MS@N, "
                     "repower=MS";
        QTest::newRow("empty, between two commas")
            << sim + QStringList{"adc=1,,absent"}
            << key + "»: такой неисправности нет; допустимы unlock=ОТ-ДО, slow=K, adc=N, "
                     "absent, address=AB, mute-after=N, lose-after=N, back-after=MS, stall=MS@N, "
                     "repower=MS";
        const QString range =
            "»: нужен диапазон частот гетеродина ОТ-ДО в кГц, целые от 0 до 9999999, ОТ не "
            "больше ДО";
        QTest::newRow("unlock, one frequency")
            << sim + QStringList{"unlock=400000"} << key + "unlock=400000" + range;
        QTest::newRow("unlock, upside down")
            << sim + QStringList{"unlock=450000-400000"} << key + "unlock=450000-400000" + range;
        QTest::newRow("unlock in MHz")
            << sim + QStringList{"unlock=400.5-450"} << key + "unlock=400.5-450" + range;
        QTest::newRow("unlock, eight digits")
            << sim + QStringList{"unlock=0-10000000"} << key + "unlock=0-10000000" + range;
        QTest::newRow("unlock without a value")
            << sim + QStringList{"unlock"} << key + "unlock»: нужно значение: unlock=ОТ-ДО";
        const QString factor = "»: множитель времени установки должен быть числом от 1 до 1000";
        QTest::newRow("slow=0.5, faster")
            << sim + QStringList{"slow=0.5"} << key + "slow=0.5" + factor;
        QTest::newRow("slow=1001") << sim + QStringList{"slow=1001"} << key + "slow=1001" + factor;
        QTest::newRow("slow=x") << sim + QStringList{"slow=x"} << key + "slow=x" + factor;
        QTest::newRow("adc=8") << sim + QStringList{"adc=8"}
                               << key + "adc=8»: значение АЦП должно быть целым от 0 до 7";
        QTest::newRow("adc=-1") << sim + QStringList{"adc=-1"}
                                << key + "adc=-1»: значение АЦП должно быть целым от 0 до 7";
        QTest::newRow("adc twice, in two options")
            << sim + QStringList{"adc=5", "--sim-fault", "adc=6"}
            << key + "adc=6»: неисправность adc уже указана";
        QTest::newRow("absent=1") << sim + QStringList{"absent=1"}
                                  << key + "absent=1»: absent пишется без значения";
        const QString address = "»: адрес должен быть 0x60–0x63 или 0xC0, 0xC2, 0xC4, 0xC6";
        QTest::newRow("address=0xC3, a read address")
            << sim + QStringList{"address=0xC3"} << key + "address=0xC3" + address;
        QTest::newRow("address=0x64")
            << sim + QStringList{"address=0x64"} << key + "address=0x64" + address;
        const QString count = "»: нужно целое число транзакций от 0 до 1000000000";
        QTest::newRow("mute-after=-1")
            << sim + QStringList{"mute-after=-1"} << key + "mute-after=-1" + count;
        QTest::newRow("lose-after=2.5")
            << sim + QStringList{"lose-after=2.5"} << key + "lose-after=2.5" + count;
        QTest::newRow("back-after=soon")
            << sim + QStringList{"lose-after=1,back-after=soon"}
            << key + "back-after=soon»: нужно целое число миллисекунд от 0 до 1000000000";
        const QString stall = "»: нужна задержка в MS миллисекунд на каждой N-й транзакции: MS — "
                              "целое от 1 до 60000, N — от 1 до 1000000000 (без @N — на каждой)";
        QTest::newRow("stall=0") << sim + QStringList{"stall=0"} << key + "stall=0" + stall;
        QTest::newRow("stall=10@0")
            << sim + QStringList{"stall=10@0"} << key + "stall=10@0" + stall;
        QTest::newRow("stall=10@") << sim + QStringList{"stall=10@"} << key + "stall=10@" + stall;
        QTest::newRow("repower=0")
            << sim + QStringList{"repower=0"}
            << key + "repower=0»: нужно целое число миллисекунд от 1 до 1000000000";
        QTest::newRow("back-after alone")
            << sim + QStringList{"back-after=100"}
            << "ключ --sim-fault: back-after задается только вместе с lose-after";
    }
    void simulatedFaultErrors()
    {
        QFETCH(QStringList, args);
        QTEST(QString::fromStdString(TakeBackendOptions(ToStd(args)).error), "error");
    }
};

QTEST_GUILESS_MAIN(TstBackendOptions)
#include "tst_backend_options.moc"

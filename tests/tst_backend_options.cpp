// SPDX-License-Identifier: GPL-3.0-or-later
// The connection options both programs take: what each line gives, and the usage errors.
#include "backend/backend_options.h"

#include <QTest>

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

        QTest::newRow("nothing: the port at 0x378")
            << QStringList{"status"} << false << "port" << "" << false << "" << QStringList{"status"};
        QTest::newRow("--simulate among the rest")
            << QStringList{"tune", "--simulate", "100000", "--if", "36125"} << true << "simulate"
            << "" << false << "" << QStringList{"tune", "100000", "--if", "36125"};
        QTest::newRow("--port with its value")
            << QStringList{"--port", "/dev/parport1", "status"} << true << "port"
            << "/dev/parport1" << false << "" << QStringList{"status"};
        QTest::newRow("--i2c=7 -f --trace x.vcd")
            << QStringList{"--i2c=7", "-f", "--trace", "x.vcd", "detect"} << true << "i2c" << "7"
            << true << "x.vcd" << QStringList{"detect"};
        QTest::newRow("--force spelled out, after --i2c's value")
            << QStringList{"--i2c", "i2c-tiny-usb", "--force"} << true << "i2c" << "i2c-tiny-usb"
            << true << "" << QStringList{};
        QTest::newRow("a value that looks like an option is a value")
            << QStringList{"--trace", "--simulate"} << false << "port" << "" << false
            << "--simulate" << QStringList{};
        QTest::newRow("after --, nothing is taken")
            << QStringList{"write", "--", "--simulate"} << false << "port" << "" << false << ""
            << QStringList{"write", "--", "--simulate"};
        QTest::newRow("other options and short ones are left alone")
            << QStringList{"-h", "-V", "--format=csv", "-q"} << false << "port" << "" << false
            << "" << QStringList{"-h", "-V", "--format=csv", "-q"};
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
        QTest::newRow("--i2c twice") << QStringList{"--i2c", "7", "--i2c=8"}
                                     << "ключ --i2c указан дважды";
        QTest::newRow("--trace twice") << QStringList{"--trace", "a", "--trace", "b"}
                                       << "ключ --trace указан дважды";
        QTest::newRow("--force alone") << QStringList{"-f", "status"}
                                       << "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--force with --port")
            << QStringList{"--port", "/dev/parport0", "--force"}
            << "ключ --force относится только к шине I2C (--i2c)";
        QTest::newRow("--simulate=yes") << QStringList{"--simulate=yes"}
                                        << "ключ --simulate не принимает значения";
        QTest::newRow("--force=1") << QStringList{"--i2c", "1", "--force=1"}
                                   << "ключ --force не принимает значения";
        QTest::newRow("--port at the end") << QStringList{"status", "--port"}
                                           << "после ключа --port нужно значение";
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
        QCOMPARE(names, (QStringList{"port", "i2c", "simulate", "force", "trace"}));
    }
};

QTEST_GUILESS_MAIN(TstBackendOptions)
#include "tst_backend_options.moc"

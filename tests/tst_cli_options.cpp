// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/i18n.h"
#include "cli/options/cli_options.h"
#include "cli/options/command_table.h"
#include "cli/options/option_table.h"
#include "tuner/chip_address.h"

#include <QtTest>

#include <clocale>
#include <cstdlib>

#include <string>
#include <vector>

// tuner-cli's command line as the parser reads it, without running anything. A good line is
// checked against every field the parser fills, so an option that spills into another field
// shows; a bad one by the words of its message that tell the user what to type instead.
namespace {

std::vector<std::string> Args(const QStringList &list)
{
    std::vector<std::string> out;
    for (const QString &s : list)
        out.push_back(s.toStdString());
    return out;
}

QString Kind(BackendRequest::Kind k)
{
    switch (k) {
    case BackendRequest::Kind::ParallelPort:
        return "parport";
    case BackendRequest::Kind::Simulated:
        return "simulate";
    case BackendRequest::Kind::I2c:
        return "i2c";
    }
    return "?";
}

QString Format(const std::optional<OutputFormat> &f)
{
    if (!f)
        return "unset";
    switch (*f) {
    case OutputFormat::Table:
        return "table";
    case OutputFormat::Csv:
        return "csv";
    case OutputFormat::JsonLines:
        return "jsonl";
    }
    return "?";
}

// "T0,T2" / "P0,P4": the flags set, in the form the command line takes them.
QString Flags(const char *prefix, std::initializer_list<bool> flags)
{
    QStringList set;
    int i = 0;
    for (const bool f : flags) {
        if (f)
            set << QString("%1%2").arg(prefix).arg(i);
        ++i;
    }
    return set.join(',');
}

// Every field of the options, by name.
QVariantMap Fields(const CliOptions &o)
{
    QStringList args;
    for (const std::string &a : o.args)
        args << QString::fromStdString(a);
    return {
        {"command", QString::fromStdString(o.command)},
        {"args", args},
        {"kind", Kind(o.backend.kind)},
        {"device", QString::fromStdString(o.backend.device)},
        {"force", o.backend.force},
        {"trace", QString::fromStdString(o.backend.tracePath)},
        {"ab", int{o.ab}},
        {"addressGiven", o.addressGiven},
        {"format", Format(o.format)},
        {"watch", o.watch},
        {"verbose", o.verbose},
        {"quiet", o.quiet},
        {"divider", o.divider ? qlonglong{*o.divider} : qlonglong{-1}},
        {"rs", o.fields.rsIndex},
        {"cp", o.fields.cpIndex},
        {"test", Flags("T", {o.fields.t0, o.fields.t1, o.fields.t2})},
        {"booster", o.fields.booster},
        {"ports", Flags("P", {o.fields.ports[0], o.fields.ports[1], o.fields.ports[2],
                              o.fields.ports[3], o.fields.ports[4]})},
        {"fieldGiven", o.fieldGiven},
        {"if", o.ifKHz},
        {"lowMax", o.lowMaxKHz},
        {"midMax", o.midMaxKHz},
        {"band", o.band.value_or(-1)},
        {"settle", qlonglong{o.settle.count()}},
        {"poll", qlonglong{o.poll.count()}},
        {"timeout", qlonglong{o.timeout.count()}},
        {"reconnectWait", qlonglong{o.reconnectWait.count()}},
        {"plot", QString::fromStdString(o.plot)},
        {"help", o.help},
        {"version", o.version},
    };
}

// What a line with no options gives, written out rather than taken from CliOptions{}, so a
// changed default shows here too.
QVariantMap Defaults()
{
    return {
        {"command", ""},
        {"args", QStringList{}},
        {"kind", "parport"},
        {"device", ""},
        {"force", false},
        {"trace", ""},
        {"ab", 0xC2},
        {"addressGiven", false},
        {"format", "unset"},
        {"watch", false},
        {"verbose", false},
        {"quiet", false},
        {"divider", -1},
        {"rs", 1},
        {"cp", 0},
        {"test", ""},
        {"booster", false},
        {"ports", ""},
        {"fieldGiven", false},
        {"if", 38000},
        {"lowMax", 184000},
        {"midMax", 478000},
        {"band", -1},
        {"settle", 0},
        {"poll", 0},
        {"timeout", 200},
        {"reconnectWait", 5},
        {"plot", ""},
        {"help", false},
        {"version", false},
    };
}

} // namespace

class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    void goodLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QVariantMap>("expected"); // the fields that differ from the defaults

        const QStringList sim{"--simulate"};
        QTest::newRow("list") << QStringList{"list"} << QVariantMap{{"command", "list"}};
        QTest::newRow("list --format csv") << QStringList{"list", "--format", "csv"}
                                           << QVariantMap{{"command", "list"}, {"format", "csv"}};
        QTest::newRow("detect on the default port")
            << QStringList{"detect"} << QVariantMap{{"command", "detect"}};
        QTest::newRow("detect --simulate")
            << sim + QStringList{"detect"}
            << QVariantMap{{"command", "detect"}, {"kind", "simulate"}};
        QTest::newRow("status --port, option after the command")
            << QStringList{"status", "--port", "/dev/parport1"}
            << QVariantMap{{"command", "status"}, {"device", "/dev/parport1"}};
        QTest::newRow("status --i2c 7 --force --watch")
            << QStringList{"--i2c", "7", "--force", "status", "--watch"}
            << QVariantMap{{"command", "status"},
                           {"kind", "i2c"},
                           {"device", "7"},
                           {"force", true},
                           {"watch", true}};
        QTest::newRow("-v --i2c 0x7 status, the bus as i2cget takes it")
            << QStringList{"-v", "--i2c", "0x7", "status"}
            << QVariantMap{
                   {"command", "status"}, {"kind", "i2c"}, {"device", "0x7"}, {"verbose", true}};
        QTest::newRow("sweep -q --verbose")
            << sim + QStringList{"sweep", "1", "2", "50", "-q", "--verbose"}
            << QVariantMap{{"command", "sweep"},
                           {"args", QStringList{"1", "2", "50"}},
                           {"kind", "simulate"},
                           {"quiet", true},
                           {"verbose", true}};
        QTest::newRow("status --i2c=NAME -f")
            << QStringList{"--i2c=CP2112 SMBus Bridge on hidraw0", "-f", "status"}
            << QVariantMap{{"command", "status"},
                           {"kind", "i2c"},
                           {"device", "CP2112 SMBus Bridge on hidraw0"},
                           {"force", true}};
        QTest::newRow("status --address 0x60 --trace")
            << sim + QStringList{"status", "--address", "0x60", "--trace", "bus.vcd"}
            << QVariantMap{{"command", "status"},
                           {"kind", "simulate"},
                           {"ab", 0xC0},
                           {"addressGiven", true},
                           {"trace", "bus.vcd"}};
        QTest::newRow("write five bytes")
            << sim + QStringList{"write", "0xC2", "$0A", "200", "0x80", "1"}
            << QVariantMap{{"command", "write"},
                           {"kind", "simulate"},
                           {"args", QStringList{"0xC2", "$0A", "200", "0x80", "1"}}};
        QTest::newRow("write the fields")
            << sim + QStringList{"write",   "--divider", "2000",      "--step", "62.5",
                                 "--cp",    "100",       "--test",    "T0,t2",  "--booster",
                                 "--ports", "P0,P4",     "--address", "0xC6"}
            << QVariantMap{{"command", "write"},
                           {"kind", "simulate"},
                           {"divider", 2000},
                           {"rs", 0},
                           {"cp", 1},
                           {"test", "T0,T2"},
                           {"booster", true},
                           {"ports", "P0,P4"},
                           {"fieldGiven", true},
                           {"ab", 0xC6},
                           {"addressGiven", true}};
        QTest::newRow("write --divider $7FFF --step 31.25 --ports none")
            << sim + QStringList{"write", "--divider=$7FFF", "--step=31.25", "--ports=none"}
            << QVariantMap{{"command", "write"},
                           {"kind", "simulate"},
                           {"divider", 32767},
                           {"rs", 2},
                           {"fieldGiven", true}};
        QTest::newRow("tune with the receiver settings")
            << sim + QStringList{"tune",      "100000", "--if",      "36150", "--low-max", "170000",
                                 "--mid-max", "450000", "--band",    "high",  "--settle",  "0",
                                 "--poll",    "1",      "--timeout", "60000", "--format",  "jsonl"}
            << QVariantMap{
                   {"command", "tune"}, {"kind", "simulate"}, {"args", QStringList{"100000"}},
                   {"if", 36150},       {"lowMax", 170000},   {"midMax", 450000},
                   {"band", 2},         {"settle", 0},        {"poll", 1},
                   {"timeout", 60000},  {"format", "jsonl"}};
        QTest::newRow("tune --band MID --cp 100 --test none")
            << sim + QStringList{"tune", "50000", "--band", "MID", "--cp", "100", "--test", "none"}
            << QVariantMap{{"command", "tune"},
                           {"kind", "simulate"},
                           {"args", QStringList{"50000"}},
                           {"band", 1},
                           {"cp", 1}};
        QTest::newRow("tune, a negative-looking frequency after --")
            << sim + QStringList{"tune", "--", "-5"}
            << QVariantMap{{"command", "tune"}, {"kind", "simulate"}, {"args", QStringList{"-5"}}};
        QTest::newRow("sweep --plot --band LOW --format table")
            << sim + QStringList{"sweep", "30000",  "990000", "1000",     "--plot",
                                 "s.png", "--band", "LOW",    "--format", "table"}
            << QVariantMap{{"command", "sweep"},
                           {"kind", "simulate"},
                           {"args", QStringList{"30000", "990000", "1000"}},
                           {"plot", "s.png"},
                           {"band", 0},
                           {"format", "table"}};
        QTest::newRow("--format json is JSON Lines")
            << sim + QStringList{"status", "--format", "json"}
            << QVariantMap{{"command", "status"}, {"kind", "simulate"}, {"format", "jsonl"}};
        // --help and --version win over everything else on the line, even a missing command.
        QTest::newRow("--help alone") << QStringList{"--help"} << QVariantMap{{"help", true}};
        QTest::newRow("-h with a bad command")
            << QStringList{"frobnicate", "-h"} << QVariantMap{{"help", true}};
        QTest::newRow("-V") << QStringList{"-V"} << QVariantMap{{"version", true}};
    }
    void goodLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QVariantMap, expected);
        const ParsedCommandLine p = ParseCliCommandLine(Args(args));
        QVERIFY2(p.error.empty(), p.error.c_str());
        QVariantMap want = Defaults();
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QVERIFY2(want.contains(it.key()), qPrintable(it.key()));
            want[it.key()] = it.value();
        }
        const QVariantMap got = Fields(p.options);
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            // QVariant compares an int with a qlonglong, and a QString with a char literal.
            QVERIFY2(got.value(it.key()) == it.value(),
                     qPrintable(QString("%1: got %2, expected %3")
                                    .arg(it.key(), got.value(it.key()).toString(),
                                         it.value().toString())));
        }
    }

    void badLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("says"); // parts of the message, each must be there

        const QStringList sim{"--simulate"};
        const QStringList validAddresses{"0x60, 0x61, 0x62, 0x63", "0xC0, 0xC2, 0xC4, 0xC6"};

        // Commands and unknown words.
        QTest::newRow("no command") << sim << QStringList{"no command given", "sweep"};
        QTest::newRow("unknown command")
            << QStringList{"scan"} << QStringList{"\"scan\"", "list, detect, status, write, tune"};
        QTest::newRow("unknown long option")
            << QStringList{"status", "--loud"} << QStringList{"unknown option \"--loud\""};
        QTest::newRow("unknown short option")
            << QStringList{"status", "-x"} << QStringList{"unknown option \"-x\""};
        QTest::newRow("a negative number is taken for an option")
            << sim + QStringList{"tune", "-5"} << QStringList{"unknown option \"-5\""};

        // Addresses: neither 7-bit 0x60..0x63 nor a write address byte.
        QTest::newRow("address 0x64") << sim + QStringList{"status", "--address", "0x64"}
                                      << QStringList{"\"0x64\"", "--address"} + validAddresses;
        QTest::newRow("address 0xC1, a read address")
            << sim + QStringList{"status", "--address", "0xC1"}
            << QStringList{"\"0xC1\""} + validAddresses;
        QTest::newRow("address 0xC8") << sim + QStringList{"tune", "1", "--address", "0xC8"}
                                      << QStringList{"\"0xC8\""} + validAddresses;
        QTest::newRow("address abc") << sim + QStringList{"status", "--address=abc"}
                                     << QStringList{"\"abc\""} + validAddresses;

        // Values.
        QTest::newRow("format xml") << sim + QStringList{"status", "--format", "xml"}
                                    << QStringList{"\"xml\"", "table, csv or jsonl"};
        QTest::newRow("format empty")
            << sim + QStringList{"status", "--format="} << QStringList{"\"\"", "--format"};
        QTest::newRow("step 25") << sim + QStringList{"write", "--divider", "1", "--step", "25"}
                                 << QStringList{"\"25\"", "62.5, 50 or 31.25"};
        QTest::newRow("cp 50") << sim + QStringList{"tune", "1", "--cp", "50"}
                               << QStringList{"\"50\"", "20 or 100"};
        QTest::newRow("test T3") << sim + QStringList{"tune", "1", "--test", "T3"}
                                 << QStringList{"\"T3\"", "T0, T1, T2"};
        QTest::newRow("ports P5") << sim + QStringList{"write", "--divider", "1", "--ports", "P5"}
                                  << QStringList{"\"P5\"", "P0 ... P4"};
        QTest::newRow("ports with an empty item")
            << sim + QStringList{"write", "--divider", "1", "--ports", "P0,"}
            << QStringList{"\"P0,\""};
        QTest::newRow("divider not a number") << sim + QStringList{"write", "--divider", "2k"}
                                              << QStringList{"\"2k\"", "a whole number"};
        QTest::newRow("if 100000, six digits")
            << sim + QStringList{"tune", "1", "--if", "100000"} << QStringList{"from 0 to 99999"};
        QTest::newRow("mid-max -1") << sim + QStringList{"tune", "1", "--mid-max", "-1"}
                                    << QStringList{"\"-1\"", "from 0 to 999999"};
        QTest::newRow("band UHF") << sim + QStringList{"sweep", "1", "2", "50", "--band", "UHF"}
                                  << QStringList{"LOW, MID or HIGH"};
        QTest::newRow("poll -1") << sim + QStringList{"tune", "1", "--poll", "-1"}
                                 << QStringList{"from 0 to 60000"};
        QTest::newRow("reconnect-wait 3601")
            << sim + QStringList{"sweep", "1", "2", "50", "--reconnect-wait", "3601"}
            << QStringList{"\"3601\"", "from 0 to 3600"};
        QTest::newRow("idle-timeout -1") << sim + QStringList{"serve", "--idle-timeout", "-1"}
                                         << QStringList{"\"-1\"", "from 0 to 86400"};
        QTest::newRow("timeout 60001") << sim + QStringList{"tune", "1", "--timeout", "60001"}
                                       << QStringList{"from 0 to 60000"};

        // Options that belong to other commands.
        QTest::newRow("detect --address")
            << sim + QStringList{"detect", "--address", "0x61"}
            << QStringList{"option --address does not apply to the command detect"};
        QTest::newRow("list --simulate")
            << sim + QStringList{"list"}
            << QStringList{"option --simulate does not apply to the command list"};
        QTest::newRow("status --divider")
            << sim + QStringList{"status", "--divider", "2000"}
            << QStringList{"option --divider does not apply to the command status"};
        QTest::newRow("write --watch")
            << sim + QStringList{"write", "--divider", "1", "--watch"}
            << QStringList{"option --watch does not apply to the command write"};
        QTest::newRow("write --band")
            << sim + QStringList{"write", "--divider", "1", "--band", "LOW"}
            << QStringList{"option --band does not apply to the command write"};
        QTest::newRow("tune --plot")
            << sim + QStringList{"tune", "1", "--plot", "a.png"}
            << QStringList{"option --plot does not apply to the command tune"};
        QTest::newRow("tune --step")
            << sim + QStringList{"tune", "1", "--step", "50"}
            << QStringList{"option --step does not apply to the command tune"};
        QTest::newRow("sweep --ports")
            << sim + QStringList{"sweep", "1", "2", "50", "--ports", "P0"}
            << QStringList{"option --ports does not apply to the command sweep"};

        // Missing values, and values where none is taken.
        QTest::newRow("--port at the end")
            << QStringList{"status", "--port"} << QStringList{"option --port needs a value"};
        QTest::newRow("--address at the end") << sim + QStringList{"status", "--address"}
                                              << QStringList{"option --address needs a value"};
        QTest::newRow("--simulate=yes") << QStringList{"--simulate=yes", "status"}
                                        << QStringList{"option --simulate takes no value"};

        // Backends.
        QTest::newRow("--simulate and --port")
            << QStringList{"--simulate", "--port", "/dev/parport0", "status"}
            << QStringList{"options --port, --i2c, --simulate exclude each other"};
        QTest::newRow("--i2c and --simulate")
            << QStringList{"--i2c", "7", "--simulate", "status"}
            << QStringList{"options --port, --i2c, --simulate exclude each other"};
        QTest::newRow("--trace twice")
            << QStringList{"--trace", "a.vcd", "--simulate", "status", "--trace=b.vcd"}
            << QStringList{"option --trace is given twice"};
        QTest::newRow("list --trace")
            << QStringList{"list", "--trace", "bus.vcd"}
            << QStringList{"option --trace does not apply to the command list"};
        QTest::newRow("list -f, named by its long form")
            << QStringList{"-f", "--i2c", "7", "list"}
            << QStringList{"option --force does not apply to the command list"};
        QTest::newRow("--force without --i2c")
            << QStringList{"--force", "status"}
            << QStringList{"option --force applies to an I2C bus only"};
        QTest::newRow("-f with --simulate")
            << QStringList{"-f", "--simulate", "status"}
            << QStringList{"option --force applies to an I2C bus only"};

        // write: five bytes or the fields, not both, not neither.
        const QStringList bytes{"write", "0xC2", "0x0A", "0xC8", "0x80", "0x01"};
        // The message names the options given, --address among them: the first byte is the
        // address.
        const auto both = [](const QString &options) {
            return QStringList{"the five bytes are the whole frame", options + " cannot be given"};
        };
        QTest::newRow("write five bytes and --divider")
            << sim + bytes + QStringList{"--divider", "2000"} << both("; --divider");
        QTest::newRow("write five bytes and --ports")
            << sim + bytes + QStringList{"--ports", "P0"} << both("; --ports");
        QTest::newRow("write five bytes and --booster")
            << sim + bytes + QStringList{"--booster"} << both("; --booster");
        QTest::newRow("write five bytes and --address")
            << sim + bytes + QStringList{"--address", "0x61"} << both("; --address");
        QTest::newRow("--address before write and its five bytes")
            << sim + QStringList{"--address", "0x60"} + bytes << both("; --address");
        QTest::newRow("write five bytes, --address and --cp")
            << sim + QStringList{"--address", "0x60"} + bytes + QStringList{"--cp", "100"}
            << both("; --address, --cp");
        // Options given with their default values are still given: the message names them.
        QTest::newRow("write five bytes and --cp 20")
            << sim + bytes + QStringList{"--cp", "20"} << both("; --cp");
        QTest::newRow("write five bytes and --test none")
            << sim + bytes + QStringList{"--test", "none"} << both("; --test");
        QTest::newRow("write, fields without a divider")
            << sim + QStringList{"write", "--ports", "P0"} << QStringList{"--divider N"};
        QTest::newRow("write, nothing")
            << sim + QStringList{"write"} << QStringList{"AB DB1 DB2 CB BSB", "--divider N"};

        // Positional counts.
        QTest::newRow("list with an argument")
            << QStringList{"list", "x"} << QStringList{"list: too many arguments"};
        QTest::newRow("detect with an argument")
            << sim + QStringList{"detect", "0x61"} << QStringList{"detect: too many arguments"};
        QTest::newRow("status with an argument")
            << sim + QStringList{"status", "1"} << QStringList{"status: too many arguments"};
        QTest::newRow("write four bytes")
            << sim + QStringList{"write", "0xC2", "0x0A", "0xC8", "0x80"}
            << QStringList{"write: five bytes are needed"};
        QTest::newRow("write six bytes")
            << sim + bytes + QStringList{"0x00"} << QStringList{"write: five bytes are needed"};
        QTest::newRow("tune without a frequency")
            << sim + QStringList{"tune"} << QStringList{"tune: one receiving frequency is needed"};
        QTest::newRow("tune two frequencies")
            << sim + QStringList{"tune", "100000", "200000"}
            << QStringList{"tune: one receiving frequency is needed"};
        QTest::newRow("sweep two numbers")
            << sim + QStringList{"sweep", "100000", "200000"} << QStringList{"FROM TO STEP"};
        QTest::newRow("sweep four numbers")
            << sim + QStringList{"sweep", "1", "2", "50", "4"} << QStringList{"FROM TO STEP"};
    }
    void badLines()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, says);
        const ParsedCommandLine p = ParseCliCommandLine(Args(args));
        const QString error = QString::fromStdString(p.error);
        QVERIFY2(!error.isEmpty(), "accepted");
        for (const QString &part : says)
            QVERIFY2(error.contains(part), qPrintable(error));
    }

    // Every option of the table on every command: taken by the commands its row names, refused
    // by the others in the words the user reads. A new option needs a sample value here.
    void everyOptionWhereTheTableSays_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("refusal"); // empty: taken

        const QMap<QString, QStringList> samples{
            {"port", {"--port", "/dev/parport1"}},
            {"i2c", {"--i2c", "7"}},
            {"simulate", {"--simulate"}},
            {"force", {"--force", "--i2c", "7"}},
            {"sim-fault", {"--sim-fault", "adc=5", "--simulate"}},
            {"trace", {"--trace", "bus.vcd"}},
            {"address", {"--address", "0x61"}},
            {"format", {"--format", "csv"}},
            {"watch", {"--watch"}},
            {"verbose", {"-v"}},
            {"quiet", {"--quiet"}},
            {"divider", {"--divider", "2000"}},
            {"step", {"--step", "62.5"}},
            {"cp", {"--cp", "100"}},
            {"test", {"--test", "T0"}},
            {"booster", {"--booster"}},
            {"ports", {"--ports", "P0"}},
            {"if", {"--if", "36150"}},
            {"low-max", {"--low-max", "170000"}},
            {"mid-max", {"--mid-max", "450000"}},
            {"band", {"--band", "MID"}},
            {"settle", {"--settle", "0"}},
            {"poll", {"--poll", "1"}},
            {"timeout", {"--timeout", "100"}},
            {"reconnect-wait", {"--reconnect-wait", "30"}},
            {"plot", {"--plot", "s.png"}},
            {"listen", {"--listen", "127.0.0.1:0"}},
            {"station-db", {"--station-db", "station.sqlite"}},
            {"station", {"--station", "ST07"}},
            {"purpose", {"--purpose", "golden"}},
            {"line", {"--line", "postgresql://line@db/results"}},
            {"every", {"--every", "60"}},
            {"technician", {"--technician", "Petrov"}},
            {"code", {"--code", "R12"}},
            {"note", {"--note", "C41 replaced"}},
            {"idle-timeout", {"--idle-timeout", "60"}},
            {"label", {"--label", "SN 0042"}},
            {"output", {"--output", "runs.pdf"}},
            {"day", {"--day", "2026-12-14"}},
            {"serial", {"--serial", "TS000001"}},
            {"operator", {"--operator", "Ivanova"}},
            {"report", {"--report", "reports"}},
            {"silent-after", {"--silent-after", "15"}},
            {"help", {"--help"}},
            {"version", {"--version"}},
        };
        // A good line of each command without options.
        const QMap<QString, QStringList> commandLines{
            {"list", {"list"}},
            {"detect", {"detect"}},
            {"status", {"status"}},
            {"write", {"write", "--divider", "1"}},
            {"tune", {"tune", "100000"}},
            {"sweep", {"sweep", "100000", "200000", "50"}},
            {"serve", {"serve"}},
            {"test", {"test", "plan.toml"}},
            {"plot", {"plot", "run.csv", "-o", "runs.png"}},
            {"report", {"report", "reports"}},
            {"repair", {"repair", "TS000001"}},
            {"db", {"db", "status"}},
            {"line", {"line", "serve", "--line", "postgresql://127.0.0.1/line"}},
        };
        for (const CliOptionRow &row : CliOptionTable()) {
            const QString name = QString::fromUtf8(row.name.data(), row.name.size());
            QVERIFY2(samples.contains(name), qPrintable("no sample value for --" + name));
            for (const CliCommandRow &command : CliCommands()) {
                const QString c = QString::fromUtf8(command.name.data(), command.name.size());
                QVERIFY2(commandLines.contains(c), qPrintable("no line for command " + c));
                const bool taken = (row.commands & CommandBit(command.command)) != 0;
                QTest::addRow("--%s %s", qPrintable(name), qPrintable(c))
                    << commandLines[c] + samples[name]
                    << (taken ? QString()
                              : "option --" + name + " does not apply to the command " + c);
            }
        }
    }
    void everyOptionWhereTheTableSays()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, refusal);
        const ParsedCommandLine p = ParseCliCommandLine(Args(args));
        const QString error = QString::fromStdString(p.error);
        if (refusal.isEmpty())
            QVERIFY2(error.isEmpty(), qPrintable(error));
        else
            QVERIFY2(error.contains(refusal), qPrintable(error));
    }

    // The same parser in Russian: the catalogue the build compiled (build/share/locale, found
    // beside build/tests as beside build/cli), chosen through LANGUAGE under C.UTF-8, which
    // needs no generated locale. The other tests run untranslated, in English.
    void usageErrorsInRussian_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        const QStringList sim{"--simulate"};
        const QStringList bytes{"write", "0xC2", "0x0A", "0xC8", "0x80", "0x01"};
        QTest::newRow("no command") << sim
                                    << "не указана команда (list, detect, status, write, "
                                       "tune, sweep, test, serve, plot, report, repair, db, "
                                       "line)";
        QTest::newRow("unknown option")
            << QStringList{"status", "--loud"} << "неизвестный ключ «--loud»";
        QTest::newRow("option not for the command")
            << sim + QStringList{"status", "--divider", "2000"}
            << "ключ --divider не относится к команде status";
        QTest::newRow("bad value") << sim + QStringList{"status", "--format", "xml"}
                                   << "неверное значение «xml» ключа --format: допустимы table, "
                                      "csv, jsonl";
        QTest::newRow("--address with five bytes")
            << sim + QStringList{"--address", "0x60"} + bytes
            << "write: пять байтов — это весь кадр, начиная с адреса; --address с ними не "
               "указываются";
        QTest::newRow("two connections") << QStringList{"--simulate", "--i2c", "7", "status"}
                                         << "ключи --port, --i2c, --simulate исключают друг друга";
    }
    void usageErrorsInRussian()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        qputenv("LC_ALL", "C.UTF-8");
        qputenv("LANGUAGE", "ru");
        SetUpTranslation();
        const std::string error = ParseCliCommandLine(Args(args)).error;
        qputenv("LC_ALL", "C");
        qunsetenv("LANGUAGE");
        std::setlocale(LC_ALL, "C");
        QCOMPARE(QString::fromStdString(error), says);
    }

    void chipAddress_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("ab"); // the write address byte; -1: not an address

        QTest::newRow("7-bit 0x60") << "0x60" << 0xC0;
        QTest::newRow("7-bit 0x61") << "0x61" << 0xC2;
        QTest::newRow("7-bit 0x63") << "0x63" << 0xC6;
        QTest::newRow("7-bit $61, the panel's hex") << "$61" << 0xC2;
        QTest::newRow("7-bit decimal 97") << "97" << 0xC2;
        QTest::newRow("write byte 0xC0") << "0xC0" << 0xC0;
        QTest::newRow("write byte 0xC2") << "0xC2" << 0xC2;
        QTest::newRow("write byte 0xc6") << "0xc6" << 0xC6;
        QTest::newRow("write byte decimal 194") << "194" << 0xC2;
        QTest::newRow("0x5F, below") << "0x5F" << -1;
        QTest::newRow("0x64, above") << "0x64" << -1;
        QTest::newRow("0xC1, a read address") << "0xC1" << -1;
        QTest::newRow("0xC3, a read address") << "0xC3" << -1;
        QTest::newRow("0xC8, above") << "0xC8" << -1;
        QTest::newRow("0x161, 0x61 with a bit above") << "0x161" << -1;
        QTest::newRow("abc") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("trailing blank") << "0x61 " << -1;
        QTest::newRow("signed hex") << "-0x61" << -1;
    }
    void chipAddress()
    {
        QFETCH(QString, text);
        QFETCH(int, ab);
        const auto got = ParseChipAddress(text.toStdString());
        QCOMPARE(got ? int{*got} : -1, ab);
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output/run_details.h"

#include <QtTest>

#include <cstdio>

// A run's details as each output format writes them (cli/output/run_details.h).
namespace {

// What the writer puts into a file, read back.
template <typename Write> QByteArray Written(Write write)
{
    // tmpfile opens an unnamed file that is removed when closed, so nothing is left on disk after
    // the read-back.
    std::FILE *f = std::tmpfile();
    write(f);
    // After writing, the position is at the end, and C requires a positioning call between output
    // and input on the same stream; rewind does both.
    std::rewind(f);
    QByteArray bytes;
    char buf[4096];
    // fread returns 0 at end of file or on an error, which ends the loop.
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, f))
        bytes.append(buf, static_cast<qsizetype>(n));
    std::fclose(f);
    return bytes;
}

// The fields cover each Value kind, and the label holds a quote, a comma, a newline and Cyrillic,
// so each format's escaping is tested.
const RunFields Fields{
    {"program", Value::Text("tuner-cli")}, {"label", Value::Text("SN \"42\",\nдо ремонта")},
    {"connection_device", Value::Null()},  {"address", Value::Hex(0x61)},
    {"if_khz", Value::Int(38000)},         {"booster", Value::Bool(false)}};

} // namespace

class TestRunDetails : public QObject
{
    Q_OBJECT

private slots:
    // JSON Lines adds "record":"run" first. CSV writes one "# key: value" line per field, with a
    // null as nothing after the colon. The table joins pairs with "; " and leaves the null field
    // out. Both comment forms turn the label's newline into a space.
    void start_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("JSON Lines")
            << int(OutputFormat::JsonLines)
            << QByteArray(
                   "{\"record\":\"run\",\"program\":\"tuner-cli\",\"label\":\"SN \\\"42\\\",\\nдо "
                   "ремонта\",\"connection_device\":null,\"address\":\"0x61\",\"if_khz\":38000,"
                   "\"booster\":false}"
                   "\n");
        // A line break inside a value would end the comment; a colon inside is no trouble,
        // a reader splits at the first ": ".
        QTest::newRow("CSV") << int(OutputFormat::Csv)
                             << QByteArray("# program: tuner-cli\n"
                                           "# label: SN \"42\", до ремонта\n"
                                           "# connection_device:\n"
                                           "# address: 0x61\n"
                                           "# if_khz: 38000\n"
                                           "# booster: 0\n");
        QTest::newRow("table") << int(OutputFormat::Table)
                               << QByteArray("# program: tuner-cli; label: SN \"42\", до ремонта; "
                                             "address: 0x61; if_khz: 38000; booster: 0\n");
    }
    void start()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        QCOMPARE(Written([&](std::FILE *f) {
                     WriteRunStart(f, static_cast<OutputFormat>(format), Fields);
                 }),
                 expected);
    }

    // The end record follows the start's rules, with "record":"end" in JSON Lines and the boolean
    // as 1 in CSV and the table.
    void end_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("JSON Lines")
            << int(OutputFormat::JsonLines)
            << QByteArray("{\"record\":\"end\",\"end_time\":\"2026-12-14T07:24:19.123Z\","
                          "\"interrupted\":true}"
                          "\n");
        QTest::newRow("CSV") << int(OutputFormat::Csv)
                             << QByteArray("# end_time: 2026-12-14T07:24:19.123Z\n"
                                           "# interrupted: 1\n");
        QTest::newRow("table") << int(OutputFormat::Table)
                               << QByteArray("# end_time: 2026-12-14T07:24:19.123Z; "
                                             "interrupted: 1\n");
    }
    void end()
    {
        QFETCH(int, format);
        QFETCH(QByteArray, expected);
        const RunFields fields{{"end_time", Value::Text("2026-12-14T07:24:19.123Z")},
                               {"interrupted", Value::Bool(true)}};
        QCOMPARE(Written([&](std::FILE *f) {
                     WriteRunEnd(f, static_cast<OutputFormat>(format), fields);
                 }),
                 expected);
    }

    // A table's header lines stay short enough for a terminal: a pair that would pass 100
    // characters starts the next line.
    void tableLinesAreShort()
    {
        RunFields many;
        for (int i = 0; i < 12; ++i)
            many.push_back(
                {"key_" + std::to_string(i), Value::Text("значение номер " + std::to_string(i))});
        const QList<QByteArray> lines =
            Written([&](std::FILE *f) { WriteRunStart(f, OutputFormat::Table, many); }).split('\n');
        QCOMPARE(lines.size(), 5); // four lines and what follows the last break
        for (const QByteArray &line : lines.mid(0, 4)) {
            // A continued line also begins with "# ", so every line of the header stays a comment.
            QVERIFY(line.startsWith("# key_"));
            // The length is counted in characters through QString, since each Cyrillic letter
            // takes two bytes.
            QVERIFY2(QString::fromUtf8(line).size() <= 102, line.constData());
        }
        // The last pair sits whole on the last line, so breaking lines drops no pair.
        QVERIFY(lines[3].endsWith("key_11: значение номер 11"));
    }
};

QTEST_GUILESS_MAIN(TestRunDetails)
#include "tst_run_details.moc"

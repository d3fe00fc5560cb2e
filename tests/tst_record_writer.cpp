// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands/sweep_summary.h"
#include "cli/output/record_writer.h"
#include "tests/cli_language.h"
#include "tuner/sweep_walk.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

// What tuner-cli puts on standard output, one record a line, and the summary it ends a sweep
// with. Expected texts are written out; JSON is read back with Qt's parser, which is not ours.
using Values = std::vector<Value>;
using Outcomes = std::vector<SweepPointOutcome>;
using Frequencies = std::vector<std::int32_t>;
// QTest::addColumn<T> and QFETCH need each column type known to QMetaType, which is why Value and
// these vectors are declared here.
Q_DECLARE_METATYPE(Value)
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(Outcomes)
Q_DECLARE_METATYPE(Frequencies)

namespace {

// Everything a RecordWriter writes for these records, as text.
QString Written(OutputFormat format, const std::vector<RecordWriter::Column> &columns,
                const std::vector<Values> &records)
{
    // open_memstream sends the writer's FILE* output into a heap buffer. The buffer and size are
    // only meaningful once the stream is flushed or closed, which is why they are read after
    // fclose.
    char *buffer = nullptr;
    std::size_t size = 0;
    std::FILE *f = open_memstream(&buffer, &size);
    // A failed open returns a text that no expected output equals, so the comparison fails and
    // reports it instead of writing through a null stream.
    if (f == nullptr)
        return "open_memstream failed";
    {
        // The inner block ends the writer's lifetime before fclose, so it never touches a closed
        // stream, and whatever it does when destroyed still lands in the buffer.
        RecordWriter w(f, format, columns);
        for (const Values &r : records)
            w.Write(r);
    }
    std::fclose(f);
    // The size counts the bytes written and leaves out the null that open_memstream appends; the
    // bytes are decoded as UTF-8 to compare with the QString literals.
    const QString out = QString::fromUtf8(buffer, static_cast<qsizetype>(size));
    // The buffer is malloc-allocated and belongs to the caller once the stream is closed, hence
    // free rather than delete.
    std::free(buffer);
    return out;
}

// Sets LC_ALL for the lifetime of the object; the locale before it comes back after.
class LocaleScope
{
public:
    // The pointer setlocale returns may be overwritten by the next setlocale call, so the old name
    // is copied into a std::string before the switch.
    explicit LocaleScope(const char *name)
    {
        if (const char *old = std::setlocale(LC_ALL, nullptr))
            old_ = old;
        // setlocale returns null and leaves the locale as it was when the named locale is not
        // installed; ok_ records that, so a test can skip instead of testing the old locale.
        ok_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    // The destructor also runs when a test leaves early through QSKIP or a failed QCOMPARE, so the
    // process locale never leaks into later tests.
    ~LocaleScope() { std::setlocale(LC_ALL, old_.c_str()); }
    bool ok() const { return ok_; }

private:
    // This stays "C" if the query returned null, so the destructor still has a name to restore.
    std::string old_ = "C";
    bool ok_ = false;
};

} // namespace

// Each slot named x_data fills a table, and QtTest runs the slot x once per row, fetching that
// row's columns with QFETCH.
class TestRecordWriter : public QObject
{
    Q_OBJECT

private slots:
    // A row gives one Value and three expected texts: its CSV field, what a JSON parser reads from
    // its JSON form, and its table cell. Null and a non-finite real both give an empty CSV field
    // and a "-" cell.
    void valueForms_data()
    {
        QTest::addColumn<Value>("value");
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QJsonValue>("json"); // what a JSON reader makes of it
        QTest::addColumn<QString>("table");

        QTest::newRow("int 0") << Value::Int(0) << "0" << QJsonValue(0) << "0";
        // This is the lowest 32-bit integer; the JSON side is a double because QJsonValue keeps
        // every number as a double.
        QTest::newRow("int negative") << Value::Int(-2147483648LL) << "-2147483648"
                                      << QJsonValue(-2147483648.0) << "-2147483648";
        QTest::newRow("real, one decimal")
            << Value::Real(7.4, 1) << "7.4" << QJsonValue(7.4) << "7.4";
        // The five decimals stay in the CSV and table texts, but a JSON parser reads 100.00000
        // back as plain 100, so the JSON column shows only that the number parses.
        QTest::newRow("real, five decimals")
            << Value::Real(100, 5) << "100.00000" << QJsonValue(100) << "100.00000";
        // JSON has no literal for NaN, so a non-finite real must come out as null to keep the line
        // parseable.
        QTest::newRow("real not finite is null")
            << Value::Real(std::numeric_limits<double>::quiet_NaN(), 1) << ""
            << QJsonValue(QJsonValue::Null) << "-";
        QTest::newRow("bool true") << Value::Bool(true) << "1" << QJsonValue(true) << "1";
        QTest::newRow("bool false") << Value::Bool(false) << "0" << QJsonValue(false) << "0";
        QTest::newRow("null") << Value::Null() << "" << QJsonValue(QJsonValue::Null) << "-";
        // Hex values are JSON strings with two uppercase digits, so 0x0A keeps its leading zero
        // and is never read as a number.
        QTest::newRow("hex byte") << Value::Hex(0x0A) << "0x0A" << QJsonValue("0x0A") << "0x0A";
        QTest::newRow("hex byte C2") << Value::Hex(0xC2) << "0xC2" << QJsonValue("0xC2") << "0xC2";
        QTest::newRow("plain text") << Value::Text("LOW") << "LOW" << QJsonValue("LOW") << "LOW";
        // A text of digits stays a quoted JSON string; a reader must not get the number ten
        // million ten.
        QTest::newRow("text of digits stays text")
            << Value::Text("10000010") << "10000010" << QJsonValue("10000010") << "10000010";
        QTest::newRow("Cyrillic text")
            << Value::Text("захват") << "захват" << QJsonValue(QString("захват")) << "захват";
        // A comma in a field makes the CSV writer quote it; the table cell keeps it as it is.
        QTest::newRow("text with commas") << Value::Text("(0,2 - 0,3)Vcc или не подключен")
                                          << "\"(0,2 - 0,3)Vcc или не подключен\""
                                          << QJsonValue(QString("(0,2 - 0,3)Vcc или не подключен"))
                                          << "(0,2 - 0,3)Vcc или не подключен";
        // Inside a quoted CSV field each quote is doubled: say "hi" becomes "say ""hi""".
        QTest::newRow("text with quotes") << Value::Text("say \"hi\"") << "\"say \"\"hi\"\"\""
                                          << QJsonValue("say \"hi\"") << "say \"hi\"";
        // A line break inside a field also makes the CSV writer quote it, so a CSV reader keeps
        // the record on one logical row.
        QTest::newRow("text with a newline")
            << Value::Text("a\nb") << "\"a\nb\"" << QJsonValue("a\nb") << "a\nb";
        QTest::newRow("text with a carriage return")
            << Value::Text("a\rb") << "\"a\rb\"" << QJsonValue("a\rb") << "a\rb";
        // A backslash and a tab need no CSV quoting; the JSON form must escape both, and the byte
        // check in valueForms catches a raw tab.
        QTest::newRow("text with a backslash and a tab")
            << Value::Text("C:\\dir\tx") << "C:\\dir\tx" << QJsonValue("C:\\dir\tx")
            << "C:\\dir\tx";
        // Byte 0x01 passes unchanged into CSV and the table; in JSON only an escape keeps the line
        // free of bytes below 0x20.
        QTest::newRow("text with a control character")
            << Value::Text("a\x01z") << "a\x01z" << QJsonValue("a\x01z") << "a\x01z";
        QTest::newRow("empty text") << Value::Text("") << "" << QJsonValue("") << "";
        // An adapter's name from sysfs may hold any bytes: the JSON line stays valid.
        QTest::newRow("text that is not UTF-8")
            << Value::Text("CP\xFF\xFE"
                           "2112")
            << QString::fromUtf8("CP\xFF\xFE"
                                 "2112")
            << QJsonValue(QString::fromUtf8("CP\uFFFD\uFFFD2112"))
            << QString::fromUtf8("CP\xFF\xFE"
                                 "2112");
    }
    void valueForms()
    {
        QFETCH(Value, value);
        QFETCH(QString, csv);
        QFETCH(QJsonValue, json);
        QFETCH(QString, table);

        QCOMPARE(QString::fromStdString(value.AsCsv()), csv);
        QCOMPARE(QString::fromStdString(value.AsTable()), table);

        // As a value in a record: valid JSON, one line, no raw control characters.
        const std::string text = value.AsJson();
        // A raw byte below 0x20 would break the one-record-a-line JSON form; the unsigned cast
        // keeps UTF-8 bytes 0x80 and above from counting as negative and failing.
        for (const char c : text)
            QVERIFY2(static_cast<unsigned char>(c) >= 0x20, text.c_str());
        QJsonParseError error{};
        // QJsonDocument holds only an object or an array at top level, so the scalar is wrapped in
        // a one-element array and read back with at(0).
        const QJsonDocument doc =
            QJsonDocument::fromJson(QByteArray::fromStdString("[" + text + "]"), &error);
        QVERIFY2(error.error == QJsonParseError::NoError, text.c_str());
        QCOMPARE(doc.array().at(0), json);
    }

    // A header first, then one line per record, each on its own line.
    void csvRecords()
    {
        // The numbers beside the column names play no part in CSV output: there is no padding, and
        // a null field is just nothing between two commas.
        const QString out =
            Written(OutputFormat::Csv, {{"address", 4}, {"as_pin", 31}, {"status", 8}},
                    {{Value::Hex(0x61), Value::Text("(0,2 - 0,3)Vcc"), Value::Text("10000010")},
                     {Value::Hex(0x62), Value::Null(), Value::Text("say \"x\"")}});
        QCOMPARE(out, "address,as_pin,status\n"
                      "0x61,\"(0,2 - 0,3)Vcc\",10000010\n"
                      "0x62,,\"say \"\"x\"\"\"\n");
    }

    // No header, one object a line, keys in the order of the columns.
    void jsonLinesRecords()
    {
        // JsonLines writes a real as a bare number with its decimals (7.4) and a null as the
        // literal null, with keys in column order.
        const QString out = Written(
            OutputFormat::JsonLines,
            {{"frequency_khz", 6}, {"band", 4}, {"locked", 1}, {"lock_time_ms", 6}},
            {{Value::Int(100000), Value::Text("LOW"), Value::Bool(true), Value::Real(7.4, 1)},
             {Value::Int(400000), Value::Text("LOW"), Value::Bool(false), Value::Null()}});
        QCOMPARE(out, "{\"frequency_khz\":100000,\"band\":\"LOW\",\"locked\":true,"
                      "\"lock_time_ms\":7.4}\n"
                      "{\"frequency_khz\":400000,\"band\":\"LOW\",\"locked\":false,"
                      "\"lock_time_ms\":null}\n");
    }

    // Columns line up by characters, not bytes: Cyrillic is two bytes a letter in UTF-8. A value
    // wider than its column still leaves two spaces before the next.
    void tableRecords()
    {
        // Each cell is padded to its column's number of characters plus two spaces. For example,
        // "a" in width 3 is followed by four spaces, and "да" by three; "длинный" is seven
        // letters, wider than 3, so it gets just the two spaces.
        const QString out = Written(OutputFormat::Table, {{"a", 3}, {"band", 4}, {"x", 1}},
                                    {{Value::Text("да"), Value::Text("LOW"), Value::Bool(true)},
                                     {Value::Null(), Value::Text("MID"), Value::Bool(false)},
                                     {Value::Text("длинный"), Value::Text("HIGH"), Value::Null()}});
        QCOMPARE(out, "a    band  x\n"
                      "да   LOW   1\n"
                      "-    MID   0\n"
                      "длинный  HIGH  -\n");
    }

    // Numbers are the same whatever the locale: a point, no grouping. tuner-cli never calls
    // setlocale, but the writer is a library, and any Qt program using it runs under the
    // user's locale (QCoreApplication sets it from the environment).
    void numbersIgnoreTheLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("decimals"); // -1: a whole number, Value::Int
        QTest::addColumn<QString>("text");
        // ru_RU.UTF-8 writes a decimal comma, so a formatter that followed LC_NUMERIC would give
        // 100,05 and 7,4; C.UTF-8 is the control row.
        for (const char *locale : {"ru_RU.UTF-8", "C.UTF-8"}) {
            QTest::addRow("%s: 100.05", locale) << QByteArray(locale) << 100.05 << 2 << "100.05";
            QTest::addRow("%s: 7.4", locale) << QByteArray(locale) << 7.4 << 1 << "7.4";
            // The whole number goes through Value::Int, so this row checks that a million comes
            // out with no grouping separators.
            QTest::addRow("%s: 1000000", locale) << QByteArray(locale) << 1e6 << -1 << "1000000";
        }
    }
    void numbersIgnoreTheLocale()
    {
        QFETCH(QByteArray, locale);
        QFETCH(double, number);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // The scope lives to the end of the function, so the locale is restored after the QSKIP
        // below as well.
        const LocaleScope scope(locale.constData());
        if (!scope.ok())
            QSKIP(qPrintable("locale " + locale +
                             " is not installed (Debian: locales, then locale-gen)"));
        // Made here, not in the table: a value is formatted when it is made.
        const Value value = decimals < 0 ? Value::Int(static_cast<long long>(number))
                                         : Value::Real(number, decimals);
        const CliLanguage russian(CliLanguage::Russian); // for the summary below
        // Each of the three forms must give the same point-separated text: 7.4 with one decimal
        // stays 7.4 under ru_RU, not 7,4.
        QCOMPARE(QString::fromStdString(value.AsCsv()), text);
        QCOMPARE(QString::fromStdString(value.AsJson()), text);
        QCOMPARE(QString::fromStdString(value.AsTable()), text);
        // The sweep's summary prints its frequencies in MHz the same way.
        QCOMPARE(QString::fromStdString(SweepSummary({{100050, true, false}})),
                 "Точек: 1, захват: 0, без захвата: 1.\nБез захвата: 100.050 МГц.");
    }

    // UtcTimestamp must be ISO 8601 with exactly three fraction digits and a Z suffix.
    void timestampIsUtcWithMilliseconds()
    {
        const QString t = QString::fromStdString(UtcTimestamp());
        QVERIFY2(
            QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)").match(t).hasMatch(),
            qPrintable(t));
        // With Qt::ISODateWithMs the Z suffix gives a UTC timeSpec, which the next check relies
        // on.
        const QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
        QVERIFY(parsed.isValid());
        QCOMPARE(parsed.timeSpec(), Qt::UTC);
        // The five-second bound allows for a slow machine; a local time mislabelled Z would be off
        // by whole hours unless the machine runs on UTC.
        QVERIFY(qAbs(parsed.msecsTo(QDateTime::currentDateTimeUtc())) < 5000);
    }

    // Each outcome reads as frequency in kHz, whether the chip answered, and whether it locked, as
    // the expected counts show. The "no answer" count and lines appear only when some point was
    // silent.
    void sweepSummary_data()
    {
        QTest::addColumn<int>("language"); // CliLanguage::Language
        QTest::addColumn<Outcomes>("points");
        QTest::addColumn<int>("lostAtKHz"); // 0: not lost
        QTest::addColumn<QString>("summary");

        const int ru = CliLanguage::Russian, en = CliLanguage::English;
        QTest::newRow("no points")
            << ru << Outcomes{} << 0 << "Точек: 0, захват: 0, без захвата: 0.";
        QTest::newRow("all locked") << ru << Outcomes{{100000, true, true}, {100050, true, true}}
                                    << 0 << "Точек: 2, захват: 2, без захвата: 0.";
        QTest::newRow("one unlocked point")
            << ru << Outcomes{{100000, true, true}, {100050, true, false}, {100100, true, true}}
            << 0
            << "Точек: 3, захват: 2, без захвата: 1.\n"
               "Без захвата: 100.050 МГц.";
        // Consecutive points of one kind form a run written as a range, such as 30.000–40.000 МГц;
        // 990000, alone, is written as a single frequency. The locked 50000 between them breaks
        // the runs.
        QTest::newRow("two unlocked runs and a silent one")
            << ru << Outcomes{{30000, true, false},  {40000, true, false},  {50000, true, true},
                              {60000, false, false}, {70000, false, false}, {80000, true, true},
                              {990000, true, false}}
            << 0
            << "Точек: 7, захват: 2, без захвата: 3, без ответа: 2.\n"
               "Без захвата: 30.000–40.000 МГц, 990.000 МГц.\n"
               "Нет ответа: 60.000–70.000 МГц.";
        QTest::newRow("nothing answered")
            << ru << Outcomes{{100000, false, false}, {100050, false, false}} << 0
            << "Точек: 2, захват: 0, без захвата: 0, без ответа: 2.\n"
               "Нет ответа: 100.000–100.050 МГц.";
        QTest::newRow("English: all locked")
            << en << Outcomes{{100000, true, true}, {100050, true, true}} << 0
            << "Points: 2, locked: 2, not locked: 0.";
        QTest::newRow("English: two unlocked runs and a silent one")
            << en << Outcomes{{30000, true, false},  {40000, true, false},  {50000, true, true},
                              {60000, false, false}, {70000, false, false}, {80000, true, true},
                              {990000, true, false}}
            << 0
            << "Points: 7, locked: 2, not locked: 3, no answer: 2.\n"
               "Not locked: 30.000–40.000 MHz, 990.000 MHz.\n"
               "No answer: 60.000–70.000 MHz.";
        // The lost frequency is not counted among the points; it only adds the closing sentence,
        // in the table's language.
        QTest::newRow("English: lost at a point")
            << en << Outcomes{{100000, true, true}} << 100050
            << "Points: 1, locked: 1, not locked: 0.\n"
               "The connection to the device was lost at 100.050 MHz: the sweep is stopped, this "
               "point and the ones after it are not measured.";
    }
    void sweepSummary()
    {
        QFETCH(int, language);
        QFETCH(Outcomes, points);
        QFETCH(int, lostAtKHz);
        QFETCH(QString, summary);
        const CliLanguage words(static_cast<CliLanguage::Language>(language));
        // The table holds a plain int, which this line turns into the optional that SweepSummary
        // takes.
        const auto lostAt = lostAtKHz != 0 ? std::optional<std::int32_t>(lostAtKHz) : std::nullopt;
        QCOMPARE(QString::fromStdString(SweepSummary(points, lostAt)), summary);
    }

    // Points run from `from` toward `to` in steps of `step`, upward or downward. `to` itself
    // appears only when the step divides the range, so 100000..100120 by 50 stops at 100100.
    void sweepFrequencies_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("step");
        QTest::addColumn<Frequencies>("frequencies");

        QTest::newRow("up") << 100000 << 100200 << 50
                            << Frequencies{100000, 100050, 100100, 100150, 100200};
        QTest::newRow("down") << 100200 << 100000 << 100 << Frequencies{100200, 100100, 100000};
        QTest::newRow("step not dividing the range, up")
            << 100000 << 100120 << 50 << Frequencies{100000, 100050, 100100};
        // Going down from 100120 by 50, the next point after 100020 would be 99970, which passes
        // 100000, so the walk stops.
        QTest::newRow("step not dividing the range, down")
            << 100120 << 100000 << 50 << Frequencies{100120, 100070, 100020};
        QTest::newRow("step wider than the range") << 100000 << 100040 << 50 << Frequencies{100000};
        QTest::newRow("single point") << 100000 << 100000 << 50 << Frequencies{100000};
        // 30000 + 4 × 240000 = 990000 exactly, so the top of the range is the fifth point.
        QTest::newRow("whole receiver range, 240 MHz steps")
            << 30000 << 990000 << 240000 << Frequencies{30000, 270000, 510000, 750000, 990000};
        // 999950 + 50 would be 1000000, past 999999, so only two points come out.
        QTest::newRow("to the top of the six-digit edit")
            << 999900 << 999999 << 50 << Frequencies{999900, 999950};
    }
    void sweepFrequencies()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, step);
        QFETCH(Frequencies, frequencies);
        QCOMPARE(SweepFrequencies(from, to, step), frequencies);
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication with no GUI and runs every private slot above as a
// test.
QTEST_GUILESS_MAIN(TestRecordWriter)
#include "tst_record_writer.moc"

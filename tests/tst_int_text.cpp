// SPDX-License-Identifier: GPL-3.0-or-later
#include "tuner/int_text.h"

#include <QtTest>

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

class TestIntText : public QObject
{
    Q_OBJECT
private slots:
    void readsText_data();
    void readsText();
    void strictFormQuotesTextUntrimmed();
    void defaultFormFallsBackOnlyOnBadText();
};

namespace {

std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

void Good(const char *name, const QByteArray &text, std::int32_t value)
{
    QTest::newRow(name) << text << true << value;
}

void Bad(const char *name, const QByteArray &text)
{
    QTest::newRow(name) << text << false << std::int32_t{0};
}

} // namespace

void TestIntText::readsText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<std::int32_t>("value");

    Good("leading space skipped", " 12", 12);
    Good("leading tab skipped", "\t7", 7);
    Good("leading newline and control char skipped", "\n\x01 9", 9);
    Good("plus sign", "+5", 5);
    Good("minus zero is zero", "-0", 0);
    Good("lone zero is decimal", "0", 0);
    Good("decimal leading zeros", "00012", 12);
    Good("many decimal leading zeros", "0000000000002147483647", 2147483647);
    Good("int32 max", "2147483647", 2147483647);
    Good("int32 min", "-2147483648", std::numeric_limits<std::int32_t>::min());
    Good("dollar all ones is minus one", "$FFFFFFFF", -1);
    Good("dollar sign bit is int32 min", "$80000000", std::numeric_limits<std::int32_t>::min());
    Good("dollar eight digits with leading zeros", "$00000001", 1);
    Good("x prefix", "x1F", 31);
    Good("X prefix lower case digits", "Xff", 255);
    Good("0x prefix", "0x1F", 31);
    Good("0X prefix mixed case digits", "0X7fffffff", 2147483647);
    Good("blank before hex prefix", " $10", 16);

    Bad("empty", "");
    Bad("only blanks", " ");
    Bad("trailing space", "12 ");
    Bad("trailing newline", "12\n");
    Bad("trailing letter", "12a");
    Bad("blank between digits", "1 2");
    Bad("trailing NUL byte", QByteArray("7\0", 2));
    Bad("lone plus", "+");
    Bad("lone minus", "-");
    Bad("double sign", "--5");
    Bad("blank after sign", "- 5");
    Bad("int32 max plus one", "2147483648");
    Bad("int32 min minus one", "-2147483649");
    Bad("far out of range", "99999999999999999999");
    Bad("lone dollar", "$");
    Bad("lone x", "x");
    Bad("0x without digits", "0x");
    Bad("nine hex digits", "$123456789");
    Bad("nine hex digits counting a leading zero", "$000000001");
    Bad("minus before dollar", "-$10");
    Bad("plus before 0x", "+0x1");
    Bad("blank after hex prefix", "$ 1");
    Bad("non-hex digit after prefix", "0xG");
    Bad("double hex prefix", "0x0x1");
    Bad("decimal zeros before x", "00x1");
    Bad("hex digit in decimal", "1F");
    Bad("non-breaking space is not a blank", QByteArray("\xC2\xA0") + '5');
    Bad("fullwidth digit is not a digit", "\xEF\xBC\x91");
}

void TestIntText::readsText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, valid);
    QFETCH(std::int32_t, value);

    const std::optional<std::int32_t> result = TryStrToInt(View(text));
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QCOMPARE(*result, value);
}

void TestIntText::strictFormQuotesTextUntrimmed()
{
    QCOMPARE(StrToInt(" $7f"), 127);
    try {
        StrToInt(" 12 ");
        QFAIL("StrToInt accepted a text with a trailing blank");
    } catch (const ConvertError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("' 12 ' is not a valid integer value"));
    }
}

void TestIntText::defaultFormFallsBackOnlyOnBadText()
{
    QCOMPARE(StrToIntDef("0x", 42), 42);
    QCOMPARE(StrToIntDef("", -1), -1);
    // A valid zero must not be mistaken for failure.
    QCOMPARE(StrToIntDef("0", 42), 0);
    QCOMPARE(StrToIntDef("$FFFFFFFF", 42), -1);
}

QTEST_GUILESS_MAIN(TestIntText)
#include "tst_int_text.moc"

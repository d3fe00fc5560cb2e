// SPDX-License-Identifier: GPL-3.0-or-later
// The plain text pieces every layer shares (text/): each written once, so each is held here.
#include "text/hex_text.h"
#include "text/mhz_text.h"
#include "text/xml_text.h"

#include <QtTest>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    void hexByte_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::newRow("the chip's address") << 0xC2 << "0xC2"
                                            << "0xc2";
        QTest::newRow("zero keeps two digits") << 0x00 << "0x00"
                                               << "0x00";
        QTest::newRow("one digit padded") << 0x0A << "0x0A"
                                          << "0x0a";
        QTest::newRow("the largest") << 0xFF << "0xFF"
                                     << "0xff";
    }
    void hexByte()
    {
        QFETCH(int, value);
        QFETCH(QString, upper);
        QFETCH(QString, lower);
        QCOMPARE(QString::fromStdString(HexByte(static_cast<std::uint8_t>(value))), upper);
        QCOMPARE(QString::fromStdString(LowerHexByte(static_cast<std::uint8_t>(value))), lower);
    }

    void mhz_data()
    {
        QTest::addColumn<qint64>("kHz");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("shortPoint");
        QTest::addColumn<QString>("shortComma");
        QTest::newRow("whole") << qint64(38'000) << "38.000"
                               << "38"
                               << "38";
        QTest::newRow("tenths") << qint64(38'900) << "38.900"
                                << "38.9"
                                << "38,9";
        QTest::newRow("the kHz") << qint64(100'025) << "100.025"
                                 << "100.025"
                                 << "100,025";
        QTest::newRow("below one MHz") << qint64(50) << "0.050"
                                       << "0.05"
                                       << "0,05";
        QTest::newRow("zero") << qint64(0) << "0.000"
                              << "0"
                              << "0";
        QTest::newRow("negative") << qint64(-1'250) << "-1.250"
                                  << "-1.25"
                                  << "-1,25";
        QTest::newRow("negative below one MHz") << qint64(-50) << "-0.050"
                                                << "-0.05"
                                                << "-0,05";
        QTest::newRow("the top of the edit") << qint64(999'999) << "999.999"
                                             << "999.999"
                                             << "999,999";
        QTest::newRow("past 32 bits") << qint64(5'000'000'001) << "5000000.001"
                                      << "5000000.001"
                                      << "5000000,001";
    }
    void mhz()
    {
        QFETCH(qint64, kHz);
        QFETCH(QString, fixed);
        QFETCH(QString, shortPoint);
        QFETCH(QString, shortComma);
        QCOMPARE(QString::fromStdString(MHzText(kHz)), fixed);
        QCOMPARE(QString::fromStdString(ShortMHzText(kHz)), shortPoint);
        QCOMPARE(QString::fromStdString(ShortMHzText(kHz, ",")), shortComma);
    }

    void xml_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("attribute");
        QTest::newRow("markup") << QByteArray("a<b>&c") << "a&lt;b&gt;&amp;c"
                                << "a&lt;b&gt;&amp;c";
        QTest::newRow("quotes only in attributes") << QByteArray("\"x\" 'y'") << "\"x\" 'y'"
                                                   << "&quot;x&quot; &apos;y&apos;";
        QTest::newRow("a control character as its picture")
            << QByteArray("a\x1b[31m") << "a\u241b[31m"
            << "a\u241b[31m";
        QTest::newRow("not UTF-8") << QByteArray("a\xff") << "a\ufffd"
                                   << "a\ufffd";
        QTest::newRow("Cyrillic stays") << QByteArray("шаг") << "шаг"
                                        << "шаг";
    }
    void xml()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QFETCH(QString, attribute);
        const std::string_view in(raw.constData(), static_cast<std::size_t>(raw.size()));
        QCOMPARE(QString::fromStdString(XmlText(in)), text);
        QCOMPARE(QString::fromStdString(XmlAttribute(in)), attribute);
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes from a client into program messages: LF ends one, a CR before it goes, a line too
// long or holding a byte that is not printable ASCII is refused whole.
#include "scpi/core/line_assembler.h"

#include <QtTest>

class TestScpiLines : public QObject
{
    Q_OBJECT
private slots:
    void framing_data();
    void framing();
    void endlessLineIsNeverKept();
};

void TestScpiLines::framing_data()
{
    // Each entry goes to one Feed call, so a row can split a message across reads at any byte.
    QTest::addColumn<QList<QByteArray>>("reads"); // as recv(2) gives them
    QTest::addColumn<QStringList>("lines");       // a refused line: its error number

    // 4097 bytes, one more than the 4096 that the bound-exactly row accepts.
    const QByteArray longLine(4097, 'A');
    QTest::newRow("two in one read") << QList<QByteArray>{"*IDN?\n*OPC?\n"}
                                     << QStringList{"*IDN?", "*OPC?"};
    QTest::newRow("split in the middle") << QList<QByteArray>{"*ID", "N?", "\n"}
                                         << QStringList{"*IDN?"};
    QTest::newRow("CR before LF") << QList<QByteArray>{"*IDN?\r\n"} << QStringList{"*IDN?"};
    QTest::newRow("CR split from its LF") << QList<QByteArray>{"*IDN?\r", "\n"}
                                          << QStringList{"*IDN?"};
    // A CR is dropped only when an LF follows it; anywhere else it refuses the whole line with
    // -102, both commands included.
    QTest::newRow("CR inside") << QList<QByteArray>{"*IDN?\r;*OPC?\n"} << QStringList{"-102"};
    QTest::newRow("tab kept") << QList<QByteArray>{"FREQ\t1\n"} << QStringList{"FREQ\t1"};
    // The length is given so the NUL and the LF after it stay in the array.
    QTest::newRow("NUL") << QList<QByteArray>{QByteArray("*OPC?\0\n", 7)} << QStringList{"-102"};
    QTest::newRow("UTF-8") << QList<QByteArray>{"ЧАСТ 1\n"} << QStringList{"-102"};
    QTest::newRow("DEL") << QList<QByteArray>{"*OPC?\x7F\n"} << QStringList{"-102"};
    QTest::newRow("refused, then good") << QList<QByteArray>{"\xFF\xFE\n*OPC?\n"}
                                        << QStringList{"-102", "*OPC?"};
    QTest::newRow("empty line") << QList<QByteArray>{"\n"} << QStringList{""};
    QTest::newRow("no LF yet") << QList<QByteArray>{"*OPC?"} << QStringList{};
    // 4096 bytes, then a CR before the LF, is still accepted: the dropped CR does not count toward
    // the bound.
    QTest::newRow("the bound exactly") << QList<QByteArray>{QByteArray(4096, 'A') + "\r\n"}
                                       << QStringList{QString(4096, 'A')};
    QTest::newRow("one over the bound") << QList<QByteArray>{longLine + "\n*OPC?\n"}
                                        << QStringList{"-223", "*OPC?"};
    // 8194 bytes before one LF give a single -223, and the line after it is read normally.
    QTest::newRow("long over several reads")
        << QList<QByteArray>{longLine, longLine, "\n", "*OPC?\n"} << QStringList{"-223", "*OPC?"};
}

void TestScpiLines::framing()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, lines);
    LineAssembler a;
    for (const QByteArray &r : reads)
        a.Feed(std::string_view(r.constData(), static_cast<std::size_t>(r.size())));
    QStringList got;
    // Next yields lines until none is complete; bytes after the last LF stay pending, so the
    // no-LF-yet row gives nothing.
    while (auto line = a.Next())
        got << (line->refused ? QString::number(line->refused->code)
                              : QString::fromStdString(line->text));
    QCOMPARE(got, lines);
}

void TestScpiLines::endlessLineIsNeverKept()
{
    LineAssembler a;
    const std::string chunk(65536, 'A');
    // 64 chunks of 65536 bytes, 4 MiB with no LF, must leave at most DefaultMaxLine + 1 bytes
    // held.
    for (int i = 0; i < 64; ++i)
        a.Feed(chunk);
    QVERIFY(a.Pending() <= LineAssembler::DefaultMaxLine + 1);
    a.Feed("\n");
    const auto line = a.Next();
    QVERIFY(line && line->refused);
    QCOMPARE(line->refused->code, -223);
    // A refused line carries its error code and no text.
    QVERIFY(line->text.empty());
}

QTEST_APPLESS_MAIN(TestScpiLines)
#include "tst_scpi_lines.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/fault_text.h"
#include "bus/trace_fault_text.h"

#include <QtTest>

#include <cerrno>

class TestFaultText : public QObject
{
    Q_OBJECT

private slots:
    // Each row fixes the limit as inclusive. Past it, the middle is replaced by one ellipsis and
    // the head gets the smaller half: for max 10, "abcdefghijk" keeps 4 leading and 5 trailing
    // characters, so 4 + 1 + 5 = 10.
    void elidePath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short stays") << "/dev/parport0" << 60 << "/dev/parport0";
        QTest::newRow("exactly the limit") << "abcdefghij" << 10 << "abcdefghij";
        QTest::newRow("one over") << "abcdefghijk" << 10 << "abcd…ghijk";
        // The limit counts characters: "/home/пол" is 9, the ellipsis 1 and "ы/шина.vcd" 10, so 20
        // in all, though the UTF-8 bytes are far more.
        QTest::newRow("Cyrillic counts characters, not bytes")
            << "/home/пользователь/трассы/шина.vcd" << 20 << "/home/пол…ы/шина.vcd";
        QTest::newRow("Cyrillic short stays") << "/tmp/шина.vcd" << 20 << "/tmp/шина.vcd";
    }
    void elidePath()
    {
        QFETCH(QString, path);
        QFETCH(int, max);
        QFETCH(QString, shown);
        // The path goes in as UTF-8, so ElidePath must cut on whole code points; the bound is then
        // checked on the decoded QString's length.
        const std::string out = ElidePath(path.toStdString(), static_cast<std::size_t>(max));
        QCOMPARE(QString::fromStdString(out), shown);
        QVERIFY(QString::fromStdString(out).size() <= max);
    }

    // A trace file's faults give the file, the cause and what to do; what the program does
    // next is its own to say.
    void traceFaults()
    {
        // The whole message is compared: the path in guillemets, the cause taken from the errno,
        // what to do, and what becomes of the trace.
        QCOMPARE(QString::fromStdString(TraceOpenFault("/tmp/нет/bus.vcd", ENOENT)),
                 QString("Не удалось создать файл трассы шины «/tmp/нет/bus.vcd»: такой папки "
                         "нет. Укажите файл в существующей папке. Трасса шины не записывается."));
        QCOMPARE(QString::fromStdString(TraceWriteFault("/dev/full", ENOSPC)),
                 QString("Запись трассы шины в файл «/dev/full» прекращена: на диске нет места. "
                         "Освободите место или укажите файл на другом диске. Записанное до "
                         "этого момента в файле сохранено."));
    }

    // ErrorName gives the errno's symbolic macro name, the form other fault messages embed.
    void errorNames()
    {
        QCOMPARE(QString::fromStdString(ErrorName(EACCES)), QString("EACCES"));
        QCOMPARE(QString::fromStdString(ErrorName(ENXIO)), QString("ENXIO"));
    }
};

QTEST_GUILESS_MAIN(TestFaultText)
#include "tst_fault_text.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/mo_catalogue.h"
#include "window/panel_words.h"

#include <QFile>
#include <QtTest>

// The reader of compiled catalogues the windows use for the libraries' Russian: a catalogue
// msgfmt compiled from tests/mo/words.po in each byte order (tests/CMakeLists.txt), then the
// one built into the program.
namespace {

std::optional<MoCatalogue> ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    return MoCatalogue::Read(
        std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

} // namespace

class TestMoCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void lookUp_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("msgid");
        QTest::addColumn<int>("n"); // -1: Find, else FindPlural(msgid, n)
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("found");
        for (const char *file : {MO_LITTLE_ENDIAN, MO_BIG_ENDIAN}) {
            const QByteArray order = QString(file).contains("big") ? "big-endian" : "little-endian";
            const auto row = [&](const char *name) {
                return &(QTest::addRow("%s: %s", order.constData(), name) << QString(file));
            };
            *row("found") << QByteArray("the bus is not open") << -1 << "шина не открыта" << true;
            *row("found, the last of the sorted table")
                << QByteArray("zzz, the last one") << -1 << "последняя" << true;
            *row("not found") << QByteArray("the bus is open") << -1 << "" << false;
            *row("a prefix of a msgid is not it") << QByteArray("the bus") << -1 << "" << false;
            *row("left untranslated") << QByteArray("untranslated") << -1 << "" << false;
            *row("the header is no text") << QByteArray("") << -1 << "" << false;
            *row("plural, by its singular: the first form")
                << QByteArray("%d point") << -1 << "%d точка" << true;
            *row("plural, 1") << QByteArray("%d point") << 1 << "%d точка" << true;
            *row("plural, 21") << QByteArray("%d point") << 21 << "%d точка" << true;
            *row("plural, 3") << QByteArray("%d point") << 3 << "%d точки" << true;
            *row("plural, 24") << QByteArray("%d point") << 24 << "%d точки" << true;
            *row("plural, 5") << QByteArray("%d point") << 5 << "%d точек" << true;
            *row("plural, 11") << QByteArray("%d point") << 11 << "%d точек" << true;
            *row("plural, 12") << QByteArray("%d point") << 12 << "%d точек" << true;
            *row("plural, 0") << QByteArray("%d point") << 0 << "%d точек" << true;
            *row("plural, not found") << QByteArray("%d file") << 2 << "" << false;
            // "menu\x04Open" in the file: a lookup without a context does not see it.
            *row("context-free lookup of a msgid that has a context")
                << QByteArray("Open") << -1 << "" << false;
        }
    }
    void lookUp()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, msgid);
        QFETCH(int, n);
        QFETCH(QString, translation);
        QFETCH(bool, found);
        const std::optional<MoCatalogue> catalogue = ReadFile(file);
        QVERIFY(catalogue);
        const char *text = n < 0
                               ? catalogue->Find(msgid.constData())
                               : catalogue->FindPlural(msgid.constData(), static_cast<unsigned>(n));
        QCOMPARE(text != nullptr, found);
        if (found)
            QCOMPARE(QString::fromUtf8(text), translation);
    }

    // Bytes that are no whole catalogue are refused, not read past their end.
    void brokenFilesAreRefused_data()
    {
        QTest::addColumn<int>(
            "keep"); // bytes of the little-endian file kept; -1: all, magic spoiled
        QTest::newRow("empty") << 0;
        QTest::newRow("half a header") << 14;
        QTest::newRow("header only") << 28;
        QTest::newRow("cut before its last string") << -2;
        QTest::newRow("wrong magic") << -1;
    }
    void brokenFilesAreRefused()
    {
        QFETCH(int, keep);
        QFile f(MO_LITTLE_ENDIAN);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        QVERIFY(ReadFile(MO_LITTLE_ENDIAN));
        if (keep == -1)
            bytes[0] = 0;
        else if (keep == -2)
            bytes.chop(2); // the last string's last byte and its NUL
        else
            bytes.truncate(keep);
        QVERIFY(!MoCatalogue::Read(
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))));
    }

    // The catalogue built into the windows (po/ru.po): a library's text in Russian, whatever the
    // locale this test runs in; a text it does not have stays as it is.
    void panelWordsAreTheRussianCatalogue()
    {
        QCOMPARE(QString::fromUtf8(PanelWord("the bus is not open")), "шина не открыта");
        QCOMPARE(QString::fromUtf8(PanelWord("I2C bus %s")), "шина I2C %s");
        QCOMPARE(QString::fromUtf8(PanelWord("no such text in the catalogue")),
                 "no such text in the catalogue");
    }
};

QTEST_GUILESS_MAIN(TestMoCatalogue)
#include "tst_mo_catalogue.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/panel_fixture.h"
#include "tests/panel_test_main.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <vector>

#ifndef LAYOUT_TABLE
#error "LAYOUT_TABLE must give the path of layout.tsv"
#endif

// Where the controls sit. layout.tsv holds one row per control: its name, the class it is
// made of, the control it sits in, and its position and size within that control ("-" where
// the size follows the text). Every control the window builds must be in the table, so a
// control that moves, changes kind or appears from nowhere is caught here.
class TestLayout : public QObject
{
    Q_OBJECT

    static constexpr int Free = -1; // "-" in the table: not fixed

    struct Row
    {
        int line = 0;
        QString name, kind, parent;
        int x = Free, y = Free, width = Free, height = Free;
        QString problem; // why the line could not be read; empty when it could
    };

    static std::vector<Row> ReadTable()
    {
        std::vector<Row> rows;
        QFile file(QStringLiteral(LAYOUT_TABLE));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            Row r;
            r.problem = QStringLiteral("cannot read %1").arg(file.fileName());
            rows.push_back(r);
            return rows;
        }
        bool header = true;
        int line = 0;
        while (!file.atEnd()) {
            const QString text = QString::fromUtf8(file.readLine()).trimmed();
            ++line;
            if (text.isEmpty() || text.startsWith(u'#'))
                continue;
            if (header) { // the column names
                header = false;
                continue;
            }
            const QStringList f = text.split(u'\t');
            Row r;
            r.line = line;
            r.name = f.value(0);
            if (f.size() != 7) {
                r.problem = QStringLiteral("line %1: %2 fields, not 7").arg(line).arg(f.size());
                rows.push_back(r);
                continue;
            }
            r.kind = f[1];
            r.parent = f[2];
            int *numbers[] = {&r.x, &r.y, &r.width, &r.height};
            for (int i = 0; i < 4; ++i) {
                if (f[3 + i] == u"-")
                    continue;
                bool ok = false;
                *numbers[i] = f[3 + i].toInt(&ok);
                if (!ok || *numbers[i] < 0)
                    r.problem = QStringLiteral("line %1: bad number '%2'").arg(line).arg(f[3 + i]);
            }
            rows.push_back(r);
        }
        return rows;
    }

    // The control a widget sits in as the user sees it; Qt's own containers in between (the
    // page control's stack of pages) are passed over.
    static QString ParentName(const QWidget *w)
    {
        const QWidget *parent = w->parentWidget();
        while (parent && parent->objectName().startsWith(QLatin1String("qt_")))
            parent = parent->parentWidget();
        return parent ? parent->objectName() : QStringLiteral("(none)");
    }

    // Qt's own parts are named qt_...; what sits inside one of them (the tab bar's scroll
    // arrows, say) is Qt's too, whatever its name.
    static bool QtOwnPart(const QWidget *w, const QWidget *window)
    {
        for (; w && w != window; w = w->parentWidget())
            if (w->objectName().startsWith(QLatin1String("qt_")))
                return true;
        return false;
    }

    static QString Geometry(int x, int y, int width, int height)
    {
        auto n = [](int v) { return v == Free ? QStringLiteral("-") : QString::number(v); };
        return QStringLiteral("%1, %2, %3 x %4").arg(n(x), n(y), n(width), n(height));
    }

    std::unique_ptr<Panel> panel; // one window, shown, serves every row of the table

private slots:
    void initTestCase()
    {
        panel = std::make_unique<Panel>();
        panel->form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel->form));
    }
    void cleanupTestCase() { panel.reset(); }

    void placement_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("problem");
        for (const Row &r : ReadTable()) {
            const QString tag = r.name.isEmpty() ? QStringLiteral("line %1").arg(r.line) : r.name;
            QTest::newRow(qPrintable(tag))
                << r.name << r.kind << r.parent << r.x << r.y << r.width << r.height << r.problem;
        }
    }
    void placement()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QString, parent);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        const QWidget *w = panel->form.findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(QStringLiteral("the window has no control %1").arg(name)));
        QVERIFY2(w->inherits(kind.toLatin1().constData()),
                 qPrintable(QStringLiteral("%1 is a %2").arg(name, w->metaObject()->className())));
        QCOMPARE(ParentName(w), parent);
        // Only the numbers the table fixes are compared; all of them are shown at once.
        const QRect g = w->geometry();
        const QString actual =
            Geometry(x == Free ? Free : g.x(), y == Free ? Free : g.y(),
                     width == Free ? Free : g.width(), height == Free ? Free : g.height());
        QCOMPARE(actual, Geometry(x, y, width, height));
    }

    // Every named control of the window is in the table, apart from the items of a radio
    // group (<group>_0, <group>_1, ...), Qt's own parts and what they hold, and the status
    // picture.
    void noControlOutsideTheTable()
    {
        QSet<QString> known;
        for (const Row &r : ReadTable())
            known.insert(r.name);
        Panel p;
        p.ticks(1); // the status picture comes with the first tick
        const QRegularExpression item(QStringLiteral("^(.+)_[0-9]+$"));
        QStringList strangers;
        for (const QWidget *w : p.form.findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (name.isEmpty() || known.contains(name) || QtOwnPart(w, &p.form))
                continue;
            if (name == u"StatusPicture" && ParentName(w) == u"RX_Sheet")
                continue;
            const QRegularExpressionMatch m = item.match(name);
            if (m.hasMatch() && known.contains(m.captured(1)) && w->inherits("QRadioButton") &&
                ParentName(w) == m.captured(1))
                continue;
            strangers << QStringLiteral("%1 (%2 in %3)")
                             .arg(name, w->metaObject()->className(), ParentName(w));
        }
        QVERIFY2(strangers.isEmpty(),
                 qPrintable(QStringLiteral("not in the layout table: ") + strangers.join(", ")));
    }

    // The four pages, in the order of their tabs, with their captions.
    void pages()
    {
        const auto *pages = panel->get<QTabWidget>("PageControl");
        QStringList shown;
        for (int i = 0; i < pages->count(); ++i)
            shown << pages->widget(i)->objectName() + u'=' + pages->tabText(i);
        QCOMPARE(shown, QStringList({"MainSheet=Главная", "SetupSheet=Настройки",
                                     "RX_Sheet=Радиоприемник", "InfoSheet=Информация"}));
    }

    // The information page: its text exactly as written, only to be read. The page can be
    // picked by its tab, but a click on the text neither focuses nor selects it.
    void informationPage()
    {
        const QStringList lines = {
            "Данная программа предназначена для проверки ",
            "работоспособности  телевизионных селекторов каналов на основе ",
            "микросхемы  TDA6508(9), например KS-H-148. Она позволяет ",
            "задействовать все документированные функции данной ",
            "микросхемы.",
            "Для подключения селектора к компьютеру используется ",
            "параллельный порт LPT (с адресом 378h). Линии чтения и записи ",
            "SDA, а также синхронизации SCL разделены.",
            "",
            "SDA-вывод из ПК: ~STROBE (вывод 1 порта LPT)",
            "SDA-ввод в ПК:     PaperEnd  (вывод 12 порта LPT)",
            "SCL:                        D3             (вывод 5 порта LPT)",
            "Земля:                    выводы 18-25 порта LPT",
            "",
            "Вывод SDA селектора напрямую подключается к 12 выводу порта ",
            "LPT, а с выводом 1 порта соединен через любой диод (катодом к ",
            "выводу 1 порта).",
            "Вывод SCL селектора напрямую подключается к 5 выводу порта.",
            "Такая схема двунаправленного обмена работает вне зависимости ",
            "от настроек порта.",
            "",
            "ВНИМАНИЕ! Будьте осторожны при подключении, соединения ",
            "проводите при отключенных устройствах! При неосторожном ",
            "обращении LPT порт  и селектор могут быть выведены из строя!",
        };
        Panel p;
        auto *memo = p.get<QPlainTextEdit>("Memo1");
        QCOMPARE(memo->toPlainText(), lines.join(u'\n'));
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->focusPolicy(), Qt::NoFocus);

        p.form.show();
        p.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.form));
        QWindow *window = p.form.windowHandle();
        auto *pages = p.get<QTabWidget>("PageControl");
        auto *sheet = p.get<QWidget>("InfoSheet");
        const int index = pages->indexOf(sheet);
        QVERIFY(pages->isTabEnabled(index));
        const QTabBar *bar = pages->tabBar();
        QTest::mouseClick(window, Qt::LeftButton, {},
                          bar->mapTo(&p.form, bar->tabRect(index).center()));
        QCOMPARE(pages->currentWidget(), sheet);
        QVERIFY(memo->isVisible());

        // Real clicks, through the window, on a word of the first line.
        const QPoint word = memo->viewport()->mapTo(&p.form, QPoint(20, 10));
        QTest::mouseClick(window, Qt::LeftButton, {}, word);
        QVERIFY(!memo->hasFocus());
        QTest::mouseDClick(window, Qt::LeftButton, {}, word);
        QVERIFY(!memo->hasFocus());
        QVERIFY(!memo->textCursor().hasSelection());
    }
};

PANEL_TEST_MAIN(TestLayout)
#include "tst_layout.moc"

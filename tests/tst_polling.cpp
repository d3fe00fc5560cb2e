// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend.h"
#include "tests/panel_fixture.h"
#include "tests/panel_test_main.h"
#include "tuner/tuner_bytes.h"

#include <QApplication>
#include <QPointer>
#include <QTabWidget>

// The 100 ms tick: status read, link and lock display, status picture, and the program's
// handling of exceptions and port faults.
namespace {
// Names the controls that paint, from the moment it is made.
struct PaintCounter : QObject
{
    // Every widget that is already a child of the window gets this object as its event filter;
    // widgets made afterwards, such as a status picture that a later tick creates, are not watched
    // and so can never appear in the list.
    explicit PaintCounter(QWidget &window)
    {
        for (QWidget *w : window.findChildren<QWidget *>())
            w->installEventFilter(this);
    }
    // A paint event adds the sender's object name the first time it is seen, so the list keeps
    // first-paint order without duplicates; unnamed widgets are skipped, and returning false lets
    // every event, paints included, still reach the widget.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && !o->objectName().isEmpty() &&
            !painted.contains(o->objectName()))
            painted << o->objectName();
        return false;
    }
    QStringList painted;
};
} // namespace

class TestPolling : public QObject
{
    Q_OBJECT

    static QColor TextColour(QWidget *w)
    {
        // A line edit draws its text in the Text role while labels use WindowText, so the helper
        // reads the role the given control actually paints with; reading the other role would
        // return a palette default instead of the status colour.
        return w->palette().color(qobject_cast<QLineEdit *>(w) ? QPalette::Text
                                                               : QPalette::WindowText);
    }
    // Null until a tick has made the picture; findChild searches the form recursively, so the
    // check does not depend on which page holds the label.
    static QLabel *Picture(Panel &p) { return p.form.findChild<QLabel *>("StatusPicture"); }

private slots:
    void beforeFirstTick()
    {
        Panel p;
        // A panel that has not ticked yet shows only placeholders, dashes, an empty status edit
        // and no picture, while its timer already runs and NoLink is already set.
        QCOMPARE(p.text("SB_Label"), QString("-----"));
        QCOMPARE(p.text("ADC_Label"), QString("---"));
        QCOMPARE(p.edit("Status_Edit"), QString());
        QCOMPARE(p.text("RX_Status_Label"), QString("---"));
        QVERIFY(!Picture(p));
        QVERIFY(p.form.NoLink);
        QVERIFY(p.form.Timer1->isActive());
        QCOMPARE(p.get<QTabWidget>("PageControl")->currentWidget()->objectName(),
                 QString("MainSheet"));
    }

    void firstTickWithoutSelector()
    {
        Panel p;
        // With the simulated chip absent, the first status read goes unacknowledged.
        p.sim.chip().SetPresent(false);
        p.ticks(1);
        QVERIFY(p.form.NoLink);
        QCOMPARE(p.edit("Status_Edit"), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
        QCOMPARE(TextColour(p.get<QLineEdit>("Status_Edit")), QColor(255, 0, 0));
        // Unknown flags are shown partially checked rather than cleared, so a missing selector is
        // told apart from a status byte with both bits low.
        QCOMPARE(p.get<QCheckBox>("POR_CheckBox")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(p.get<QCheckBox>("PLL_CheckBox")->checkState(), Qt::PartiallyChecked);
        QCOMPARE(p.text("ADC_Label"), QString("---"));
        QCOMPARE(p.text("SB_Label"), QString("-----"));
        QCOMPARE(p.get<QProgressBar>("ADC_ProgressBar")->value(), 0);
        QCOMPARE(p.text("RX_Status_Label"), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
        QCOMPARE(TextColour(p.get<QLabel>("RX_Status_Label")), QColor(255, 0, 0));
        QVERIFY(Picture(p));
        QCOMPARE(Picture(p)->parent()->objectName(), QString("RX_Sheet"));
        // The picture sits on the receiver sheet in a fixed 36 by 36 rectangle; the transparency
        // test reads its bottom-left pixel at y 35 for that size.
        QCOMPARE(Picture(p)->geometry(), QRect(270, 31, 36, 36));
        QVERIFY(p.form.Timer1->isActive());
    }

    void statusByte_data()
    {
        // As the rows expect, bit 7 drives POR, bit 6 the PLL lock, and the low three bits are the
        // ADC value at 25 per step on the bar: 0xC3 gives POR and lock with ADC 3 and a bar of 75,
        // 0x40 lock with ADC 0, and 0x05 neither flag with ADC 5, whose 125 shows as a full 100.
        QTest::addColumn<int>("sb");
        QTest::addColumn<QString>("binary");
        QTest::addColumn<Qt::CheckState>("por");
        QTest::addColumn<Qt::CheckState>("pll");
        // The edit and the label carry their own texts; in every row the label's has one more
        // leading space than the edit's, and both are compared exactly.
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("rxStatus");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("adc");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("picture");
        QTest::newRow("0xC3: reset flag, locked, ADC 3")
            << 0xC3 << "11000011" << Qt::Checked << Qt::Checked << " СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА"
            << "  СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА" << QColor(0, 128, 0) << "3" << 75
            << ":/status_locked.png";
        QTest::newRow("0x05: not locked, ADC 5 shows a full bar")
            << 0x05 << "00000101" << Qt::Unchecked << Qt::Unchecked << "    СК: НЕТ ЗАХВАТА ФАПЧ!"
            << "     СК: НЕТ ЗАХВАТА ФАПЧ!" << QColor(255, 0, 0) << "5" << 100
            << ":/status_no_lock.png";
        QTest::newRow("0x40: locked, ADC 0")
            << 0x40 << "01000000" << Qt::Unchecked << Qt::Checked << " СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА"
            << "  СК: ПЕТЛЯ ФАПЧ ЗАМКНУТА" << QColor(0, 128, 0) << "0" << 0
            << ":/status_locked.png";
    }
    void statusByte()
    {
        QFETCH(int, sb);
        QFETCH(QString, picture);
        Panel p;
        // The chip answers the next status read with exactly this byte.
        p.sim.chip().ForceStatus(static_cast<std::uint8_t>(sb));
        p.ticks(1);
        QVERIFY(!p.form.NoLink);
        // The label spells all eight bits, most significant first: 0xC3 reads 11000011.
        QTEST(p.text("SB_Label"), "binary");
        QTEST(p.get<QCheckBox>("POR_CheckBox")->checkState(), "por");
        QTEST(p.get<QCheckBox>("PLL_CheckBox")->checkState(), "pll");
        QTEST(p.edit("Status_Edit"), "status");
        QTEST(p.text("RX_Status_Label"), "rxStatus");
        // One colour column serves both the edit and the label, so they must agree: green 0,128,0
        // when locked, red when not.
        QTEST(TextColour(p.get<QLineEdit>("Status_Edit")), "colour");
        QTEST(TextColour(p.get<QLabel>("RX_Status_Label")), "colour");
        QTEST(p.text("ADC_Label"), "adc");
        QTEST(p.get<QProgressBar>("ADC_ProgressBar")->value(), "bar");
        // The picture matches the state: tick for locked, triangle for not locked.
        const QImage expected(picture);
        // Both sides are converted to RGB32 so a difference in storage format between the resource
        // image and the shown pixmap does not fail the match; that format drops alpha, which is
        // why the mask is checked separately.
        QCOMPARE(Picture(p)->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }

    // Ten ticks a second must not repaint what has not changed; a change repaints what shows it.
    void tickRepaintsOnlyWhatChanged()
    {
        Panel p;
        p.form.show();
        // Two ticks come first so the first values and the picture are in place and painted before
        // the counter exists; otherwise their first paints would be counted.
        p.ticks(2);
        QApplication::processEvents();
        PaintCounter paints(p.form);
        p.ticks(1);
        QApplication::processEvents();
        // A tick whose status equals the previous one must paint no named control.
        QCOMPARE(paints.painted, QStringList());

        // The idle chip reads 10000010 in the recovery test; 0x42 flips bits 7 and 6 and keeps ADC
        // 2, so the lock displays must repaint while the bar's value stays the same.
        p.sim.chip().ForceStatus(0x42); // now locked
        p.ticks(1);
        QApplication::processEvents();
        QVERIFY2(paints.painted.contains("Status_Edit"), qPrintable(paints.painted.join(' ')));
        QVERIFY(paints.painted.contains("PLL_CheckBox"));
        QVERIFY(!paints.painted.contains("ADC_ProgressBar")); // ADC 2 before and after
    }

    // After a no-connection tick a good reply must clear the grayed boxes and the texts.
    void recoversFromNoConnection()
    {
        Panel p;
        p.sim.chip().SetPresent(false);
        p.ticks(1);
        // Back present, the next tick must replace the partial states and the dashes with the
        // values of the idle status byte 10000010.
        p.sim.chip().SetPresent(true);
        p.ticks(1);
        QCOMPARE(p.get<QCheckBox>("POR_CheckBox")->checkState(), Qt::Checked);
        QCOMPARE(p.get<QCheckBox>("PLL_CheckBox")->checkState(), Qt::Unchecked);
        QCOMPARE(p.text("SB_Label"), QString("10000010"));
        QCOMPARE(p.text("ADC_Label"), QString("2"));
    }

    void pictureCreatedOncePerState()
    {
        Panel p;
        p.ticks(1);
        // QPointer turns null when the label is deleted, which tells a destroyed picture apart
        // from one merely hidden or moved.
        QPointer<QLabel> first = Picture(p);
        QVERIFY(first);
        p.ticks(3);
        // Three more ticks in the same state keep the very same label object.
        QCOMPARE(Picture(p), first.data());
        p.sim.chip().SetPresent(false);
        p.ticks(1);
        QVERIFY(!first); // destroyed and replaced
        QPointer<QLabel> second = Picture(p);
        QVERIFY(second);
        p.ticks(2);
        QCOMPARE(Picture(p), second.data());
        // After the change of state exactly one picture exists, so the old one was not left beside
        // the new.
        QCOMPARE(p.form.findChildren<QLabel *>("StatusPicture").size(), 1);
    }

    // Black, the colour of the bottom-left pixel, is left unpainted.
    void pictureBackgroundIsTransparent()
    {
        Panel p;
        p.ticks(1);
        const QPixmap shown = Picture(p)->pixmap();
        // A null mask would mean the pixmap has no transparent part at all.
        QVERIFY(!shown.mask().isNull());
        const QImage mask = shown.mask().toImage();
        QCOMPARE(mask.pixelIndex(0, 35), 0);  // corner: transparent
        QCOMPARE(mask.pixelIndex(18, 18), 1); // middle of the motif: painted
    }

    void otherAddressShowsNoConnection()
    {
        Panel p;
        p.ticks(1);
        QVERIFY(!p.form.NoLink);
        // The second address button makes the address byte 0xC4, which the simulated chip does not
        // acknowledge, so the next tick falls back to the no-connection display.
        p.get<QRadioButton>("AS_RadioGroup_2")->setChecked(true);
        p.ticks(1);
        // Converting the byte to int lets QCOMPARE compare two ints and print a number on failure.
        QCOMPARE(int{p.form.AB}, 0xC4);
        QVERIFY(p.form.NoLink);
        QCOMPARE(p.edit("Status_Edit"), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
    }

    // A handler's exception is shown with its message, and polling goes on.
    void exceptionFromHandlerIsShown()
    {
        Panel p;
        p.ticks(1);
        // The intermediate-frequency mask pads "12" with blanks, and that padded text is what
        // fails to convert and what the error quotes.
        p.get<QLineEdit>("RX_IF_MaskEdit")->setText("12");
        const auto writesBefore = p.writes().size();
        p.click("Button1");
        QCOMPARE(p.messages.size(), std::size_t{1});
        QCOMPARE(p.messages[0].kind, MessageKind::Error);
        QCOMPARE(p.messages[0].text, QString("'12   ' is not a valid integer value"));
        // The exception ends the handler before any bus write.
        QCOMPARE(p.writes().size(), writesBefore);
        p.sim.chip().SetPresent(false);
        // A 1 ms interval lets QTRY_COMPARE see a tick within its wait; the status text changing
        // proves the timer kept running after the exception.
        p.form.Timer1->setInterval(1);
        QTRY_COMPARE(p.edit("Status_Edit"), QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
    }

    void portThatCannotBeOpenedIsReportedOnce_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("shown");
        QTest::newRow("short name") << "/nonexistent/parport7"
                                    << "/nonexistent/parport7";
        // A very long name is cut in the middle, so the dialog stays narrower than the screen.
        const QString folder = "/nonexistent/" + QString(200, 'd');
        // This name is 222 characters long and is shown as its first 29 characters, an ellipsis
        // and its last 30.
        QTest::newRow("long name")
            << folder + "/parport7"
            << "/nonexistent/" + QString(16, 'd') + "…" + QString(21, 'd') + "/parport7";
    }
    void portThatCannotBeOpenedIsReportedOnce()
    {
        QFETCH(QString, device);
        QFETCH(QString, shown);
        BackendRequest request;
        request.device = device.toStdString();
        request.delay = NoBusDelay;
        // A real port backend on a path that cannot be opened, with no bus delay.
        const auto backend = OpenBackend(request);
        std::vector<QString> messages;
        // The sink captures the local vector by reference, so the form lives in an inner scope and
        // is destroyed before the sink is reset and before the vector goes away.
        SetMessageSink([&](MessageKind, const QString &t) { messages.push_back(t); });
        {
            TForm1 form(backend->master());
            form.Timer1->setInterval(1);
            // At a 1 ms interval the 100 ms wait runs many ticks, yet the fault must reach the
            // sink just once.
            QTest::qWait(100);
            QCOMPARE(messages.size(), std::size_t{1});
            // The message need only contain the shown path, so the words around it can change
            // without breaking the test.
            QVERIFY2(messages[0].contains(shown), qPrintable(messages[0]));
            QVERIFY(form.NoLink);
            QCOMPARE(form.findChild<QLineEdit *>("Status_Edit")->text(),
                     QString("  НЕТ СВЯЗИ С СЕЛЕКТОРОМ!"));
        }
        SetMessageSink({});
    }

    // The trace's fault says what failed and what to do; the panel adds that it goes on.
    void traceFileThatCannotBeCreatedIsReportedOnce()
    {
        BackendRequest request;
        request.kind = BackendRequest::Kind::Simulated;
        request.tracePath = "/nonexistent/bus.vcd";
        request.delay = NoBusDelay;
        // A simulated backend whose trace file lies in a folder that does not exist.
        const auto backend = OpenBackend(request);
        std::vector<QString> messages;
        SetMessageSink([&](MessageKind, const QString &t) { messages.push_back(t); });
        {
            TForm1 form(backend->master());
            form.Timer1->setInterval(1);
            // Many ticks again, and still a single message.
            QTest::qWait(100);
            QCOMPARE(messages.size(), std::size_t{1});
            QCOMPARE(messages[0], QString("Не удалось создать файл трассы шины "
                                          "«/nonexistent/bus.vcd»: такой папки нет. Укажите файл "
                                          "в существующей папке. Трасса шины не записывается. "
                                          "Панель продолжает работу."));
            QVERIFY(!form.NoLink); // the selector answers all the same
        }
        SetMessageSink({});
    }
};

PANEL_TEST_MAIN(TestPolling)
#include "tst_polling.moc"

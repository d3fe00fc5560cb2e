// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sweep_plot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// LOW covers up to 158 MHz inclusive and MID covers up to 442 MHz inclusive. With 1 MHz steps, 159
// MHz is the first MID point and 443 MHz the first HIGH one.
constexpr std::int32_t kLowTopKHz = 158'000;
constexpr std::int32_t kMidTopKHz = 442'000;

// Maps a frequency to band 0, 1 or 2 using inclusive upper limits: 158'000 gives 0, 159'000 gives
// 1, 442'000 gives 1 and 443'000 gives 2.
int BandOf(std::int32_t kHz)
{
    if (kHz <= kLowTopKHz)
        return 0;
    return kHz <= kMidTopKHz ? 1 : 2;
}

// 40–900 MHz in 1 MHz steps as a selector answers it: locking slows towards the top of each
// band, the VCO runs out of range there (no lock), and the chip misses one point at 600 MHz.
std::vector<PlotPoint> Sweep()
{
    std::vector<PlotPoint> points;
    // 40 to 900 MHz inclusive in 1 MHz steps gives 861 points.
    for (std::int32_t kHz = 40'000; kHz <= 900'000; kHz += 1'000) {
        const int band = BandOf(kHz);
        // Each band's span starts at the previous band's limit, so the first MID point (159 MHz)
        // sits at along = 1000 / 284000 ≈ 0.0035 rather than at 0.
        const double start = band == 0 ? 40'000 : band == 1 ? kLowTopKHz : kMidTopKHz;
        const double end = band == 0 ? kLowTopKHz : band == 1 ? kMidTopKHz : 900'000;
        // The fraction of the way through the point's band, from 0 to 1. The last LOW point, 158
        // MHz, gives exactly 1.
        const double along = (kHz - start) / (end - start);
        PlotPoint p{};
        p.frequencyKHz = kHz;
        p.band = band;
        // 612 MHz is the only point marked as not answered.
        p.answered = kHz != 612'000;
        // along < 0.93 cuts LOW from 150 MHz (109740 kHz into its 118000 kHz span), MID from 423
        // MHz and HIGH from 868 MHz. The points above each cut become unlocked.
        p.locked = along < 0.93 && kHz < 880'000;
        // Unlocked points still carry a time, reaching about 32.9 ms at along = 1. The plot must
        // ignore these times for the time axis to end at 30 as svgCarriesTheTexts expects.
        p.lockTimeMs = 2.5 + 30 * std::pow(along, 4) + 0.4 * std::sin(kHz * 0.0009);
        // along = 1 would give code 8, so the min keeps codes within 0–7. For example, along 0.5
        // gives code 4.
        p.adc = std::min(7, static_cast<int>(along * 8));
        points.push_back(p);
    }
    return points;
}

// The words a program gives the plot; the library has none of its own.
PlotLabels Labels()
{
    PlotLabels l;
    l.title = "Развертка 40–900 МГц, шаг 1 МГц, ПЧ 38 МГц";
    l.frequencyAxis = "Частота приема, МГц";
    l.receiverRow = "прием";
    l.oscillatorRow = "гетеродин";
    l.oscillatorNote = "гетеродин = прием + {} МГц";
    l.lockAxis = "Захват ФАПЧ";
    l.lockYes = "есть";
    l.lockNo = "нет";
    l.timeAxis = "Время захвата, мс";
    l.noLockTime = "Захвата нет ни в одной точке";
    l.adcAxis = "АЦП";
    l.adcNote = "АЦП: код 0–7 с вывода ADC";
    l.legendLocked = "захват есть";
    l.legendUnlocked = "захвата нет";
    l.legendNoAnswer = "микросхема не ответила";
    l.emptyNote = "Нет измеренных точек: строить нечего";
    l.bandNames[0] = "LOW";
    l.bandNames[1] = "MID";
    l.bandNames[2] = "HIGH";
    l.decimalSeparator = ",";
    return l;
}

// Wraps the points in a single run with an empty name and no details, the shape most tests pass to
// WriteSweepPlot.
std::vector<PlotRun> One(std::vector<PlotPoint> points) { return {{"", std::move(points), {}}}; }

// The points with the oscillator sent at receiver + IF.
std::vector<PlotPoint> WithOscillator(std::vector<PlotPoint> points, std::int32_t ifKHz)
{
    // Sets each point's oscillator to receiver plus IF; for example, 100'000 + 38'000 gives
    // 138'000 kHz.
    for (PlotPoint &p : points)
        p.oscillatorKHz = p.frequencyKHz + ifKHz;
    return points;
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array, so the signature and prefix checks fail
    // instead of the test aborting.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the SVG's <text> elements; false unless the file is well-formed XML with an
// <svg> root.
bool ReadSvgTexts(const QString &path, QStringList *texts)
{
    // A missing or empty file gives the reader no start element, so root stays true and the
    // function returns false.
    QXmlStreamReader xml(ReadAll(path));
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only the first start element is checked against svg; later elements may be anything.
        if (root && xml.name() != QStringLiteral("svg"))
            return false;
        root = false;
        // readElementText in its default mode reports an error when a <text> holds child elements,
        // which makes the function return false for such files.
        if (xml.name() == QStringLiteral("text"))
            *texts << xml.readElementText();
    }
    // Both conditions are needed: an <svg> root must have been seen, and the parse must have ended
    // without error.
    return !root && !xml.hasError();
}

QStringList SvgTexts(const QString &path)
{
    QStringList texts;
    // The single sentinel entry matches none of the expected labels, and it appears in messages
    // that join the texts.
    if (!ReadSvgTexts(path, &texts))
        return {"not an SVG document"};
    return texts;
}

// Loose thresholds so any strongly green or strongly red shade counts, not only one exact colour.
bool IsGreen(QRgb c) { return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 100; }
bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }

struct Colours
{
    int greenPixels = 0, redPixels = 0, greenColumns = 0;
};

// Counts matching pixels over the whole image. greenColumns counts columns holding at least one
// green pixel, so a missing point shows as fewer such columns. An image that fails to load has
// width 0 and gives all zeros.
Colours CountColours(const QString &path)
{
    const QImage image(path);
    Colours n;
    for (int x = 0; x < image.width(); ++x) {
        bool green = false;
        for (int y = 0; y < image.height(); ++y) {
            const QRgb c = image.pixel(x, y);
            green = green || IsGreen(c);
            n.greenPixels += IsGreen(c);
            n.redPixels += IsRed(c);
        }
        n.greenColumns += green;
    }
    return n;
}

// Every point of Sweep made answered and locked, at 5 ms with ADC code 3, keeping its frequency
// and band.
std::vector<PlotPoint> AllLocked()
{
    std::vector<PlotPoint> points = Sweep();
    for (PlotPoint &p : points)
        p = {p.frequencyKHz, true, true, 5, 3, p.band};
    return points;
}

} // namespace

class TestSweepPlot : public QObject
{
    Q_OBJECT

private slots:
    // Checked first so that later failures cannot come from a temporary folder that was never
    // created.
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void pngIsAPictureOfTheSweep()
    {
        const QString path = dir_.filePath("sweep.png");
        PlotFailure failure;
        QVERIFY(WriteSweepPlot(path.toStdString(), One(Sweep()), Labels(), &failure));
        const QByteArray png = ReadAll(path);
        // The eight-byte PNG signature.
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        // The first chunk's type sits at offset 12, after the 8-byte signature and the chunk's
        // 4-byte length. Width and height follow at 16 and 20 as big-endian 32-bit values, so the
        // picture must be 1200 by 800.
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(Be32(png, 16), 1200u);
        QCOMPARE(Be32(png, 20), 800u);
        const Colours n = CountColours(path);
        // Green comes from the many locked points and red from the unlocked ones at the top of
        // each band.
        QVERIFY(n.greenPixels > 1000);
        QVERIFY(n.redPixels > 100);

        // Shown in the README; written only when asked, so a test run leaves the sources alone.
        const QString example = qEnvironmentVariable("SWEEP_PLOT_EXAMPLE");
        if (!example.isEmpty()) {
            // QFile::copy does not overwrite an existing file, so any earlier copy is removed
            // first.
            QFile::remove(example);
            QVERIFY(QFile::copy(path, example));
        }
    }

    void lockedSweepHasNoRedMarks()
    {
        const QString path = dir_.filePath("locked.png");
        QVERIFY(WriteSweepPlot(path.toStdString(), One(AllLocked()), Labels(), nullptr));
        const Colours n = CountColours(path);
        QVERIFY(n.greenPixels > 1000);
        // No red pixel anywhere in the picture once every point is locked.
        QCOMPARE(n.redPixels, 0);
    }

    // Not answering is not "not locked": the point leaves a gap, not a red mark.
    void unansweredPointIsAGapNotAnUnlockedMark()
    {
        std::vector<PlotPoint> points = AllLocked();
        // Index 430 of 861 is 470 MHz, in HIGH. Both flags are cleared so the test shows that
        // answered decides before locked: drawing the point as unlocked would add red.
        points[points.size() / 2].answered = false;
        points[points.size() / 2].locked = false;
        const QString gap = dir_.filePath("gap.png");
        const QString full = dir_.filePath("full.png");
        QVERIFY(WriteSweepPlot(gap.toStdString(), One(points), Labels(), nullptr));
        QVERIFY(WriteSweepPlot(full.toStdString(), One(AllLocked()), Labels(), nullptr));
        const Colours withGap = CountColours(gap);
        QCOMPARE(withGap.redPixels, 0);
        // The gap must cost at least one column its green, compared with the same sweep drawn
        // whole.
        QVERIFY(withGap.greenColumns < CountColours(full).greenColumns);
    }

    void svgCarriesTheTexts()
    {
        const QString path = dir_.filePath("sweep.svg");
        PlotFailure failure;
        QVERIFY(WriteSweepPlot(path.toStdString(), One(Sweep()), Labels(), &failure));
        QStringList texts;
        QVERIFY(ReadSvgTexts(path, &texts));
        for (const char *text : {"Частота приема, МГц", "Захват ФАПЧ", "Время захвата, мс", "АЦП",
                                 "LOW", "MID", "HIGH", "АЦП: код 0–7 с вывода ADC"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QVERIFY(texts.contains(QString::fromStdString(Labels().title)));
        // Round frequencies on the axis; the time axis ends at a round value above the longest
        // lock time (25.3 ms), not at a timeout.
        QVERIFY(texts.contains("500"));
        QVERIFY(texts.contains("30"));
        // 40 would appear if the time axis were scaled beyond the longest locked time.
        QVERIFY(!texts.contains("40"));
    }

    void titleIsEscapedInTheSvg()
    {
        const QString path = dir_.filePath("escaped.svg");
        PlotLabels labels = Labels();
        // Angle brackets, an ampersand and quotes: reading the file back through the XML parser
        // unescapes them. An exact match therefore shows they were written as entities; raw
        // characters would break the parse and yield the sentinel.
        labels.title = "Развертка <пробная> & \"быстрая\"";
        QVERIFY(WriteSweepPlot(path.toStdString(), One(Sweep()), labels, nullptr));
        QVERIFY(SvgTexts(path).contains(QString::fromStdString(labels.title)));
    }

    // A run's name comes from a file or a scanner: an escape character, which XML cannot carry
    // at all, and a byte that is not UTF-8 are drawn and written as their pictures, and the SVG
    // stays a document.
    void controlCharactersKeepTheSvgWellFormed()
    {
        const QString path = dir_.filePath("control.svg");
        // The first run's name holds ESC (0x1b) and the byte 0xff; its detail holds a tab.
        const std::vector<PlotRun> runs{{"a\x1b[31mb\xff", Sweep(), {"tab\there"}},
                                        {"second", Sweep(), {}}};
        QVERIFY(WriteSweepPlot(path.toStdString(), runs, Labels(), nullptr));
        QStringList texts;
        QVERIFY(ReadSvgTexts(path, &texts));
        // The legend prefixes the run number and two spaces. ESC is expected as U+241B and the
        // invalid byte as U+FFFD.
        QVERIFY2(texts.contains(QString::fromUtf8("1  a\u241b[31mb\ufffd")),
                 qPrintable(texts.join(" | ")));
    }

    void onlyTheBandsSentAreNamed()
    {
        std::vector<PlotPoint> points;
        // Dropping every MID point leaves two bands, so only their two names may appear.
        for (const PlotPoint &p : Sweep())
            if (p.band != 1)
                points.push_back(p);
        const QString path = dir_.filePath("two-bands.svg");
        QVERIFY(WriteSweepPlot(path.toStdString(), One(points), Labels(), nullptr));
        const QStringList texts = SvgTexts(path);
        QVERIFY(texts.contains("LOW"));
        QVERIFY(texts.contains("HIGH"));
        QVERIFY(!texts.contains("MID"));
    }

    // Runs side by side, a sweep of each band as a test plan makes them, share the band
    // boundaries between them: every band named. Runs of one range whose bands change at
    // other points (other band limits) are named by none.
    void bandsOfSeveralRuns_data()
    {
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("a run per band") << true << QStringList{"LOW", "MID", "HIGH"};
        QTest::newRow("other limits") << false << QStringList{};
    }
    void bandsOfSeveralRuns()
    {
        QFETCH(bool, sideBySide);
        QFETCH(QStringList, named);
        std::vector<PlotRun> runs;
        if (sideBySide) {
            for (int band = 0; band < 3; ++band) {
                std::vector<PlotPoint> points;
                for (const PlotPoint &p : Sweep())
                    if (p.band == band)
                        points.push_back(p);
                // Each run holds exactly one band's points, so together the runs cover the sweep
                // without overlapping.
                runs.push_back({"band " + std::to_string(band), points, {}});
            }
        } else {
            std::vector<PlotPoint> later = Sweep();
            for (PlotPoint &p : later)
                p.band = p.frequencyKHz <= 170'000 ? 0 : p.frequencyKHz <= 460'000 ? 1 : 2;
            runs = {{"before", Sweep(), {}}, {"after", later, {}}};
        }
        const QString path = dir_.filePath("bands.svg");
        QVERIFY(WriteSweepPlot(path.toStdString(), runs, Labels(), nullptr));
        const QStringList texts = SvgTexts(path);
        QStringList found;
        for (const char *name : {"LOW", "MID", "HIGH"})
            if (texts.contains(name))
                found << name;
        // Compared as a list in LOW, MID, HIGH order, so an extra or missing name fails.
        QCOMPARE(found, named);
    }

    void extensionInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        // The extension matches regardless of case. Each format is recognised by its first bytes:
        // the PNG signature, an XML declaration, or the PDF header.
        QTest::newRow("PNG") << "PLOT.PNG" << QByteArray("\x89PNG");
        QTest::newRow("Svg") << "plot.Svg" << QByteArray("<?xml");
        QTest::newRow("Pdf") << "plot.Pdf" << QByteArray("%PDF-");
    }
    void extensionInAnyCase()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        const QString path = dir_.filePath(name);
        QVERIFY(WriteSweepPlot(path.toStdString(), One(Sweep()), Labels(), nullptr));
        QVERIFY(ReadAll(path).startsWith(start));
    }

    void otherExtensionsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        // Only the text after the last dot of the file name itself counts: "plot.png.txt" gives
        // ".txt", and a dot only in the folder gives none.
        QTest::addColumn<QString>("extension"); // as the failure names it
        QTest::newRow("jpg") << "plot.jpg"
                             << ".jpg";
        QTest::newRow("none") << "plot"
                              << "";
        QTest::newRow("png then more") << "plot.png.txt"
                                       << ".txt";
        QTest::newRow("dot only in the folder") << "plots.svg/plot"
                                                << "";
    }
    void otherExtensionsAreRefused()
    {
        QFETCH(QString, name);
        // Created for every row, so the folder in the "plots.svg/plot" row exists and the refusal
        // can only come from the name.
        QDir(dir_.path()).mkpath("plots.svg");
        QFETCH(QString, extension);
        const QString path = dir_.filePath(name);
        PlotFailure failure;
        QVERIFY(!WriteSweepPlot(path.toStdString(), One(Sweep()), Labels(), &failure));
        QCOMPARE(failure.reason, PlotFailure::Reason::Extension);
        QCOMPARE(QString::fromStdString(failure.extension), extension);
        QVERIFY(!IsPlotFileName(path.toStdString()));
        // A refused name must leave no file behind.
        QVERIFY(!QFile::exists(path));
    }

    void unwritablePlacesAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("error");
        QTest::newRow("no such folder") << "nowhere/plot.png" << ENOENT;
        // A folder carrying a plot extension fails when the file is opened, with errno EISDIR. It
        // is checked for both SVG and PDF.
        QTest::newRow("a folder") << "folder.svg" << EISDIR;
        QTest::newRow("a folder, PDF") << "folder.pdf" << EISDIR;
    }
    void unwritablePlacesAreReported()
    {
        QFETCH(QString, name);
        QFETCH(int, error);
        QDir(dir_.path()).mkpath("folder.svg");
        QDir(dir_.path()).mkpath("folder.pdf");
        PlotFailure failure;
        QVERIFY(
            !WriteSweepPlot(dir_.filePath(name).toStdString(), One(Sweep()), Labels(), &failure));
        QCOMPARE(failure.reason, PlotFailure::Reason::File);
        QCOMPARE(failure.error, error);
    }

    void failureWithoutAnErrorString()
    {
        // A null failure pointer is accepted on the failure path too.
        QVERIFY(!WriteSweepPlot(dir_.filePath("nowhere/plot.png").toStdString(), One(Sweep()),
                                Labels(), nullptr));
    }

    void onePoint()
    {
        // A single MID point at 433.92 MHz. Its frequency axis spans ±0.5 MHz around it, as the
        // ticks row "one point's axis" shows.
        const std::vector<PlotPoint> one{{433'920, true, true, 4.2, 5, 1}};
        const QString png = dir_.filePath("one.png");
        const QString svg = dir_.filePath("one.svg");
        QVERIFY(WriteSweepPlot(png.toStdString(), One(one), Labels(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), One(one), Labels(), nullptr));
        QVERIFY(CountColours(png).greenPixels > 100);
        QVERIFY(SvgTexts(svg).contains("MID"));
    }

    // No points still gives a file, with the panels and a note saying there is nothing in them.
    void zeroPointsGiveAnEmptyPlotWithANote()
    {
        const QString png = dir_.filePath("none.png");
        const QString svg = dir_.filePath("none.svg");
        // A run with no points, written in both formats.
        QVERIFY(WriteSweepPlot(png.toStdString(), One({}), Labels(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), One({}), Labels(), nullptr));
        QVERIFY(ReadAll(png).startsWith("\x89PNG"));
        const QStringList texts = SvgTexts(svg);
        // Matched by its start only, so the note may carry more text after the caller's words.
        const auto isNote = [](const QString &t) { return t.startsWith("Нет измеренных точек"); };
        QVERIFY(std::any_of(texts.begin(), texts.end(), isNote));
        // The ADC panel's caption shows that the empty panels are still drawn.
        QVERIFY(texts.contains("АЦП"));
    }

    void orderOfThePointsDoesNotMatter()
    {
        std::vector<PlotPoint> reversed = Sweep();
        std::reverse(reversed.begin(), reversed.end());
        const QString a = dir_.filePath("up.png");
        const QString b = dir_.filePath("down.png");
        QVERIFY(WriteSweepPlot(a.toStdString(), One(Sweep()), Labels(), nullptr));
        QVERIFY(WriteSweepPlot(b.toStdString(), One(reversed), Labels(), nullptr));
        // The files must match byte for byte, so nothing in the output may depend on the order the
        // points arrive in.
        QCOMPARE(ReadAll(a), ReadAll(b));
    }

    // A long fine sweep with the lock flipping every few points, odd values included.
    void twentyThousandPoints()
    {
        std::vector<PlotPoint> points;
        for (int i = 0; i < 20'000; ++i) {
            // 42 kHz steps from 50 MHz reach about 889.96 MHz. Every 97th point is unanswered and
            // every 5th unlocked; ADC codes run from -2 to 8, beyond 0–7.
            const std::int32_t kHz = 50'000 + i * 42;
            points.push_back(
                {kHz, i % 97 != 0, i % 5 != 0, (i % 40) * 1.25, i % 11 - 2, BandOf(kHz)});
        }
        // A NaN and a huge lock time must not stop either format from being written.
        points[7].lockTimeMs = std::nan("");
        points[9].lockTimeMs = 1e9;
        const QString png = dir_.filePath("many.png");
        const QString svg = dir_.filePath("many.svg");
        QVERIFY(WriteSweepPlot(png.toStdString(), One(points), Labels(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), One(points), Labels(), nullptr));
        QVERIFY(ReadAll(png).startsWith("\x89PNG"));
        QVERIFY(SvgTexts(svg).contains("HIGH"));
    }

    void ticks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("ticks");
        // The count is a target, not an exact number. The steps come out as 10, 100, 0.05, 0.1 and
        // 2, and only ticks inside [lo, hi] are returned: 0 is not among the frequency ticks.
        QTest::newRow("time axis") << 0.0 << 50.0 << 6 << QList<double>{0, 10, 20, 30, 40, 50};
        QTest::newRow("frequency axis")
            << 39.5 << 900.5 << 12 << QList<double>{100, 200, 300, 400, 500, 600, 700, 800, 900};
        QTest::newRow("fractions")
            << 0.1 << 0.35 << 5 << QList<double>{0.1, 0.15, 0.2, 0.25, 0.3, 0.35};
        QTest::newRow("one point's axis")
            << 433.42 << 434.42 << 12
            << QList<double>{433.5, 433.6, 433.7, 433.8, 433.9, 434.0, 434.1, 434.2, 434.3, 434.4};
        QTest::newRow("negative") << -3.0 << 3.0 << 3 << QList<double>{-2, 0, 2};
        // An empty range or a NaN bound gives no ticks at all.
        QTest::newRow("empty range") << 5.0 << 5.0 << 6 << QList<double>{};
        QTest::newRow("not a number") << std::nan("") << 5.0 << 6 << QList<double>{};
    }
    void ticks()
    {
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(int, count);
        QFETCH(QList<double>, ticks);
        const std::vector<double> got = PlotTicks(lo, hi, count);
        QCOMPARE(got.size(), static_cast<std::size_t>(ticks.size()));
        for (std::size_t i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got[i] - ticks[i]) < 1e-9, qPrintable(QString::number(got[i])));
    }

    void bandBoundariesAreMidpointsInFrequencyOrder()
    {
        // Deliberately out of order. Sorted, the points run 100 and 150 (LOW), 200 and 300 (MID),
        // then 450.5 (HIGH, unanswered). The boundaries are (150 + 200) / 2 = 175'000 and (300 +
        // 450.5) / 2 = 375'250, so an unanswered point still marks its band.
        const std::vector<PlotPoint> points{{200'000, true, true, 1, 0, 1},
                                            {100'000, true, true, 1, 0, 0},
                                            {150'000, true, true, 1, 0, 0},
                                            {450'500, false, false, 0, 0, 2},
                                            {300'000, true, true, 1, 0, 1}};
        QCOMPARE(PlotBandBoundariesKHz(points), (std::vector<double>{175'000, 375'250}));
        // Three bands in the full sweep give two boundaries, at 158.5 and 442.5 MHz.
        QVERIFY(PlotBandBoundariesKHz(AllLocked()).size() == 2);
        QVERIFY(PlotBandBoundariesKHz({}).empty());
    }

    // The time axis follows the measured lock times; unlocked points (no time) and the
    // timeout play no part.
    void timeAxisTop_data()
    {
        QTest::addColumn<QList<double>>("lockedTimes");
        QTest::addColumn<double>("top");
        // Longest locked time and expected top: 7.4 gives 8, 40.5 gives 50, 0.9 gives 1. With
        // nothing locked the top is 1.
        QTest::newRow("7.4 ms") << QList<double>{2, 7.4} << 8.0;
        QTest::newRow("40.5 ms") << QList<double>{7.4, 40.5} << 50.0;
        QTest::newRow("0.9 ms") << QList<double>{0.3, 0.9} << 1.0;
        QTest::newRow("nothing locked") << QList<double>{} << 1.0;
    }
    void timeAxisTop()
    {
        QFETCH(QList<double>, lockedTimes);
        QFETCH(double, top);
        // Present in every row: an answered but unlocked point with 1e6 ms, and an unanswered one.
        // The expected tops show that neither counts.
        std::vector<PlotPoint> points{{100'000, true, false, 1e6, 2, 0},
                                      {100'050, false, false, 0, 0, 0}};
        for (double t : lockedTimes)
            points.push_back({100'000, true, true, t, 2, 0});
        QCOMPARE(PlotTimeAxisTop(One(points)), top);
    }

    // Unlocked points are red in the lock panel only: the time panel (from y 212 to 470 in a
    // picture of one run) has no mark for them.
    void unlockedPointsLeaveNoMarkInTheTimePanel()
    {
        const QString path = dir_.filePath("unlocked.png");
        QVERIFY(WriteSweepPlot(path.toStdString(), One(Sweep()), Labels(), nullptr));
        const QImage image(path);
        int inLockPanel = 0, inTimePanel = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (IsRed(image.pixel(x, y)))
                    ++(y < 200 ? inLockPanel : inTimePanel);
        QVERIFY(inLockPanel > 100);
        QCOMPARE(inTimePanel, 0);
    }

    // Every word on the picture is the caller's: with labels in English, no Cyrillic letter.
    void everyWordComesFromTheCaller()
    {
        PlotLabels l;
        l.title = "Sweep";
        l.frequencyAxis = "Frequency, MHz";
        l.receiverRow = "RF";
        l.oscillatorRow = "LO";
        // The {} is filled with the IF in MHz: 38'000 kHz becomes "38" in "LO = RF + 38 MHz".
        l.oscillatorNote = "LO = RF + {} MHz";
        l.lockAxis = "PLL lock";
        l.lockYes = "yes";
        l.lockNo = "no";
        l.timeAxis = "Lock time, ms";
        l.noLockTime = "never locked";
        l.adcAxis = "ADC";
        l.adcNote = "ADC code";
        l.legendLocked = "locked";
        l.legendUnlocked = "not locked";
        l.legendNoAnswer = "no answer";
        l.emptyNote = "no points";
        l.bandNames[0] = "L";
        l.bandNames[1] = "M";
        l.bandNames[2] = "H";
        const std::vector<PlotRun> runs{
            {"before", WithOscillator(Sweep(), 38'000), {"IF 38 MHz", "20 uA"}},
            {"after", WithOscillator(AllLocked(), 38'000), {"IF 38 MHz", "100 uA"}}};
        const QString path = dir_.filePath("english.svg");
        QVERIFY(WriteSweepPlot(path.toStdString(), runs, l, nullptr));
        const QStringList texts = SvgTexts(path);
        for (const char *text : {"Sweep", "PLL lock", "Lock time, ms", "ADC", "ADC code", "LO",
                                 "LO = RF + 38 MHz", "1  before", "2  after", "no answer"})
            QVERIFY2(texts.contains(text), text);
        // Any Cyrillic letter in any text element fails, wherever it appears in the picture.
        for (const QString &t : texts)
            for (const QChar ch : t)
                QVERIFY2(ch.script() != QChar::Script_Cyrillic, qPrintable(t));
    }

    // Under the receiver's ticks the oscillator's, when every point has its oscillator at one
    // distance from its receiver frequency.
    void oscillatorAxis_data()
    {
        QTest::addColumn<QList<int>>("ifKHz");  // one run each; -1: no oscillator given
        QTest::addColumn<QString>("note");      // empty: no oscillator axis
        QTest::addColumn<QString>("separator"); // the caller's decimal separator
        // The IF is written in MHz with the caller's separator: 38'900 kHz gives "38,9" with a
        // comma and "38.9" with a point.
        QTest::newRow("IF 38 MHz") << QList<int>{38'000} << "гетеродин = прием + 38 МГц"
                                   << ",";
        QTest::newRow("IF 38.9 MHz") << QList<int>{38'900} << "гетеродин = прием + 38,9 МГц"
                                     << ",";
        QTest::newRow("IF 38.9 MHz, the caller's point")
            << QList<int>{38'900} << "гетеродин = прием + 38.9 МГц"
            << ".";
        QTest::newRow("two runs, one IF")
            << QList<int>{38'000, 38'000} << "гетеродин = прием + 38 МГц"
            << ",";
        // Runs with different IFs get no oscillator axis, so neither its note nor its row caption
        // may appear.
        QTest::newRow("two runs, two IFs") << QList<int>{38'000, 36'150} << ""
                                           << ",";
        QTest::newRow("oscillator unknown") << QList<int>{-1} << ""
                                            << ",";
    }
    void oscillatorAxis()
    {
        QFETCH(QList<int>, ifKHz);
        QFETCH(QString, note);
        QFETCH(QString, separator);
        std::vector<PlotRun> runs;
        for (int f : ifKHz)
            runs.push_back({"", f < 0 ? Sweep() : WithOscillator(Sweep(), f), {}});
        const QString path = dir_.filePath("oscillator.svg");
        PlotLabels labels = Labels();
        labels.decimalSeparator = separator.toStdString();
        QVERIFY(WriteSweepPlot(path.toStdString(), runs, labels, nullptr));
        const QStringList texts = SvgTexts(path);
        // The row caption appears exactly when the note does.
        QCOMPARE(texts.contains("гетеродин"), !note.isEmpty());
        if (!note.isEmpty())
            QVERIFY2(texts.contains(note), qPrintable(texts.join(" | ")));
    }

    // A sweep cut short at 88 MHz (the port lost): the axis starts at 45, whose label would sit
    // at the panels' left edge, into the row's caption "прием"; it is left out, 50 is not, and
    // the oscillator's row, whose first label (85) is clear of its caption, keeps it.
    void firstTickGivesWayToTheRowCaption()
    {
        std::vector<PlotPoint> points;
        // 46 to 88 MHz in 2 MHz steps, all in LOW, with the oscillator 38 MHz above, from 84 to
        // 126 MHz.
        for (std::int32_t kHz = 46'000; kHz <= 88'000; kHz += 2'000)
            points.push_back({kHz, true, true, 1, 2, 0, kHz + 38'000});
        const QString path = dir_.filePath("cut-short.svg");
        QVERIFY(WriteSweepPlot(path.toStdString(), One(points), Labels(), nullptr));
        const QStringList texts = SvgTexts(path);
        QVERIFY2(!texts.contains("45"), qPrintable(texts.join(" | ")));
        for (const char *text : {"прием", "50", "гетеродин"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QCOMPARE(texts.count("85"), 2); // the receiver's last label and the oscillator's first
        // 125 is the oscillator row's last tick inside 84 to 126 MHz.
        QVERIFY(texts.contains("125"));
    }

    // A comparison: each run named in the legend by its number and name, drawn in its colour
    // (the second one orange), its details under the panels.
    void runsAreComparedOnOnePicture()
    {
        std::vector<PlotPoint> after = AllLocked();
        for (PlotPoint &p : after)
            p.lockTimeMs = 3;
        const std::vector<PlotRun> runs{{"SN 0042 до ремонта", Sweep(), {"ток накачки 20 мкА"}},
                                        {"SN 0042 после ремонта", after, {"ток накачки 100 мкА"}},
                                        {"c.csv", AllLocked(), {}}};
        const QString svg = dir_.filePath("three.svg");
        const QString png = dir_.filePath("three.png");
        QVERIFY(WriteSweepPlot(svg.toStdString(), runs, Labels(), nullptr));
        QVERIFY(WriteSweepPlot(png.toStdString(), runs, Labels(), nullptr));
        const QStringList texts = SvgTexts(svg);
        for (const char *text : {"1  SN 0042 до ремонта", "2  SN 0042 после ремонта", "3  c.csv",
                                 "ток накачки 20 мкА", "ток накачки 100 мкА"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        const QImage image(png);
        int orange = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Strong red with medium green and little blue counts as orange.
                orange += qRed(c) > 200 && qGreen(c) > 100 && qGreen(c) < 160 && qBlue(c) < 50;
            }
        // At least 500 orange pixels, from the second run's marks.
        QVERIFY(orange > 500);
    }

    // Details too long for one line go on to the next, every phrase whole.
    void detailsAreLaidOutInLines()
    {
        std::vector<std::string> details;
        // Thirty phrases, too many for one line under the panels.
        for (int i = 0; i < 30; ++i)
            details.push_back("сведение номер " + std::to_string(i));
        const QString path = dir_.filePath("details.svg");
        QVERIFY(
            WriteSweepPlot(path.toStdString(), {{"запись", Sweep(), details}}, Labels(), nullptr));
        QStringList lines;
        // Only lines beginning with a phrase are kept.
        for (const QString &t : SvgTexts(path))
            if (t.startsWith("сведение номер"))
                lines << t;
        QVERIFY(lines.size() >= 2);
        // Rejoining the lines with "; " and splitting again must give back all 30 phrases, in
        // order. A phrase cut across two lines would change the count or the last entry.
        QStringList phrases = lines.join("; ").split("; ");
        QCOMPARE(phrases.size(), 30);
        QCOMPARE(phrases.last(), "сведение номер 29");
    }

    void fileExtensions()
    {
        const auto exts = PlotFileExtensions();
        // Exactly these three, in this order, copied into a vector so they compare as a list.
        QCOMPARE(std::vector<std::string_view>(exts.begin(), exts.end()),
                 (std::vector<std::string_view>{".png", ".svg", ".pdf"}));
    }

    void plotFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("good");
        QTest::newRow("png") << "sweep.png" << true;
        // The folders in these names need not exist: the check looks only at the name.
        QTest::newRow("SVG") << "runs/SWEEP.SVG" << true;
        QTest::newRow("pdf") << "sweep.pdf" << true;
        QTest::newRow("jpg") << "sweep.jpg" << false;
        QTest::newRow("no extension") << "sweep" << false;
        QTest::newRow("only the folder's") << "plots.pdf/sweep" << false;
    }
    void plotFileNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, good);
        QCOMPARE(IsPlotFileName(name.toStdString()), good);
    }

    // The PDF keeps its texts as text: pdftotext finds them.
    void pdfTextIsSearchable()
    {
        const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
        // Skipped, not failed, where the tool is missing.
        if (pdftotext.isEmpty())
            QSKIP("pdftotext is not installed (Debian: poppler-utils)");
        const QString path = dir_.filePath("sweep.pdf");
        QVERIFY(WriteSweepPlot(path.toStdString(), {{"SN 0042", Sweep(), {"ток накачки 20 мкА"}}},
                               Labels(), nullptr));
        QProcess p;
        // "-" sends the extracted text to standard output.
        p.start(pdftotext, {path, "-"});
        // Waits at most 30 seconds for the tool.
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const char *t : {"Развертка 40–900 МГц", "Частота приема, МГц", "ток накачки 20 мкА"})
            QVERIFY2(text.contains(QString::fromUtf8(t)), qPrintable(text));
    }

private:
    // Reads four bytes as a big-endian number, for example 00 00 04 B0 gives 1200. The quint8 cast
    // prevents a byte such as 0x89 from sign-extending where char is signed.
    static quint32 Be32(const QByteArray &bytes, int at)
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | static_cast<quint8>(bytes[at + i]);
        return v;
    }

    // One folder shared by every slot and data row. Rows that reuse a name overwrite the earlier
    // file, and the folder is deleted with the test object.
    QTemporaryDir dir_;
};

// Runs the slots under a core application with no GUI. The .moc include supplies the meta-object
// for the Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSweepPlot)
#include "tst_sweep_plot.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "plot/sweep_plot.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int32_t kLowTopKHz = 158'000;
constexpr std::int32_t kMidTopKHz = 442'000;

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
    for (std::int32_t kHz = 40'000; kHz <= 900'000; kHz += 1'000) {
        const int band = BandOf(kHz);
        const double start = band == 0 ? 40'000 : band == 1 ? kLowTopKHz : kMidTopKHz;
        const double end = band == 0 ? kLowTopKHz : band == 1 ? kMidTopKHz : 900'000;
        const double along = (kHz - start) / (end - start);
        PlotPoint p{};
        p.frequencyKHz = kHz;
        p.band = band;
        p.answered = kHz != 612'000;
        p.locked = along < 0.93 && kHz < 880'000;
        p.lockTimeMs = 2.5 + 30 * std::pow(along, 4) + 0.4 * std::sin(kHz * 0.0009);
        p.adc = std::min(7, static_cast<int>(along * 8));
        points.push_back(p);
    }
    return points;
}

PlotInfo Info() { return {"Развертка 40–900 МГц, шаг 1 МГц, ПЧ 38 МГц", 50}; }

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts of the SVG's <text> elements; false unless the file is well-formed XML with an
// <svg> root.
bool ReadSvgTexts(const QString &path, QStringList *texts)
{
    QXmlStreamReader xml(ReadAll(path));
    bool root = true;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (root && xml.name() != QStringLiteral("svg"))
            return false;
        root = false;
        if (xml.name() == QStringLiteral("text"))
            *texts << xml.readElementText();
    }
    return !root && !xml.hasError();
}

QStringList SvgTexts(const QString &path)
{
    QStringList texts;
    if (!ReadSvgTexts(path, &texts))
        return {"not an SVG document"};
    return texts;
}

bool IsGreen(QRgb c) { return qGreen(c) > 120 && qRed(c) < 80 && qBlue(c) < 100; }
bool IsRed(QRgb c) { return qRed(c) > 180 && qGreen(c) < 80 && qBlue(c) < 80; }

struct Colours
{
    int greenPixels = 0, redPixels = 0, greenColumns = 0;
};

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
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void pngIsAPictureOfTheSweep()
    {
        const QString path = dir_.filePath("sweep.png");
        std::string error;
        QVERIFY2(WriteSweepPlot(path.toStdString(), Sweep(), Info(), &error), error.c_str());
        const QByteArray png = ReadAll(path);
        QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
        QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
        QCOMPARE(Be32(png, 16), 1200u);
        QCOMPARE(Be32(png, 20), 800u);
        const Colours n = CountColours(path);
        QVERIFY(n.greenPixels > 1000);
        QVERIFY(n.redPixels > 100);

        // Shown in the README; written only when asked, so a test run leaves the sources alone.
        const QString example = qEnvironmentVariable("SWEEP_PLOT_EXAMPLE");
        if (!example.isEmpty()) {
            QFile::remove(example);
            QVERIFY(QFile::copy(path, example));
        }
    }

    void lockedSweepHasNoRedMarks()
    {
        const QString path = dir_.filePath("locked.png");
        QVERIFY(WriteSweepPlot(path.toStdString(), AllLocked(), Info(), nullptr));
        const Colours n = CountColours(path);
        QVERIFY(n.greenPixels > 1000);
        QCOMPARE(n.redPixels, 0);
    }

    // Not answering is not "not locked": the point leaves a gap, not a red mark.
    void unansweredPointIsAGapNotAnUnlockedMark()
    {
        std::vector<PlotPoint> points = AllLocked();
        points[points.size() / 2].answered = false;
        points[points.size() / 2].locked = false;
        const QString gap = dir_.filePath("gap.png");
        const QString full = dir_.filePath("full.png");
        QVERIFY(WriteSweepPlot(gap.toStdString(), points, Info(), nullptr));
        QVERIFY(WriteSweepPlot(full.toStdString(), AllLocked(), Info(), nullptr));
        const Colours withGap = CountColours(gap);
        QCOMPARE(withGap.redPixels, 0);
        QVERIFY(withGap.greenColumns < CountColours(full).greenColumns);
    }

    void svgCarriesTheTexts()
    {
        const QString path = dir_.filePath("sweep.svg");
        std::string error;
        QVERIFY2(WriteSweepPlot(path.toStdString(), Sweep(), Info(), &error), error.c_str());
        QStringList texts;
        QVERIFY(ReadSvgTexts(path, &texts));
        for (const char *text : {"Частота приема, МГц", "Захват ФАПЧ", "Время захвата, мс", "АЦП",
                                 "LOW", "MID", "HIGH"})
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        QVERIFY(texts.contains(QString::fromStdString(Info().title)));
        // Round frequencies on the axis, the timeout at the top of the time axis.
        QVERIFY(texts.contains("500"));
        QVERIFY(texts.contains("50"));
    }

    void titleIsEscapedInTheSvg()
    {
        const QString path = dir_.filePath("escaped.svg");
        const PlotInfo info{"Развертка <пробная> & \"быстрая\"", 50};
        QVERIFY(WriteSweepPlot(path.toStdString(), Sweep(), info, nullptr));
        QVERIFY(SvgTexts(path).contains(QString::fromStdString(info.title)));
    }

    void onlyTheBandsSentAreNamed()
    {
        std::vector<PlotPoint> points;
        for (const PlotPoint &p : Sweep())
            if (p.band != 1)
                points.push_back(p);
        const QString path = dir_.filePath("two-bands.svg");
        QVERIFY(WriteSweepPlot(path.toStdString(), points, Info(), nullptr));
        const QStringList texts = SvgTexts(path);
        QVERIFY(texts.contains("LOW"));
        QVERIFY(texts.contains("HIGH"));
        QVERIFY(!texts.contains("MID"));
    }

    void extensionInAnyCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("PNG") << "PLOT.PNG" << QByteArray("\x89PNG");
        QTest::newRow("Svg") << "plot.Svg" << QByteArray("<?xml");
    }
    void extensionInAnyCase()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, start);
        const QString path = dir_.filePath(name);
        QVERIFY(WriteSweepPlot(path.toStdString(), Sweep(), Info(), nullptr));
        QVERIFY(ReadAll(path).startsWith(start));
    }

    void otherExtensionsAreRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("jpg") << "plot.jpg";
        QTest::newRow("none") << "plot";
        QTest::newRow("png then more") << "plot.png.txt";
        QTest::newRow("dot only in the folder") << "plots.svg/plot";
    }
    void otherExtensionsAreRefused()
    {
        QFETCH(QString, name);
        QDir(dir_.path()).mkpath("plots.svg");
        const QString path = dir_.filePath(name);
        std::string error;
        QVERIFY(!WriteSweepPlot(path.toStdString(), Sweep(), Info(), &error));
        const QString message = QString::fromStdString(error);
        QVERIFY2(message.contains(name), error.c_str());
        QVERIFY2(message.contains(".png") && message.contains(".svg"), error.c_str());
        QVERIFY2(message.startsWith("Не удалось"), error.c_str());
        QVERIFY(!QFile::exists(path));
    }

    void unwritablePlacesAreReported_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no such folder") << "nowhere/plot.png"
                                        << "такой папки нет";
        QTest::newRow("a folder") << "folder.svg"
                                  << "это папка";
    }
    void unwritablePlacesAreReported()
    {
        QFETCH(QString, name);
        QFETCH(QString, cause);
        QDir(dir_.path()).mkpath("folder.svg");
        std::string error;
        QVERIFY(!WriteSweepPlot(dir_.filePath(name).toStdString(), Sweep(), Info(), &error));
        const QString message = QString::fromStdString(error);
        QVERIFY2(message.contains(name), error.c_str());
        QVERIFY2(message.contains(cause), error.c_str());
        QVERIFY2(message.contains("Укажите"), error.c_str());
    }

    void failureWithoutAnErrorString()
    {
        QVERIFY(!WriteSweepPlot(dir_.filePath("nowhere/plot.png").toStdString(), Sweep(), Info(),
                                nullptr));
    }

    void onePoint()
    {
        const std::vector<PlotPoint> one{{433'920, true, true, 4.2, 5, 1}};
        const QString png = dir_.filePath("one.png");
        const QString svg = dir_.filePath("one.svg");
        QVERIFY(WriteSweepPlot(png.toStdString(), one, Info(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), one, Info(), nullptr));
        QVERIFY(CountColours(png).greenPixels > 100);
        QVERIFY(SvgTexts(svg).contains("MID"));
    }

    // No points still gives a file, with the panels and a note saying there is nothing in them.
    void zeroPointsGiveAnEmptyPlotWithANote()
    {
        const QString png = dir_.filePath("none.png");
        const QString svg = dir_.filePath("none.svg");
        QVERIFY(WriteSweepPlot(png.toStdString(), {}, Info(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), {}, Info(), nullptr));
        QVERIFY(ReadAll(png).startsWith("\x89PNG"));
        const QStringList texts = SvgTexts(svg);
        const auto isNote = [](const QString &t) { return t.startsWith("Нет измеренных точек"); };
        QVERIFY(std::any_of(texts.begin(), texts.end(), isNote));
        QVERIFY(texts.contains("АЦП"));
    }

    void orderOfThePointsDoesNotMatter()
    {
        std::vector<PlotPoint> reversed = Sweep();
        std::reverse(reversed.begin(), reversed.end());
        const QString a = dir_.filePath("up.png");
        const QString b = dir_.filePath("down.png");
        QVERIFY(WriteSweepPlot(a.toStdString(), Sweep(), Info(), nullptr));
        QVERIFY(WriteSweepPlot(b.toStdString(), reversed, Info(), nullptr));
        QCOMPARE(ReadAll(a), ReadAll(b));
    }

    // A long fine sweep with the lock flipping every few points, odd values included.
    void twentyThousandPoints()
    {
        std::vector<PlotPoint> points;
        for (int i = 0; i < 20'000; ++i) {
            const std::int32_t kHz = 50'000 + i * 42;
            points.push_back(
                {kHz, i % 97 != 0, i % 5 != 0, (i % 40) * 1.25, i % 11 - 2, BandOf(kHz)});
        }
        points[7].lockTimeMs = std::nan("");
        points[9].lockTimeMs = 1e9;
        const QString png = dir_.filePath("many.png");
        const QString svg = dir_.filePath("many.svg");
        QVERIFY(WriteSweepPlot(png.toStdString(), points, Info(), nullptr));
        QVERIFY(WriteSweepPlot(svg.toStdString(), points, Info(), nullptr));
        QVERIFY(ReadAll(png).startsWith("\x89PNG"));
        QVERIFY(SvgTexts(svg).contains("HIGH"));
    }

    void ticks_data()
    {
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("ticks");
        QTest::newRow("time axis") << 0.0 << 50.0 << 6 << QList<double>{0, 10, 20, 30, 40, 50};
        QTest::newRow("frequency axis")
            << 39.5 << 900.5 << 12 << QList<double>{100, 200, 300, 400, 500, 600, 700, 800, 900};
        QTest::newRow("fractions")
            << 0.1 << 0.35 << 5 << QList<double>{0.1, 0.15, 0.2, 0.25, 0.3, 0.35};
        QTest::newRow("one point's axis")
            << 433.42 << 434.42 << 12
            << QList<double>{433.5, 433.6, 433.7, 433.8, 433.9, 434.0, 434.1, 434.2, 434.3, 434.4};
        QTest::newRow("negative") << -3.0 << 3.0 << 3 << QList<double>{-2, 0, 2};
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
        const std::vector<PlotPoint> points{{200'000, true, true, 1, 0, 1},
                                            {100'000, true, true, 1, 0, 0},
                                            {150'000, true, true, 1, 0, 0},
                                            {450'500, false, false, 0, 0, 2},
                                            {300'000, true, true, 1, 0, 1}};
        QCOMPARE(PlotBandBoundariesKHz(points), (std::vector<double>{175'000, 375'250}));
        QVERIFY(PlotBandBoundariesKHz(AllLocked()).size() == 2);
        QVERIFY(PlotBandBoundariesKHz({}).empty());
    }

private:
    static quint32 Be32(const QByteArray &bytes, int at)
    {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | static_cast<quint8>(bytes[at + i]);
        return v;
    }

    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestSweepPlot)
#include "tst_sweep_plot.moc"

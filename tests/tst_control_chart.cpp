// SPDX-License-Identifier: GPL-3.0-or-later
// The line page's control charts (linepage/control_chart.h): limits, points beyond them, Cpk
// and when the resolution makes it meaningless. Expected values worked by hand from the
// textbook constants (2.66, 3.267, d2 = 1.128).
#include "linepage/control_chart.h"

#include <QtTest>

#include <optional>
#include <vector>

using Points = std::vector<ChartPoint>;
using Indices = std::vector<int>;
Q_DECLARE_METATYPE(Points)
Q_DECLARE_METATYPE(Indices)
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

Points Values(std::initializer_list<double> values, std::optional<double> low = {},
              std::optional<double> high = {})
{
    Points p;
    for (double v : values)
        p.push_back(ChartPoint{v, low, high});
    return p;
}

} // namespace

class TestControlChart : public QObject
{
    Q_OBJECT

private slots:
    void limitsAndPoints_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("mean");
        QTest::addColumn<double>("meanMovingRange");
        QTest::addColumn<double>("upperControl");
        QTest::addColumn<Indices>("beyondControl");
        QTest::addColumn<Indices>("outsideLimits");

        // MR: 0.5 0.5 0.5 0.5 10, mean 2.4; X 71/6; UCL 11.8333 + 6.384.
        QTest::newRow("steady, then one jump") << Values({10, 10.5, 10, 10.5, 10, 20}) << 11.83333
                                               << 2.4 << 18.21733 << Indices{5} << Indices{};
        // A lock time that drifts up past the plan's 40 ms: X 16.7, MR 29/9, UCL 25.27; the
        // last two beyond the control limit, the last over the plan's.
        QTest::newRow("drift past the limit")
            << Values({12, 12, 12, 12, 12, 12, 12, 12, 30, 41}, {}, 40.0) << 16.7 << 3.22222
            << 25.27111 << Indices{8, 9} << Indices{9};
        // Limits from the first 20 (10, 11, ...: X 10.5, MR 1, UCL 13.16): the five after them
        // at 15 stand out, where limits over all 25 would widen to take them in.
        Points baseline;
        for (int i = 0; i < 20; ++i)
            baseline.push_back(ChartPoint{i % 2 ? 11.0 : 10.0, {}, {}});
        for (int i = 0; i < 5; ++i)
            baseline.push_back(ChartPoint{15.0, {}, {}});
        QTest::newRow("limits from the first twenty")
            << baseline << 10.5 << 1.0 << 13.16 << Indices{20, 21, 22, 23, 24} << Indices{};
        Points changed = Values({30, 45}, {}, 50.0);
        changed.push_back(ChartPoint{45, {}, 40.0}); // the plan's new limit judges the third
        QTest::newRow("a plan's limit changed")
            << changed << 40.0 << 7.5 << 59.95 << Indices{} << Indices{2};
    }

    void limitsAndPoints()
    {
        QFETCH(Points, points);
        QFETCH(double, mean);
        QFETCH(double, meanMovingRange);
        QFETCH(double, upperControl);
        QFETCH(Indices, beyondControl);
        QFETCH(Indices, outsideLimits);
        const ChartSummary s = SummarizeChart(points);
        QCOMPARE(s.count, int(points.size()));
        QVERIFY2(qAbs(s.mean - mean) < 1e-4, qPrintable(QString::number(s.mean)));
        QVERIFY(qAbs(s.meanMovingRange - meanMovingRange) < 1e-4);
        QVERIFY(s.upperControl && qAbs(*s.upperControl - upperControl) < 1e-4);
        QCOMPARE(s.beyondControl, beyondControl);
        QCOMPARE(s.outsideLimits, outsideLimits);
    }

    void capability_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("resolution");
        QTest::addColumn<bool>("meaningful");
        QTest::addColumn<std::optional<double>>("cpk");

        // Fine lock times: resolution 0.1, sigma 0.42 / 1.128 = 0.3723, 6 sigma 2.23 >= 1;
        // Cpk (40 - 12.1) / (3 * 0.3723) = 24.977.
        QTest::newRow("fine lock times") << Values({12.0, 12.3, 11.8, 12.1, 12.5, 11.9}, {}, 40.0)
                                         << 0.1 << true << std::optional<double>(24.977);
        // A 3-bit ADC: steps of 1 against a sigma of (5/7) / 1.128 = 0.633: ten steps would
        // need 10 <= 3.8. Cpk (5 - 3.625) / (3 * 0.633) = 0.7238 all the same.
        QTest::newRow("3-bit ADC codes") << Values({3, 4, 4, 3, 4, 3, 4, 4}, 2.0, 5.0) << 1.0
                                         << false << std::optional<double>(0.7238);
        // A lock time whose resolution (2 ms) is as large as its spread: Cpk 29 / (3 * 1.418).
        QTest::newRow("lock time as coarse as its spread")
            << Values({10, 12, 10, 12, 12, 10}, {}, 40.0) << 2.0 << false
            << std::optional<double>(6.815);
        QTest::newRow("every reading the same")
            << Values({4, 4, 4}, 2.0, 5.0) << 0.0 << false << std::optional<double>();
        QTest::newRow("no limits: no Cpk") << Values({12.0, 12.3, 11.8, 12.1, 12.5, 11.9}) << 0.1
                                           << true << std::optional<double>();
        QTest::newRow("one point")
            << Values({12.0}, {}, 40.0) << 0.0 << false << std::optional<double>();
    }

    void capability()
    {
        QFETCH(Points, points);
        QFETCH(double, resolution);
        QFETCH(bool, meaningful);
        QFETCH(std::optional<double>, cpk);
        const ChartSummary s = SummarizeChart(points);
        QVERIFY2(qAbs(s.resolution - resolution) < 1e-9, qPrintable(QString::number(s.resolution)));
        QCOMPARE(s.cpkMeaningful, meaningful);
        QCOMPARE(s.cpk.has_value(), cpk.has_value());
        if (cpk)
            QVERIFY2(qAbs(*s.cpk - *cpk) < 1e-3, qPrintable(QString::number(*s.cpk)));
    }

    void codesHistogram()
    {
        const ChartSummary s = SummarizeChart(Values({3, 4, 4, 3, 4, 6, 4, 4}));
        const std::vector<std::pair<double, int>> expected{{3, 2}, {4, 5}, {6, 1}};
        QCOMPARE(s.histogram, expected);
    }
};

QTEST_GUILESS_MAIN(TestControlChart)
#include "tst_control_chart.moc"

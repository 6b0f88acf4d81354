#include "TimePlotSeries.h"

#include <QTest>

class TstTimePlotSeries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsEveryPointBelowCapacity();
    void dayAtTenHertzStaysBounded();
    void stepBackwardsStaysSorted();
    void transformKeepsKeysAndRescansExtremes();
    void clearForgetsThinning();
    void ignoresNonFiniteValues();
};

namespace {

bool sortedByKey(const QCPGraphDataContainer &data)
{
    for (auto it = data.constBegin(); it != data.constEnd() && it + 1 != data.constEnd(); ++it)
        if ((it + 1)->key < it->key)
            return false;
    return true;
}

} // namespace

void TstTimePlotSeries::keepsEveryPointBelowCapacity()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph(), 64);
    QVERIFY(!series.hasValues());
    const double values[] = {3.0, -1.5, 7.25, 2.0};
    for (int i = 0; i < 4; ++i)
        series.append(100.0 + i, values[i]);
    QCOMPARE(series.size(), 4);
    QCOMPARE(series.resolution(), 0.0);
    QCOMPARE(series.minValue(), -1.5);
    QCOMPARE(series.maxValue(), 7.25);
    QVERIFY(series.isDirty());
    auto data = series.graph()->data();
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(data->at(i)->key, 100.0 + i);
        QCOMPARE(data->at(i)->value, values[i]);
    }
}

void TstTimePlotSeries::dayAtTenHertzStaysBounded()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph());
    const int points = 86400 * 10;
    const int spikeAt = 123457;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < points; ++i) {
        const double key = 3600.0 + i * 0.1;
        double value = 30.0 + 1e-5 * std::sin(i * 0.001);
        if (i == spikeAt)
            value = 31.0;
        series.append(key, value);
        QVERIFY2(series.size() < series.capacity(), "the series outgrew its capacity");
    }
    qInfo("a day at 10 Hz appended in %lld ms, %d points kept, buckets of %.2f s", clock.elapsed(),
          series.size(), series.resolution());
    auto data = series.graph()->data();
    QVERIFY(series.resolution() > 0.0);
    QVERIFY(sortedByKey(*data));
    // The first point, the spike and the latest value are all still drawn.
    QCOMPARE(data->constBegin()->key, 3600.0);
    QCOMPARE((data->constEnd() - 1)->key, 3600.0 + (points - 1) * 0.1);
    QCOMPARE(series.maxValue(), 31.0);
    auto spike = std::find_if(data->constBegin(), data->constEnd(),
                              [](const QCPGraphData &p) { return p.value == 31.0; });
    QVERIFY(spike != data->constEnd());
    QCOMPARE(spike->key, 3600.0 + spikeAt * 0.1);
    // Thinning keeps an even resolution: no stretch of the day is left bare.
    double widest = 0.0;
    for (auto it = data->constBegin(); it + 1 != data->constEnd(); ++it)
        widest = std::max(widest, (it + 1)->key - it->key);
    QVERIFY2(widest <= 2.0 * series.resolution(), qPrintable(QString::number(widest)));
}

void TstTimePlotSeries::stepBackwardsStaysSorted()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph(), 32);
    double key = 0.0;
    for (int i = 0; i < 201; ++i) {
        key += (i % 50 == 49) ? -0.5 : 1.0;
        series.append(key, i);
        QVERIFY(sortedByKey(*series.graph()->data()));
    }
    QVERIFY(series.size() < 32);
    QCOMPARE(series.minValue(), 0.0);
    QCOMPARE(series.maxValue(), 200.0);
    QCOMPARE((series.graph()->data()->constEnd() - 1)->value, 200.0);
}

void TstTimePlotSeries::transformKeepsKeysAndRescansExtremes()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph(), 64);
    series.append(1.0, 350.0);
    series.append(2.0, 10.0);
    series.append(3.0, 190.0);
    series.setDirty(false);
    series.transformValues([](double v) { return v > 180.0 ? v - 360.0 : v; });
    QVERIFY(series.isDirty());
    auto data = series.graph()->data();
    QCOMPARE(data->at(0)->key, 1.0);
    QCOMPARE(data->at(0)->value, -10.0);
    QCOMPARE(data->at(2)->value, -170.0);
    QCOMPARE(series.minValue(), -170.0);
    QCOMPARE(series.maxValue(), 10.0);
}

void TstTimePlotSeries::clearForgetsThinning()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph(), 32);
    for (int i = 0; i < 100; ++i)
        series.append(i, i);
    QVERIFY(series.resolution() > 0.0);
    series.clear();
    QCOMPARE(series.size(), 0);
    QCOMPARE(series.resolution(), 0.0);
    QVERIFY(!series.hasValues());
    series.append(5.0, -2.0);
    series.append(5.1, -3.0);
    QCOMPARE(series.size(), 2);
    QCOMPARE(series.minValue(), -3.0);
    QCOMPARE(series.maxValue(), -2.0);
}

void TstTimePlotSeries::ignoresNonFiniteValues()
{
    QCustomPlot plot;
    TimePlotSeries series(plot.addGraph(), 32);
    series.append(1.0, std::nan(""));
    series.append(2.0, std::numeric_limits<double>::infinity());
    QCOMPARE(series.size(), 0);
    QVERIFY(!series.hasValues());
}

QTEST_MAIN(TstTimePlotSeries)
#include "tst_timeplotseries.moc"

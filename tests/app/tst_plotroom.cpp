/*
 * Checks that tick labels and legends stay readable as a plot changes size. The step arithmetic is
 * tested with bare numbers through a static function; the other cases build a real QCustomPlot,
 * show it and read back the ticks, labels or legend it laid out. Pixel positions mean something
 * only after a layout, so those cases wait for the window to be exposed and then replot, or let
 * queued replots run, before they measure. Each case has its own plot, so nothing carries over
 * between rows.
 */
#include "FittedAxisTicker.h"
#include "FittedTextTicker.h"
#include "QCustomPlotWrapper.h"
#include "plot_room.h"

#include <QApplication>
#include <QTest>
#include <cmath>

// The fitted tickers and the legend fitting that keep a plot's labels apart
// at any size: on a short or narrow axis the labels thin out, and a legend
// too big for its axis rect wraps into columns or hides.
class TestPlotRoom : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomyStep_data();
    void roomyStep();
    void labelsStayApart_data();
    void labelsStayApart();
    void axisEndsOnLabelledTicks_data();
    void axisEndsOnLabelledTicks();
    void legendWrapsOrHides_data();
    void legendWrapsOrHides();
};

namespace {

// Lets the queued replots with which a plot refits itself run.
void settle()
{
    // One replot may queue the next, so a single pass could stop halfway through a refit. The
    // fixed count also ends the wait for a plot that would go on refitting.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

void TestPlotRoom::roomyStep_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("axisPixels");
    QTest::addColumn<int>("labelPixels");
    QTest::addColumn<double>("step");
    // 1.5 labels of room per step, rounded up to 1, 2, 2.5 or 5 tens.
    QTest::newRow("room for ten") << 0.0 << 10.0 << 200 << 10 << 1.0;
    // A step needs 1.5 * 14 = 21 px, which on 40 px of axis is 10 * 21 / 40 = 5.25 units. That is
    // above 5, so the next step up is 10.
    QTest::newRow("short axis") << 0.0 << 10.0 << 40 << 14 << 10.0;
    // 100 * 21 / 300 = 7 units are needed, and the next allowed step is 10.
    QTest::newRow("two and a half") << 0.0 << 100.0 << 300 << 14 << 10.0;
    QTest::newRow("fractions") << 31.2304 << 31.2306 << 60 << 14 << 0.0001;
    // 1 * 21 / 100 = 0.21 is more than 0.2, so the step is 0.25.
    QTest::newRow("2.5 of a tenth") << 0.0 << 1.0 << 100 << 14 << 0.25;
    // An axis not laid out yet has no pixels to divide by; the answer is a step of 0.
    QTest::newRow("no length yet") << 0.0 << 10.0 << 0 << 14 << 0.0;
}

void TestPlotRoom::roomyStep()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, axisPixels);
    QFETCH(int, labelPixels);
    QFETCH(double, step);
    // QCOMPARE allows doubles a tiny relative difference, which suits steps such as 0.0001, but
    // the row expecting 0 needs exactly 0.
    QCOMPARE(FittedAxisTicker::roomyStep(QCPRange(lower, upper), axisPixels, labelPixels), step);
}

void TestPlotRoom::labelsStayApart_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    QTest::newRow("numbers, short") << "numbers" << QSize(300, 110);
    QTest::newRow("numbers, tall") << "numbers" << QSize(300, 600);
    QTest::newRow("seven names, short") << "names" << QSize(300, 110);
    QTest::newRow("seven names, tall") << "names" << QSize(300, 600);
    QTest::newRow("sixty turned bars, narrow") << "bars" << QSize(260, 200);
    QTest::newRow("sixty turned bars, wide") << "bars" << QSize(1600, 200);
}

void TestPlotRoom::labelsStayApart()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QCustomPlot plot;
    plot.resize(size);
    QCPAxis *axis = plot.yAxis;
    if (kind == QLatin1String("numbers")) {
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new FittedAxisTicker(axis)));
        axis->setRange(31.23042, 31.23058);
        axis->setNumberFormat(QStringLiteral("f"));
        axis->setNumberPrecision(8);
    } else if (kind == QLatin1String("names")) {
        QSharedPointer<QCPAxisTickerText> names(new FittedTextTicker(axis));
        for (int level = 0; level <= 6; ++level)
            names->addTick(level, QStringLiteral("Level(%1)").arg(level));
        axis->setTicker(names);
        // One unit of room beyond the first and the last name, so neither sits on the end of the
        // axis.
        axis->setRange(-1, 7);
    } else {
        axis = plot.xAxis;
        QSharedPointer<QCPAxisTickerText> bars(new FittedTextTicker(axis));
        // The labels run from "-30" at 0 over "+0" at 30 to "+29" at 59.
        for (int i = 0; i < 60; ++i)
            bars->addTick(i, QStringLiteral("%1%2").arg(i < 30 ? '-' : '+').arg(std::abs(i - 30)));
        axis->setTicker(bars);
        axis->setTickLabelRotation(-60);
        axis->setRange(-1, 61);
    }
    // Set up before the plot is shown, so that its first layout is already fitted.
    keep_plot_legible(&plot);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    settle();

    const QVector<double> ticks = axis->tickVector();
    // With fewer than two ticks the loop below would compare nothing and the case would pass on an
    // empty axis.
    QVERIFY2(ticks.size() >= 2, qPrintable(QString::number(ticks.size())));
    const int need = plot_label_pixels(axis, 0);
    for (int i = 1; i < ticks.size(); ++i) {
        // The absolute distance serves both axes: pixels grow downwards, so on the y axis a higher
        // tick has the smaller pixel value.
        const double apart =
            std::abs(axis->coordToPixel(ticks.at(i)) - axis->coordToPixel(ticks.at(i - 1)));
        QVERIFY2(apart >= need, qPrintable(QStringLiteral("ticks %1 and %2 are %3 px apart, "
                                                          "their labels need %4")
                                               .arg(ticks.at(i - 1))
                                               .arg(ticks.at(i))
                                               .arg(apart)
                                               .arg(need)));
    }
    // Where there is room every name is shown.
    if (kind == QLatin1String("names") && size.height() > 400)
        QCOMPARE(ticks.size(), 7);
}

void TestPlotRoom::axisEndsOnLabelledTicks_data()
{
    QTest::addColumn<double>("lower");
    QTest::addColumn<double>("upper");
    QTest::addColumn<int>("height");
    QTest::newRow("F9R longitude, 61 px") << 7.659061333 << 7.659072333 << 61;
    QTest::newRow("F9R longitude, tall") << 7.659061333 << 7.659072333 << 400;
    // The range has to grow here too: the data lies on 100 and 120, and ends at those very ticks
    // would leave it no distance from the frame.
    QTest::newRow("ends on ticks already") << 100.0 << 120.0 << 61;
    QTest::newRow("latitude, 150 px") << 44.06879 << 44.06884 << 150;
    QTest::newRow("speed near zero") << 0.0 << 0.3 << 90;
    // Data without any spread still has to give a range with two different ends.
    QTest::newRow("flat") << 38.1104 << 38.1104 << 61;
    QTest::newRow("negative") << -122.600013 << -122.600001 << 75;
}

// The least range about the data whose ends are ticks the axis makes
// (to the last bit), each with its label, with the data clear of the frame.
void TestPlotRoom::axisEndsOnLabelledTicks()
{
    QFETCH(double, lower);
    QFETCH(double, upper);
    QFETCH(int, height);
    QCustomPlot plot;
    QCPAxis *axis = plot.yAxis;
    axis->setNumberFormat(QStringLiteral("f"));
    axis->setNumberPrecision(8);
    QSharedPointer<FittedAxisTicker> ticker(new FittedAxisTicker(axis));
    axis->setTicker(ticker);
    // Automatic margins would follow the labels and change the axis height under test. With no
    // margin above or below, the axis rect is as high as the plot.
    plot.axisRect()->setAutoMargins(QCP::msNone);
    plot.axisRect()->setMargins(QMargins(150, 0, 5, 0));
    plot.resize(400, height);
    plot.show();
    QVERIFY(QTest::qWaitForWindowExposed(&plot));
    // This first replot gives the axis its pixel length, which must be known before a range is
    // asked for in pixels of clearance.
    plot.replot();
    // The 3 is the clearance in pixels between the data and either end; the checks at the end of
    // the case measure the same 3.
    axis->setRange(ticker->tickedRange(lower, upper, 3));
    plot.replot();
    const QCPRange range = axis->range();
    const QVector<double> ticks = axis->tickVector();
    const QString seen = QStringLiteral("%1..%2 on %3 px, %4 ticks")
                             .arg(range.lower, 0, 'f', 10)
                             .arg(range.upper, 0, 'f', 10)
                             .arg(plot.axisRect()->height())
                             .arg(ticks.size());
    // contains() compares doubles exactly, so an end that is off by rounding alone fails, as its
    // tick could then fall outside the range.
    QVERIFY2(ticks.size() >= 2 && ticks.contains(range.lower) && ticks.contains(range.upper),
             qPrintable(seen));
    QCOMPARE(axis->tickVectorLabels().size(), ticks.size());
    for (double value : {lower, upper}) {
        const double y = axis->coordToPixel(value);
        QVERIFY2(std::abs(y - axis->coordToPixel(range.lower)) >= 3 &&
                     std::abs(y - axis->coordToPixel(range.upper)) >= 3,
                 qPrintable(seen));
    }
}

void TestPlotRoom::legendWrapsOrHides_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("columns"); // exactly one, or at least that many
    QTest::newRow("tall: one column") << QSize(500, 400) << true << 1;
    QTest::newRow("short and wide: columns") << QSize(700, 160) << true << 2;
    // The column count is not looked at for a hidden legend.
    QTest::newRow("short and narrow: hidden") << QSize(220, 130) << false << 0;
}

void TestPlotRoom::legendWrapsOrHides()
{
    QFETCH(QSize, size);
    QFETCH(bool, shown);
    QFETCH(int, columns);
    QCustomPlot plot;
    for (int k = 0; k < 8; ++k)
        plot.addGraph()->setName(QStringLiteral("Ch%1").arg(k));
    plot.legend->setVisible(true);
    // Inset 0 of the axis rect is the plot's default legend.
    plot.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    keep_plot_legible(&plot);
    // From small to the size asked, and back: the legend follows both ways.
    for (const QSize s : {QSize(200, 100), size, QSize(900, 700), size}) {
        plot.resize(s);
        if (!plot.isVisible()) {
            plot.show();
            QVERIFY(QTest::qWaitForWindowExposed(&plot));
        }
        // Let each size finish its refit, so that the next one starts from a settled legend and
        // not from a queued change.
        settle();
    }
    QCOMPARE(plot.legend->visible(), shown);
    if (shown) {
        // Being visible is not enough: the legend's outer rect, margins included, must lie inside
        // the axis rect.
        QVERIFY2(plot.axisRect()->rect().contains(plot.legend->outerRect()),
                 qPrintable(QStringLiteral("legend %1x%2 in %3x%4")
                                .arg(plot.legend->outerRect().width())
                                .arg(plot.legend->outerRect().height())
                                .arg(plot.axisRect()->width())
                                .arg(plot.axisRect()->height())));
        if (columns == 1)
            QCOMPARE(plot.legend->columnCount(), 1);
        else
            QVERIFY(plot.legend->columnCount() >= columns);
    }
}

// These cases show widgets, so they need a full QApplication.
QTEST_MAIN(TestPlotRoom)
#include "tst_plotroom.moc"

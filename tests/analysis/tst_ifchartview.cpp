// The IF chart view through the real main window: the simulated receiver
// writes MON-HIST and MON-SPECTRUM frames into a pseudo-terminal that the
// window reads as its serial port, and the view opened from the factory
// filters and draws them.
#include "IFChartView.h"
#include "PtyWindowRig.h"
#include "QCustomPlotWrapper.h"
#include "keobin_reader.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QtEndian>
#include <QTest>
#include <cmath>
#include <map>

namespace {

// A MON-HIST frame with the given non-zero bins.
QByteArray histFrame(int channel, int signal, quint16 ifKHz, const std::map<int, quint16> &bins)
{
    QByteArray payload(1028, '\0');
    qToLittleEndian<quint16>(ifKHz, payload.data());
    payload[2] = char(channel);
    payload[3] = char(signal);
    for (const auto &[bin, count] : bins)
        qToLittleEndian<quint16>(count, payload.data() + 4 + 2 * bin);
    return keobin_make_frame(0x0A, 0x30, payload);
}

// A MON-SPECTRUM frame whose 256 magnitudes are all mag, but for those given.
QByteArray spectrumFrame(int channel, int signal, quint32 start, quint32 spacing, quint16 mag,
                         const std::map<int, quint16> &mags = {})
{
    QByteArray payload(524, '\0');
    qToLittleEndian<quint16>(1575, payload.data());
    payload[2] = char(channel);
    payload[3] = char(signal);
    qToLittleEndian<quint32>(start, payload.data() + 4);
    qToLittleEndian<quint32>(spacing, payload.data() + 8);
    for (int i = 0; i < 256; ++i) {
        const auto given = mags.find(i);
        qToLittleEndian<quint16>(given == mags.end() ? mag : given->second,
                                 payload.data() + 12 + 2 * i);
    }
    return keobin_make_frame(0x0A, 0x31, payload);
}

QCustomPlot *plot(IFChartView *view, const char *name)
{
    return view->findChild<QCustomPlot *>(QLatin1String(name));
}

QCPBars *barsOf(QCustomPlot *p)
{
    return qobject_cast<QCPBars *>(p->plottable(0));
}

QString title(QCustomPlot *p)
{
    return qobject_cast<QCPTextElement *>(p->plotLayout()->element(0, 0))->text();
}

QStringList barLabels(QCustomPlot *p)
{
    auto ticker = p->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? QStringList(ticker->ticks().values()) : QStringList{QStringLiteral("none")};
}

QList<double> barHeights(QCustomPlot *p)
{
    QList<double> heights;
    for (const QCPBarsData &bar : *barsOf(p)->data())
        heights << bar.value;
    return heights;
}

} // namespace

class TestIfChartView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void histogramBars();
    void filterCoefficient_data();
    void filterCoefficient();
    void spectrumKeysAndDecibels();
    void otherChannelsAndSignals();
    void onlyEnlargeNeverShrinks();
    void filtersAreStored();
    void looksWithIAndQ();

private:
    IFChartView *openView(PtyWindowRig &rig);
    QTemporaryDir m_dir;
};

void TestIfChartView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir::setCurrent(m_dir.path()));
}

void TestIfChartView::init()
{
    if (PtyWindowRig::looksWanted()) {
        screenshot_appearance();
        return;
    }
    QSettings().clear();
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

IFChartView *TestIfChartView::openView(PtyWindowRig &rig)
{
    if (!rig.start())
        return nullptr;
    return rig.open<IFChartView>(18);
}

void TestIfChartView::histogramBars()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("IF Chart View"));
    QVERIFY(rig.receive(histFrame(0, 1, 4092, {{3, 40}, {261, 25}})));
    QCustomPlot *q = plot(view, "histoQ");
    QCOMPARE(barLabels(q), (QStringList{"-5", "-3", "+3", "+5"}));
    QCOMPARE(barHeights(q), (QList<double>{25, 0, 40, 0}));
    QCOMPARE(title(q), QStringLiteral("If Freq: 4092KHz"));
    QCOMPARE(q->xAxis->tickLabelRotation(), -60.0);
    // The I plot has not been drawn.
    QCOMPARE(barsOf(plot(view, "histoI"))->dataCount(), 0);

    // An all-zero histogram: no bars, the axis from -1 to 1.
    QVERIFY(rig.receive(histFrame(0, 1, 4092, {})));
    QCOMPARE(barsOf(q)->dataCount(), 0);
    QCOMPARE(q->xAxis->range(), QCPRange(-1, 1));
}

void TestIfChartView::filterCoefficient_data()
{
    QTest::addColumn<double>("coefficient");
    QTest::addColumn<double>("second");
    QTest::newRow("1, the newest") << 1.0 << 300.0;
    QTest::newRow("0.5, the mean") << 0.5 << 200.0;
    QTest::newRow("0, the first stays") << 0.0 << 100.0;
}

void TestIfChartView::filterCoefficient()
{
    QFETCH(double, coefficient);
    QFETCH(double, second);
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxHistogramFilter"))
        ->setValue(coefficient);
    view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxSpectrumFilter"))
        ->setValue(coefficient);
    QCustomPlot *histo = plot(view, "histoI");
    QCPGraph *spectrum = plot(view, "spectrumI")->graph(0);
    // The first record of a slot is taken whole, whatever the coefficient.
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{7, 100}})));
    QVERIFY(rig.receive(spectrumFrame(0, 0, 0, 1000, 100)));
    QCOMPARE(barHeights(histo), (QList<double>{0, 100}));
    QCOMPARE(spectrum->data()->at(0)->value, 40.0);
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{7, 300}})));
    QVERIFY(rig.receive(spectrumFrame(0, 0, 0, 1000, 300)));
    QCOMPARE(barHeights(histo), (QList<double>{0, second}));
    QCOMPARE(spectrum->data()->at(0)->value, 20 * std::log10(second));

    // A changed coefficient starts every slot afresh; the plots keep their
    // curves until the next record.
    view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxHistogramFilter"))
        ->setValue(0.3);
    QCOMPARE(barHeights(histo), (QList<double>{0, second}));
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{7, 1000}})));
    QCOMPARE(barHeights(histo), (QList<double>{0, 1000}));
}

void TestIfChartView::spectrumKeysAndDecibels()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(spectrumFrame(0, 0, 1000000, 50000, 1000, {{1, 0}})));
    QCustomPlot *p = plot(view, "spectrumI");
    const auto data = p->graph(0)->data();
    QCOMPARE(data->size(), 256);
    QCOMPARE(data->at(0)->key, 1.0);
    QCOMPARE(data->at(255)->key, 13.75);
    QCOMPARE(data->at(0)->value, 60.0);
    QCOMPARE(data->at(1)->value, 0.0);
    QCOMPARE(title(p), QStringLiteral("If Freq: 1575KHz"));
    QCOMPARE(p->xAxis->label(), QStringLiteral("Frequence(MHz)"));
    QCOMPARE(p->yAxis->label(), QStringLiteral("Mag(dB)"));

    // Past 2^32 Hz the frequency wraps before it is divided: bin 97 is the
    // lowest point, bin 96 the highest.
    QVERIFY(rig.receive(spectrumFrame(0, 0, 4294000000u, 10000, 1)));
    QCOMPARE(data->at(0)->key, (4294000000ull + 97 * 10000 - (1ull << 32)) / 1e6);
    QCOMPARE(data->at(255)->key, 4294.96);
}

void TestIfChartView::otherChannelsAndSignals()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    QVERIFY(rig.receive(spectrumFrame(0, 0, 1000000, 1000, 10)));
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{1, 10}})));
    QCPGraph *spectrumI = plot(view, "spectrumI")->graph(0);
    QCustomPlot *histoI = plot(view, "histoI");
    // Channel 4 and signal 2 do not exist: nothing is stored or drawn.
    QVERIFY(rig.receive(spectrumFrame(4, 0, 2000000, 1000, 1000)));
    QVERIFY(rig.receive(spectrumFrame(0, 2, 2000000, 1000, 1000)));
    QVERIFY(rig.receive(histFrame(4, 0, 1, {{9, 10}})));
    QVERIFY(rig.receive(histFrame(0, 2, 1, {{9, 10}})));
    QCOMPARE(spectrumI->data()->at(0)->key, 1.0);
    QCOMPARE(barLabels(histoI), (QStringList{"-1", "+1"}));
    QCOMPARE(plot(view, "spectrumQ")->graph(0)->dataCount(), 0);

    // Channel 3 is filtered silently and drawn when it is chosen.
    QVERIFY(rig.receive(spectrumFrame(2, 1, 5000000, 1000, 10)));
    QCOMPARE(plot(view, "spectrumQ")->graph(0)->dataCount(), 0);
    view->findChild<QPushButton *>(QStringLiteral("pushButtonChn3"))->click();
    QCOMPARE(plot(view, "spectrumQ")->graph(0)->data()->at(0)->key, 5.0);
    // A channel that never reported: frequency 0, all points at 0 MHz, 0 dB.
    QCOMPARE(spectrumI->data()->at(0)->key, 0.0);
    QCOMPARE(spectrumI->data()->at(0)->value, 0.0);
    QCOMPARE(title(plot(view, "spectrumI")), QStringLiteral("If Freq: 0KHz"));

    // The signal buttons hide their plots.
    view->findChild<QPushButton *>(QStringLiteral("pushButtonSignalQ"))->click();
    QVERIFY(plot(view, "spectrumQ")->isHidden());
    QVERIFY(plot(view, "histoQ")->isHidden());
    QVERIFY(!plot(view, "spectrumI")->isHidden());
}

void TestIfChartView::onlyEnlargeNeverShrinks()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    QCustomPlot *p = plot(view, "spectrumI");
    QVERIFY(rig.receive(spectrumFrame(0, 0, 1000000, 50000, 10000)));
    const QCPRange keys = p->xAxis->range(), values = p->yAxis->range();
    QCOMPARE(keys, QCPRange(1.0, 13.75));
    view->findChild<QPushButton *>(QStringLiteral("pushButtonOnlyEnlarge"))->click();
    QVERIFY(rig.receive(spectrumFrame(0, 0, 2000000, 10000, 10)));
    QCOMPARE(p->xAxis->range(), keys);
    QCOMPARE(p->yAxis->range().upper, values.upper);
    QVERIFY(p->yAxis->range().lower <= 20.0);
    // Without it the axes follow the data.
    view->findChild<QPushButton *>(QStringLiteral("pushButtonOnlyEnlarge"))->click();
    QVERIFY(rig.receive(spectrumFrame(0, 0, 2000000, 10000, 10)));
    QCOMPARE(p->xAxis->range(), QCPRange(2.0, 4.55));
}

void TestIfChartView::filtersAreStored()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxSpectrumFilter"))->setValue(0.2);
    view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxHistogramFilter"))
        ->setValue(0.5);
    view->parentWidget()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!rig.find<IFChartView>(), time_limit(5000));
    QCOMPARE(QSettings().value(QStringLiteral("IFChartView/SpectrumFilter")).toDouble(), 0.2);
    QCOMPARE(QSettings().value(QStringLiteral("IFChartView/HistogramFilter")).toDouble(), 0.5);

    view = rig.open<IFChartView>(18);
    QVERIFY(view);
    QCOMPARE(
        view->findChild<QDoubleSpinBox *>(QStringLiteral("doubleSpinBoxHistogramFilter"))->value(),
        0.5);
    // The restored coefficient is the one in use.
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{2, 100}})));
    QVERIFY(rig.receive(histFrame(0, 0, 1, {{2, 300}})));
    QCOMPARE(barHeights(plot(view, "histoI")), (QList<double>{0, 200}));
}

// A two-bit-ish sample histogram and a spectrum with the signal band above
// the noise, for I and Q; with ORBALYX_SCREENSHOT_DIR set both tabs are saved
// to look at.
void TestIfChartView::looksWithIAndQ()
{
    PtyWindowRig rig;
    IFChartView *view = openView(rig);
    QVERIFY(view);
    for (int signal = 0; signal < 2; ++signal) {
        std::map<int, quint16> bins, mags;
        for (int v = 0; v < 8; ++v) {
            const auto count = quint16(12000 * std::exp(-v * v / (signal ? 9.0 : 7.0)));
            bins[v] = count;
            bins[256 + v] = quint16(count * 0.97);
        }
        for (int i = 0; i < 256; ++i) {
            const double band = 1.0 / (1 + std::pow((i - 128) / 40.0, 6));
            mags[i] = quint16(300 + 40 * ((i * 37) % 11) + 9000 * band + (i == 180 ? 30000 : 0));
        }
        QVERIFY(rig.receive(histFrame(0, signal, 4092, bins)));
        QVERIFY(rig.receive(spectrumFrame(0, signal, 1000000, 25000, 0, mags)));
    }
    QCOMPARE(plot(view, "spectrumQ")->graph(0)->dataCount(), 256);
    QCOMPARE(barsOf(plot(view, "histoQ"))->dataCount(), 16);
    QVERIFY(rig.saveLook(view, QStringLiteral("IFChartView-spectrum"), QSize(760, 700)));
    view->findChild<QTabWidget *>()->setCurrentIndex(0);
    QVERIFY(rig.saveLook(view, QStringLiteral("IFChartView-histogram"), QSize(760, 700)));
}

QTEST_MAIN(TestIfChartView)
#include "tst_ifchartview.moc"

#include "KeobinParser.h"
#include "MainWindow.h"
#include "NmeaParser.h"
#include "PlotsOptDlg.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "TimePlotSeries.h"
#include "appearance.h"
#include "color_contrast.h"
#include "gnss_helpers.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_test_support.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstring>
#include <functional>

class TstPlotsView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void keys_data();
    void keys();
    void valuesOncePerEpoch();
    void lineStaysInsideItsAxis();
    void flatLineKeepsItsAxis();
    void resetsKeepOrRestartTheKey();
    void togglesHideButKeepFeeding();
    void toggleButtonsAtTheTiledSize_data();
    void toggleButtonsAtTheTiledSize();
    void timeLabelsDoNotOverlap_data();
    void timeLabelsDoNotOverlap();
    void plotsLabelTimeAlike();
    void curveStandsOutInEitherTheme_data();
    void curveStandsOutInEitherTheme();
    void thinnedLineStaysDrawn_data();
    void thinnedLineStaysDrawn();
    void unitsConvertedWhenOptionsChange();
    void bandsFixTheValueAxis();
    void bandOffFollowsTheData();
    void optionsStoredRawAndRestored();
    void wrongLengthGivesDefaults();
    void dialogShowsDefaults();
    void dialogResetAndSharedBox();
    void dialogFormatChangeAndClamps();
    void dialogTypingOutlastsItsTimer();
    void openedByTheMainWindowFedByNmeaOnly();
};

namespace {

gnss_time timeOf(const QString &text)
{
    gnss_time t{};
    if (text.isEmpty())
        return t; // an empty field: all zero, not valid
    if (text == QLatin1String("bad")) {
        t.hour = 99;
        t.valid = 1;
        return t;
    }
    const QTime q = QTime::fromString(text, QStringLiteral("hh:mm:ss.zzz"));
    t.hour = q.hour();
    t.minute = q.minute();
    t.second = q.second();
    t.millisecond = q.msec();
    t.valid = 1;
    return t;
}

// Speeds travel as floats in knots.
bool near(double a, double b)
{
    return qAbs(a - b) < 1e-4;
}

gnss_latlong position(double lat, double lon)
{
    gnss_latlong p{};
    p.lat = lat;
    p.lon = lon;
    p.valid = 1;
    return p;
}

gnss_velocity velocity(float knots, float course)
{
    gnss_velocity v{};
    v.speed = knots;
    v.course = course;
    v.valid = 1;
    return v;
}

QList<double> keysOf(const PlotsView &view, int plot)
{
    QList<double> keys;
    auto data = view.plot(plot)->graph(0)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        keys.append(it->key);
    return keys;
}

QList<double> valuesOf(const PlotsView &view, int plot)
{
    QList<double> values;
    auto data = view.plot(plot)->graph(0)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        values.append(it->value);
    return values;
}

QCPTextElement *titleOf(const PlotsView &view, int plot)
{
    return qobject_cast<QCPTextElement *>(view.plot(plot)->plotLayout()->element(0, 0));
}

QMap<double, QString> ticksOf(const PlotsView &view, int plot)
{
    auto ticker = view.plot(plot)->yAxis->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? ticker->ticks() : QMap<double, QString>();
}

// Runs the options dialog of the view and lets `edit` change it before OK
// (or Cancel when `accept` is false).
void runOptions(PlotsView &view, const std::function<void(PlotsOptDlg *)> &edit, bool accept = true)
{
    bool seen = false;
    QTimer::singleShot(0, &view, [&] {
        auto *dialog = qobject_cast<PlotsOptDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = true;
        edit(dialog);
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        box->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    QMetaObject::invokeMethod(&view, "onOptionButtonClicked");
    QVERIFY(seen);
}

plots_opt defaults()
{
    plots_opt opt{};
    plots_opt_defaults(&opt);
    return opt;
}

void storeOptions(const QByteArray &bytes)
{
    QSettings().setValue(QStringLiteral("PlotsView/PlotsOpt"), bytes);
}

template <class W> W *field(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no field %s", name);
    return w;
}

} // namespace

void TstPlotsView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TstPlotsView::init()
{
    QSettings().clear();
}

void TstPlotsView::keys_data()
{
    QTest::addColumn<QStringList>("times");
    QTest::addColumn<QList<double>>("keys");

    QTest::newRow("across midnight")
        << QStringList{"23:59:59.000", "00:00:00.000"} << QList<double>{86399, 86400};
    QTest::newRow("two midnights")
        << QStringList{"23:59:59.500", "00:00:01.000", "23:59:59.000", "00:00:00.500"}
        << QList<double>{86399.5, 86401, 2 * 86400 - 1, 2 * 86400 + 0.5};
    QTest::newRow("same epoch") << QStringList{"12:00:00.000", "12:00:00.050"}
                                << QList<double>{43200};
    QTest::newRow("half a second back")
        << QStringList{"12:00:01.000", "12:00:00.500"} << QList<double>{43200.5, 43201};
    QTest::newRow("empty time is no roll-over")
        << QStringList{"12:00:00.000", "", "12:00:01.000"} << QList<double>{43200, 43201};
    QTest::newRow("garbled time is no epoch")
        << QStringList{"12:00:00.000", "bad", "12:00:00.500"} << QList<double>{43200, 43200.5};
    QTest::newRow("first time at midnight opens nothing")
        << QStringList{"00:00:00.050", "00:00:01.000"} << QList<double>{1};
}

void TstPlotsView::keys()
{
    QFETCH(QStringList, times);
    QFETCH(QList<double>, keys);
    PlotsView view;
    // A value before any time is kept but not drawn.
    view.onGnssLatlong(position(-1, -1));
    for (int i = 0; i < times.size(); ++i) {
        view.onGnssTime(timeOf(times.at(i)));
        view.onGnssLatlong(position(i, 100 + i));
    }
    QCOMPARE(keysOf(view, PlotsView::PlotLatitude), keys);
    QCOMPARE(keysOf(view, PlotsView::PlotLongitude), keys);
    QVERIFY(!valuesOf(view, PlotsView::PlotLatitude).contains(-1));
}

void TstPlotsView::valuesOncePerEpoch()
{
    PlotsView view;
    view.onGnssTime(timeOf("10:00:00.000"));
    view.onGnssFixQuality('8');
    view.onGnssFixQuality('4'); // a second quality in the epoch is ignored
    gnss_latlong invalid = position(1, 1);
    invalid.valid = 0;
    view.onGnssLatlong(invalid);
    view.onGnssLatlong(position(30.5, 120.25));
    view.onGnssLatlong(position(31, 121));
    gnss_altitude alt{12.5, 1};
    view.onGnssAltitude(alt);
    view.onGnssAltitude(gnss_altitude{99, 1});
    view.onGnssVelocity(velocity(10, -90));

    QCOMPARE(valuesOf(view, PlotsView::PlotFixQuality), QList<double>{0}); // simulation at 0
    QCOMPARE(valuesOf(view, PlotsView::PlotLatitude), QList<double>{30.5});
    QCOMPARE(valuesOf(view, PlotsView::PlotLongitude), QList<double>{120.25});
    QCOMPARE(valuesOf(view, PlotsView::PlotAltitude), QList<double>{12.5});
    QCOMPARE(valuesOf(view, PlotsView::PlotSpeed).size(), 1);
    QVERIFY(qFuzzyCompare(valuesOf(view, PlotsView::PlotSpeed).at(0), 18.52)); // km/h
    QCOMPARE(valuesOf(view, PlotsView::PlotBearing), QList<double>{270});

    view.onGnssTime(timeOf("10:00:01.000"));
    view.onGnssFixQuality('4');
    QCOMPARE(valuesOf(view, PlotsView::PlotFixQuality), (QList<double>{0, 4}));
}

// A fix below every earlier one is inside the latitude axis at the next
// replot, whoever asks for it, not only after the view's 100 ms redraw; the
// axis ends on ticks, so it always carries at least two labels.
void TstPlotsView::lineStaysInsideItsAxis()
{
    PlotsView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCustomPlot *plot = view.plot(PlotsView::PlotLatitude);
    for (int s = 0; s < 5; ++s) {
        view.onGnssTime(timeOf(QStringLiteral("10:00:0%1.000").arg(s)));
        view.onGnssLatlong(position(38.110494 + 1e-6 * s, 122.6));
    }
    QVERIFY(let_earlier_timers_fire());
    view.onGnssTime(timeOf("10:00:05.000"));
    view.onGnssLatlong(position(38.110480, 122.6));
    plot->replot();
    const QCPRange range = plot->yAxis->range();
    QVERIFY2(range.contains(38.110480) && range.contains(38.110498),
             qPrintable(
                 QStringLiteral("%1..%2").arg(range.lower, 0, 'f', 9).arg(range.upper, 0, 'f', 9)));
    int labels = 0;
    for (double tick : plot->yAxis->tickVector())
        labels += range.contains(tick);
    QVERIFY(labels >= 2);
}

// A receiver standing still gives the same altitude epoch after epoch: the
// axis settles on one range about it, ends on labelled ticks, and does not
// shrink or grow with each redraw.
void TstPlotsView::flatLineKeepsItsAxis()
{
    QSettings().setValue(QStringLiteral("PlotsView/PlotsMask"), 1u << PlotsView::PlotAltitude);
    PlotsView view;
    view.resize(500, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCustomPlot *plot = view.plot(PlotsView::PlotAltitude);
    QList<QCPRange> ranges;
    for (int s = 0; s < 12; ++s) {
        view.onGnssTime(timeOf(QStringLiteral("10:00:%1.000").arg(s, 2, 10, QLatin1Char('0'))));
        view.onGnssAltitude(gnss_altitude{57.3, 1});
        QVERIFY(let_earlier_timers_fire());
        plot->replot();
        ranges << plot->yAxis->range();
    }
    const QCPRange range = ranges.last();
    QCOMPARE(ranges.at(ranges.size() - 2), range);
    QVERIFY(range.contains(57.3) && range.size() < 1);
    const QVector<double> ticks = plot->yAxis->tickVector();
    QVERIFY(ticks.contains(range.lower) && ticks.contains(range.upper));
}

void TstPlotsView::resetsKeepOrRestartTheKey()
{
    PlotsView view;
    view.show();
    QPushButton *resetButton = nullptr;
    for (QPushButton *b : view.findChildren<QPushButton *>())
        if (b->menu())
            resetButton = b;
    QVERIFY(resetButton);
    const QList<QAction *> actions = resetButton->menu()->actions();
    QCOMPARE(actions.size(), 9);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Reset Latitude Plot"));
    QVERIFY(actions.at(6)->isSeparator());

    view.onGnssTime(timeOf("08:00:00.000"));
    view.onGnssLatlong(position(1, 2));
    view.onGnssAltitude(gnss_altitude{5, 1});
    actions.at(PlotsView::PlotAltitude)->trigger();
    QVERIFY(keysOf(view, PlotsView::PlotAltitude).isEmpty());
    QCOMPARE(keysOf(view, PlotsView::PlotLatitude).size(), 1);

    view.onGnssTime(timeOf("08:00:10.000"));
    view.onGnssLatlong(position(1, 2));
    actions.at(7)->trigger(); // Reset All Plots: the origin stays
    QVERIFY(keysOf(view, PlotsView::PlotLatitude).isEmpty());
    view.onGnssTime(timeOf("08:00:20.000"));
    view.onGnssLatlong(position(1, 2));
    QTRY_COMPARE_WITH_TIMEOUT(view.plot(0)->xAxis->range().lower, 28800.0, time_limit(5000));
    QCOMPARE(view.plot(0)->xAxis->range().upper, 28820.0);

    actions.at(8)->trigger(); // and Time: the next epoch is the new origin
    view.onGnssLatlong(position(1, 2));
    QVERIFY(keysOf(view, PlotsView::PlotLatitude).isEmpty());
    view.onGnssTime(timeOf("09:00:00.000"));
    view.onGnssLatlong(position(1, 2));
    view.onGnssTime(timeOf("09:00:05.000"));
    view.onGnssLatlong(position(1, 2));
    QCOMPARE(keysOf(view, PlotsView::PlotLatitude), (QList<double>{32400, 32405}));
    QTRY_COMPARE_WITH_TIMEOUT(view.plot(0)->xAxis->range().lower, 32400.0, time_limit(5000));
    QCOMPARE(view.plot(0)->xAxis->range().upper, 32405.0);
}

void TstPlotsView::togglesHideButKeepFeeding()
{
    PlotsView view;
    view.show();
    auto *latitude = view.findChild<QPushButton *>(QStringLiteral("0"));
    auto *altitude = view.findChild<QPushButton *>(QStringLiteral("2"));
    QVERIFY(latitude && altitude);
    QCOMPARE(latitude->text(), QStringLiteral("Latitude"));
    QVERIFY(latitude->isChecked()); // the default mask shows latitude and longitude
    QVERIFY(!altitude->isChecked());
    // Shown from the first paint as the buttons say, before any tick.
    QVERIFY(!view.plot(2)->isVisible());
    QVERIFY(view.plot(0)->isVisible());

    latitude->click();
    QTRY_VERIFY_WITH_TIMEOUT(!view.plot(0)->isVisible(), time_limit(5000));
    view.onGnssTime(timeOf("01:00:00.000"));
    view.onGnssLatlong(position(3, 4));
    QCOMPARE(keysOf(view, 0).size(), 1);

    altitude->click();
    view.close();
    QCOMPARE(QSettings().value(QStringLiteral("PlotsView/PlotsMask")).toUInt(), 6u);
}

namespace {

// A new view in a sub-window of area, sized as a tiled one: it can shrink
// below the layout's own minimum, as in the main window.
PlotsView *showInSubWindow(QMdiArea &area, int width, int height)
{
    area.resize(width + 40, height + 100);
    auto *view = new PlotsView;
    QMdiSubWindow *sub = area.addSubWindow(view);
    area.show();
    sub->resize(width, height);
    return view;
}

} // namespace

void TstPlotsView::toggleButtonsAtTheTiledSize_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("width");
    QTest::newRow("en, tiled") << false << 532;
    QTest::newRow("zh, tiled") << true << 532;
    QTest::newRow("en, narrow") << false << 300;
    QTest::newRow("en, wide") << false << 1200;
}

void TstPlotsView::toggleButtonsAtTheTiledSize()
{
    // Every toggle button shows its whole name at the size Tile gives the
    // view in a 1600 x 1000 window, in the application's own font.
    QFETCH(bool, chinese);
    QFETCH(int, width);
    const ViewTestLook look(chinese);
    QVERIFY(look.ready());
    QMdiArea area;
    PlotsView *view = showInSubWindow(area, width, 620);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QApplication::processEvents();
    QList<QPushButton *> toggles;
    for (int i = 0; i < 6; ++i)
        toggles << view->findChild<QPushButton *>(QString::number(i));
    for (QPushButton *b : toggles) {
        QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
        QVERIFY2(b->geometry().right() < view->width(), qPrintable(b->text()));
        for (QPushButton *other : toggles)
            if (other != b)
                QVERIFY(!b->geometry().intersects(other->geometry()));
    }
    // A wide view keeps them in one row.
    if (width >= 1200)
        QCOMPARE(toggles.first()->y(), toggles.last()->y());
}

void TstPlotsView::timeLabelsDoNotOverlap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("start"); // seconds after 08:00:00 of the first point
    QTest::addColumn<int>("span");  // seconds of data, one point a second
    QTest::addColumn<int>("least"); // time labels drawn, at least
    // A single epoch, and the width of a tile in a 1024 x 768 window.
    QTest::addRow("tiled 1024, one epoch") << 334 << 0 << 0 << 2;
    QTest::addRow("tiled 1024, 1 s") << 334 << 0 << 1 << 2;
    for (int span : {4, 10, 30, 150}) {
        QTest::addRow("tiled 1024, %d s", span) << 334 << 0 << span << 2;
        QTest::addRow("tiled small, %d s", span) << 440 << 0 << span << 2;
        QTest::addRow("tiled 1600, %d s", span) << 532 << 0 << span << 2;
        QTest::addRow("medium, %d s", span) << 640 << 0 << span << 2;
        QTest::addRow("wide, %d s", span) << 1400 << 0 << span << 2;
    }
    // The README's sample, 08:00:00 to 08:02:59, at the width the Chinese
    // view leaves its axes tiled in a 1024 x 768 window (127 px, beside the
    // view's scroll bar): two labels on the keys, not an axis to 08:07.
    QTest::addRow("README sample, 127 px") << 328 << 0 << 179 << 2;
    // Narrower still, where two whole labels cannot fit on the keys: fewer
    // labels, not a wider axis.
    QTest::addRow("README sample, 99 px") << 300 << 0 << 179 << 0;
    // Across a round minute, or a round hour: no step puts two whole labels
    // on so narrow an axis without widening it far past the data.
    for (int width : {334, 440}) {
        QTest::addRow("%d px, 29 s across a minute", width) << width << 50 << 29 << 2;
        QTest::addRow("%d px, 29 s across a quarter hour", width) << width << 885 << 29 << 2;
        QTest::addRow("%d px, 8 min", width) << width << 200 << 480 << 2;
        QTest::addRow("%d px, an hour", width) << width << 1500 << 3600 << 2;
    }
}

void TstPlotsView::timeLabelsDoNotOverlap()
{
    QFETCH(int, width);
    QFETCH(int, start);
    QFETCH(int, span);
    QFETCH(int, least);
    // The application's own font, wider than the test's default one.
    QFont wide = registerAppFont(0);
    const QFont before = QApplication::font();
    QApplication::setFont(wide);
    auto restore = qScopeGuard([&] { QApplication::setFont(before); });
    QMdiArea area;
    PlotsView *view = showInSubWindow(area, width, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    for (int s = start; s <= start + span; ++s) {
        view->onGnssTime(timeOf(QStringLiteral("%1:%2:%3.000")
                                    .arg(8 + s / 3600, 2, 10, QLatin1Char('0'))
                                    .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                    .arg(s % 60, 2, 10, QLatin1Char('0'))));
        view->onGnssLatlong(position(31 + s * 1e-6, 121));
    }
    const double first = 28800 + start, last = first + span;
    QCustomPlot *plot = view->plot(0);
    // Two replots: the layout settles on the first, the ticks on the second.
    QTRY_VERIFY_WITH_TIMEOUT(plot->xAxis->range().lower <= first &&
                                 plot->xAxis->range().upper >= last,
                             time_limit(5000));
    plot->replot();
    plot->replot();
    const QCPRange range = plot->xAxis->range();
    const QVector<double> ticks = plot->xAxis->tickVector();
    const QVector<QString> texts = plot->xAxis->tickVectorLabels();
    const QFontMetrics metrics(plot->xAxis->tickLabelFont());
    const auto widthOf = [&](int i) {
        int w = 0;
        for (const QString &line : texts.value(i).split(QLatin1Char('\n')))
            w = std::max(w, metrics.horizontalAdvance(line));
        return w;
    };
    const QString where = QStringLiteral("%1..%2 on %3 px, ticks %4")
                              .arg(range.lower, 0, 'f', 1)
                              .arg(range.upper, 0, 'f', 1)
                              .arg(plot->axisRect()->width())
                              .arg(QStringList(texts.toList()).join(QLatin1Char(' ')));
    // Two labels or more are drawn (where the row asks for them): on the
    // axis, and whole inside the plot (one the plot's edge would cut is not
    // drawn at all).
    int labels = 0;
    for (int i = 0; i < ticks.size(); ++i) {
        const double x = plot->xAxis->coordToPixel(ticks.at(i));
        labels += range.contains(ticks.at(i)) && x - widthOf(i) / 2.0 >= plot->viewport().left() &&
                  x + widthOf(i) / 2.0 <= plot->viewport().right();
    }
    QVERIFY2(labels >= least, qPrintable(QStringLiteral("%1 labels, %2").arg(labels).arg(where)));
    for (int i = 1; i < ticks.size(); ++i) {
        const double gap =
            plot->xAxis->coordToPixel(ticks.at(i)) - plot->xAxis->coordToPixel(ticks.at(i - 1));
        QVERIFY2(gap > (widthOf(i) + widthOf(i - 1)) / 2.0,
                 qPrintable(QStringLiteral("%1 px between ticks, %2").arg(gap).arg(where)));
    }
    // The data across at least half of the axis, with no more than a tick's
    // step of margin at either end.
    if (span >= 4) {
        const double step = ticks.size() >= 2 ? ticks.at(1) - ticks.at(0) : 0;
        QVERIFY2(span >= range.size() / 2 && first - range.lower <= step &&
                     range.upper - last <= step,
                 qPrintable(QStringLiteral("%1 s of data, %2").arg(span).arg(where)));
    }
}

// A plot whose values stopped (the altitude of a receiver that no longer
// gives one) shares the view's time axis with those still fed: the same
// range and the same labels, not an older range labelled another way.
void TstPlotsView::plotsLabelTimeAlike()
{
    QMdiArea area;
    PlotsView *view = showInSubWindow(area, 334, 600);
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    view->findChild<QPushButton *>(QStringLiteral("2"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(view->plot(2)->isVisible(), time_limit(5000));
    const auto feed = [&](int from, int to, bool altitude) {
        for (int s = from; s <= to; ++s) {
            view->onGnssTime(timeOf(QStringLiteral("08:%1:%2.000")
                                        .arg(s / 60, 2, 10, QLatin1Char('0'))
                                        .arg(s % 60, 2, 10, QLatin1Char('0'))));
            view->onGnssLatlong(position(31 + s * 1e-6, 121));
            if (altitude)
                view->onGnssAltitude(gnss_altitude{10.0 + s, 1});
        }
    };
    // The altitude's 20 s drawn, then 130 s more without it.
    feed(0, 19, true);
    QTRY_VERIFY_WITH_TIMEOUT(view->plot(2)->xAxis->range().upper >= 28819, time_limit(5000));
    feed(20, 150, false);
    QTRY_VERIFY_WITH_TIMEOUT(view->plot(0)->xAxis->range().upper >= 28950, time_limit(5000));
    for (int plot : {0, 1, 2}) {
        view->plot(plot)->replot();
        view->plot(plot)->replot();
    }
    for (int plot : {1, 2}) {
        QCOMPARE(view->plot(plot)->xAxis->range().lower, view->plot(0)->xAxis->range().lower);
        QCOMPARE(view->plot(plot)->xAxis->range().upper, view->plot(0)->xAxis->range().upper);
        QCOMPARE(view->plot(plot)->xAxis->tickVectorLabels(),
                 view->plot(0)->xAxis->tickVectorLabels());
    }
}

void TstPlotsView::curveStandsOutInEitherTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The curve against the plot's background, as the plot draws them: 3:1 or
// more (WCAG's figure for graphics), the library's own blue kept where it
// has that already.
void TstPlotsView::curveStandsOutInEitherTheme()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    if (dark)
        QApplication::setPalette(darkPalette());
    PlotsView view;
    view.resize(600, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    for (int s = 0; s <= 10; ++s) {
        view.onGnssTime(timeOf(QStringLiteral("08:00:%1.000").arg(s, 2, 10, QLatin1Char('0'))));
        view.onGnssLatlong(position(31 + s * 1e-5, 121));
    }
    QCustomPlot *plot = view.plot(0);
    QTRY_VERIFY_WITH_TIMEOUT(plot->xAxis->range().upper >= 28810, time_limit(5000));
    plot->replot();
    const QColor curve = plot->graph(0)->pen().color();
    const QColor ground = plot->axisRect()->backgroundBrush().color();
    QCOMPARE(ground, view.palette().color(QPalette::Window));
    if (!dark)
        QCOMPARE(curve, QColor(Qt::blue));
    // The line's own pixels: the drawn colour nearest the pen's.
    const QImage image = plot->toPixmap().toImage();
    const QRect inside = plot->axisRect()->rect().adjusted(2, 2, -2, -2);
    QColor drawn = ground;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (image.pixelColor(x, y) == curve)
                drawn = curve;
    QCOMPARE(drawn, curve);
    QVERIFY2(color_contrast(drawn, ground) >= 3.0,
             qPrintable(QStringLiteral("%1 on %2: %3:1")
                            .arg(drawn.name(), ground.name())
                            .arg(color_contrast(drawn, ground), 0, 'f', 2)));
}

void TstPlotsView::thinnedLineStaysDrawn_data()
{
    // Where the flat line falls within a pixel row decides whether thin
    // one-pixel segments light any pixel: a sweep of levels covers them all.
    QTest::addColumn<double>("level");
    for (int step = 0; step < 10; ++step)
        QTest::addRow("%.2f m", step * 0.25) << step * 0.25;
}

void TstPlotsView::thinnedLineStaysDrawn()
{
    // Hours at 10 Hz of a parked receiver, its altitude shaking by less than
    // a pixel after a dip that stretches the axis: the plot holds a thinned
    // series, many points to each pixel column, and its line must show over
    // the whole stretch.
    QFETCH(double, level);
    QSettings().setValue(QStringLiteral("PlotsView/PlotsMask"), 63u);
    PlotsView view;
    view.resize(1200, 950);
    view.show();
    const int epochs = TimePlotSeries::DefaultCapacity + 10000;
    for (int i = 0; i < epochs; ++i) {
        const int tenths = 36000 * 12 + i;
        view.onGnssTime(
            gnss_time{tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10 * 100, 1});
        const double shake = (i * 37 % 11) * 0.05 - 0.25;
        view.onGnssAltitude(gnss_altitude{i < 6000 ? 35.0 - i * 0.0083 : level + shake, 1});
    }
    QCustomPlot *plot = view.plot(PlotsView::PlotAltitude);
    QVERIFY(plot->graph(0)->data()->size() < epochs); // thinned
    QTRY_COMPARE_WITH_TIMEOUT(plot->xAxis->range().upper, 36000.0 * 12 / 10 + (epochs - 1) / 10.0,
                              time_limit(5000));
    QVERIFY(let_earlier_timers_fire());

    const QImage image = plot->grab().toImage();
    const QRect rect = plot->axisRect()->rect();
    const QColor pen = plot->graph(0)->pen().color();
    int drawn = 0, columns = 0;
    // The columns of the flat stretch, clear of the box's edges.
    for (int x = rect.left() + rect.width() / 4; x < rect.right() - 2; ++x, ++columns) {
        bool hit = false;
        for (int y = rect.top() + 1; y < rect.bottom() && !hit; ++y) {
            const QColor c = image.pixelColor(x, y);
            hit = qAbs(c.red() - pen.red()) + qAbs(c.green() - pen.green()) +
                      qAbs(c.blue() - pen.blue()) <
                  200;
        }
        drawn += hit;
    }
    QVERIFY2(drawn > columns * 95 / 100,
             qPrintable(QStringLiteral("%1 of %2 columns drawn").arg(drawn).arg(columns)));
}

void TstPlotsView::unitsConvertedWhenOptionsChange()
{
    PlotsView view;
    view.onGnssTime(timeOf("06:00:00.000"));
    view.onGnssVelocity(velocity(36 / 1.852, 200)); // 36 km/h
    QVERIFY(near(valuesOf(view, PlotsView::PlotSpeed).at(0), 36.0));
    QCOMPARE(titleOf(view, PlotsView::PlotSpeed)->text(), QStringLiteral("Speed(km/h)"));

    runOptions(view, [](PlotsOptDlg *dialog) {
        field<QComboBox>(dialog, "comboBoxSpeedUnit")->setCurrentIndex(0);
        field<QComboBox>(dialog, "comboBoxBearingRangeType")->setCurrentIndex(1);
    });
    QCOMPARE(view.options().speed_unit, 0);
    QCOMPARE(view.options().bearing_range_type, 1);
    QCOMPARE(keysOf(view, PlotsView::PlotSpeed), QList<double>{21600});
    QVERIFY(near(valuesOf(view, PlotsView::PlotSpeed).at(0), 36 / 1.852 * 0.514444444));
    QCOMPARE(valuesOf(view, PlotsView::PlotBearing), QList<double>{-160});
    QCOMPARE(titleOf(view, PlotsView::PlotSpeed)->text(), QStringLiteral("Speed(m/s)"));
    QCOMPARE(titleOf(view, PlotsView::PlotBearing)->text(), QStringLiteral("Bearing(-180°~180°)"));

    // New points arrive in the new unit, and the axis follows them.
    view.onGnssTime(timeOf("06:00:01.000"));
    view.onGnssVelocity(velocity(20, 10));
    QVERIFY(qFuzzyCompare(valuesOf(view, PlotsView::PlotSpeed).at(1), 20 * 0.514444444));
    // The speed plot is hidden by default and catches up once shown.
    view.show();
    view.findChild<QPushButton *>(QStringLiteral("4"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(
        view.plot(PlotsView::PlotSpeed)->yAxis->range().contains(20 * 0.514444444),
        time_limit(5000));

    // Cancel changes nothing.
    runOptions(
        view,
        [](PlotsOptDlg *dialog) {
            field<QComboBox>(dialog, "comboBoxSpeedUnit")->setCurrentIndex(2);
        },
        false);
    QCOMPARE(view.options().speed_unit, 0);
}

void TstPlotsView::bandsFixTheValueAxis()
{
    plots_opt opt = defaults();
    opt.lat_ref = 60.0;
    opt.lon_ref = 10.0;
    opt.lon_range = 50.0;
    opt.lon_band_on = 1;
    opt.alt_ref = 100.0;
    opt.alt_range = 20.0;
    opt.alt_band_on = 7; // any byte but 0 is on
    opt.latlong_format = 1;
    storeOptions(plots_opt_to_bytes(opt));

    PlotsView view;
    view.show();
    const QCPRange lon = view.plot(PlotsView::PlotLongitude)->yAxis->range();
    QVERIFY(qAbs(lon.upper - 10.0 - 0.0009009) < 1e-7);
    QVERIFY(qAbs(10.0 - lon.lower - 0.0009009) < 1e-7);
    const QList<QString> lonTicks = ticksOf(view, PlotsView::PlotLongitude).values();
    QCOMPARE(lonTicks, (QList<QString>{"-50.00m", "-25.00m",
                                       QString::fromUtf8(gnss_format_longitude(10.0, 1)), "+25.00m",
                                       "+50.00m"}));
    QCOMPARE(ticksOf(view, PlotsView::PlotAltitude).values(),
             (QList<QString>{"80.00", "90.00", "100.00", "110.00", "120.00"}));
    QVERIFY(ticksOf(view, PlotsView::PlotLatitude).isEmpty()); // its band is off

    // Points far outside a band leave its range alone.
    view.onGnssTime(timeOf("03:00:00.000"));
    view.onGnssLatlong(position(61, 11));
    view.onGnssAltitude(gnss_altitude{500, 1});
    view.onGnssTime(timeOf("03:00:01.000"));
    view.onGnssLatlong(position(62, 12));
    QTRY_VERIFY_WITH_TIMEOUT(view.plot(PlotsView::PlotLatitude)->yAxis->range().upper > 62.0,
                             time_limit(5000));
    QCOMPARE(view.plot(PlotsView::PlotLongitude)->yAxis->range(), lon);
    QCOMPARE(view.plot(PlotsView::PlotAltitude)->yAxis->range(), QCPRange(80, 120));
    QCOMPARE(view.plot(PlotsView::PlotFixQuality)->yAxis->range(), QCPRange(-1, 7));
    QCOMPARE(ticksOf(view, PlotsView::PlotFixQuality).first(), QStringLiteral("Not Fix(0)"));
    QCOMPARE(ticksOf(view, PlotsView::PlotFixQuality).last(), QStringLiteral("Estimated(6)"));
}

void TstPlotsView::bandOffFollowsTheData()
{
    plots_opt opt = defaults();
    opt.speed_band_on = 1;
    opt.speed_ref = 50;
    opt.speed_range = 10;
    storeOptions(plots_opt_to_bytes(opt));
    QSettings().setValue(QStringLiteral("PlotsView/PlotsMask"), 1u << PlotsView::PlotSpeed);
    PlotsView view;
    view.show();
    view.onGnssTime(timeOf("03:00:00.000"));
    view.onGnssVelocity(velocity(100 / 1.852, 0));
    view.onGnssTime(timeOf("03:00:01.000"));
    view.onGnssVelocity(velocity(120 / 1.852, 0));
    // Once the redraw has taken both speeds, the band still holds the axis.
    // (A second's span: the axis reaches a little beyond the last key, for
    // its label to show whole.)
    QTRY_VERIFY_WITH_TIMEOUT(view.plot(PlotsView::PlotSpeed)->xAxis->range().lower == 10800 &&
                                 view.plot(PlotsView::PlotSpeed)->xAxis->range().upper >= 10801,
                             time_limit(5000));
    QCOMPARE(view.plot(PlotsView::PlotSpeed)->yAxis->range(), QCPRange(40, 60));

    runOptions(view, [](PlotsOptDlg *dialog) {
        field<QCheckBox>(dialog, "checkBoxSpeedRef")->setChecked(false);
    });
    const QCPRange range = view.plot(PlotsView::PlotSpeed)->yAxis->range();
    QVERIFY(range.lower < 100.0 && range.lower > 40.0);
    QVERIFY(range.upper > 120.0 && range.upper < 200.0);
    QVERIFY(ticksOf(view, PlotsView::PlotSpeed).isEmpty());

    // On again: the band holds the axis, the data far outside it.
    runOptions(view, [](PlotsOptDlg *dialog) {
        field<QCheckBox>(dialog, "checkBoxSpeedRef")->setChecked(true);
    });
    QCOMPARE(view.plot(PlotsView::PlotSpeed)->yAxis->range(), QCPRange(40, 60));
    view.plot(PlotsView::PlotSpeed)->replot();
    QCOMPARE(view.plot(PlotsView::PlotSpeed)->yAxis->range(), QCPRange(40, 60));
}

void TstPlotsView::optionsStoredRawAndRestored()
{
    plots_opt opt = defaults();
    opt.bearing_ref = 123.25;
    opt.lat_band_on = 1;
    QByteArray stored = plots_opt_to_bytes(opt);
    for (int reserved : {2, 4, 7, 25, 31, 49, 55, 73, 79, 97, 103, 121, 127})
        stored[reserved] = char(0xA0 + reserved % 16);
    storeOptions(stored);

    {
        PlotsView view;
        QCOMPARE(view.options().bearing_ref, 123.25);
        view.close();
    }
    QCOMPARE(QSettings().value(QStringLiteral("PlotsView/PlotsOpt")).toByteArray(), stored);

    {
        PlotsView view;
        runOptions(view, [](PlotsOptDlg *dialog) {
            field<QComboBox>(dialog, "comboBoxSpeedUnit")->setCurrentIndex(2);
            field<QDoubleSpinBox>(dialog, "doubleSpinBoxAltRef")->setValue(-12.5);
        });
        view.close();
    }
    QByteArray expected = stored;
    expected[0] = 2;
    expected[48] = 1; // the shared box turned the longitude band on with the latitude band
    const double alt = -12.5;
    std::memcpy(expected.data() + 56, &alt, sizeof alt);
    QCOMPARE(QSettings().value(QStringLiteral("PlotsView/PlotsOpt")).toByteArray(), expected);
}

void TstPlotsView::wrongLengthGivesDefaults()
{
    plots_opt opt = defaults();
    opt.speed_unit = 2;
    storeOptions(plots_opt_to_bytes(opt).left(127));
    PlotsView view;
    QCOMPARE(view.options().speed_unit, 1);
    QCOMPARE(view.options().lon_ref, 120.0);
    QCOMPARE(titleOf(view, PlotsView::PlotSpeed)->text(), QStringLiteral("Speed(km/h)"));
}

void TstPlotsView::dialogShowsDefaults()
{
    PlotsOptDlg dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Plots Options"));
    dialog.setOptions(defaults());
    QCOMPARE(field<QComboBox>(&dialog, "comboBoxSpeedUnit")->currentText(), QStringLiteral("km/h"));
    QCOMPARE(field<QComboBox>(&dialog, "comboBoxBearingRangeType")->currentText(),
             QStringLiteral("0° ~ 360°"));
    QCOMPARE(field<QComboBox>(&dialog, "comboBoxLatLongFormat")->currentIndex(), 0);
    QCOMPARE(field<QLineEdit>(&dialog, "lineEditLatRef")->text(),
             QString::fromUtf8(gnss_format_latitude(30, 0)));
    QCOMPARE(field<QLineEdit>(&dialog, "lineEditLongRef")->text(),
             QString::fromUtf8(gnss_format_longitude(120, 0)));
    QCOMPARE(field<QDoubleSpinBox>(&dialog, "doubleSpinBoxLatRange")->text(),
             QStringLiteral("±50.00m"));
    QCOMPARE(field<QDoubleSpinBox>(&dialog, "doubleSpinBoxBearingRange")->text(),
             QStringLiteral("±20.00°"));
    for (const char *box :
         {"checkBoxLatLongRef", "checkBoxAltRef", "checkBoxSpeedRef", "checkBoxBearingRef"})
        QVERIFY(!field<QCheckBox>(&dialog, box)->isChecked());
    QTRY_COMPARE_WITH_TIMEOUT(field<QDoubleSpinBox>(&dialog, "doubleSpinBoxSpeedRange")->suffix(),
                              QStringLiteral("km/h"), time_limit(5000));
    QCOMPARE(field<QDoubleSpinBox>(&dialog, "doubleSpinBoxSpeedRef")->suffix(),
             QStringLiteral("km/h"));

    const plots_opt back = dialog.options();
    const plots_opt want = defaults();
    QCOMPARE(plots_opt_to_bytes(back), plots_opt_to_bytes(want));
}

void TstPlotsView::dialogResetAndSharedBox()
{
    PlotsOptDlg dialog;
    plots_opt opt = defaults();
    opt.lat_band_on = 1;
    opt.lon_band_on = 0;
    dialog.setOptions(opt);
    QVERIFY(field<QCheckBox>(&dialog, "checkBoxLatLongRef")->isChecked());
    plots_opt back = dialog.options();
    QCOMPARE(back.lat_band_on, 1);
    QCOMPARE(back.lon_band_on, 1);

    field<QComboBox>(&dialog, "comboBoxSpeedUnit")->setCurrentIndex(2);
    field<QDoubleSpinBox>(&dialog, "doubleSpinBoxAltRange")->setValue(7);
    field<QLineEdit>(&dialog, "lineEditLatRef")->setText(QStringLiteral("30.5"));
    QCOMPARE(dialog.options().lat_ref, 0.0); // a number without a degree sign reads as 0
    field<QPushButton>(&dialog, "pushButtonResetDefault")->click();
    back = dialog.options();
    const plots_opt want = defaults();
    QCOMPARE(plots_opt_to_bytes(back), plots_opt_to_bytes(want));
}

void TstPlotsView::dialogFormatChangeAndClamps()
{
    PlotsOptDlg dialog;
    plots_opt opt = defaults();
    opt.lat_ref = 30.5;
    opt.speed_ref = 123456;
    opt.bearing_range = 400;
    opt.alt_ref = -100000;
    std::memset(opt.reserved4, 0xFF, sizeof opt.reserved4);
    opt.reserved2 = 9;
    dialog.setOptions(opt);
    auto *latitude = field<QLineEdit>(&dialog, "lineEditLatRef");
    field<QComboBox>(&dialog, "comboBoxLatLongFormat")->setCurrentIndex(2);
    QTRY_COMPARE_WITH_TIMEOUT(latitude->text(), QString::fromUtf8(gnss_format_latitude(30.5, 2)),
                              time_limit(5000));
    const plots_opt back = dialog.options();
    QCOMPARE(back.latlong_format, 2);
    QVERIFY(qAbs(back.lat_ref - 30.5) < 1e-9);
    QCOMPARE(back.speed_ref, 90000.0);
    QCOMPARE(back.bearing_range, 360.0);
    QCOMPARE(back.alt_ref, -90000.0);
    QCOMPARE(back.reserved2, 9); // reserved bytes pass through untouched
    QCOMPARE(back.reserved4[3], 0xFF);

    opt.speed_ref = -5;
    dialog.setOptions(opt);
    QCOMPARE(dialog.options().speed_ref, 0.0);
}

void TstPlotsView::dialogTypingOutlastsItsTimer()
{
    // The dialog refreshes the speed suffixes every 100 ms; a user halfway
    // through typing a number must not see the text rewritten under the cursor.
    PlotsOptDlg dialog;
    dialog.setOptions(defaults());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : {"doubleSpinBoxSpeedRef", "doubleSpinBoxSpeedRange"}) {
        auto *box = field<QDoubleSpinBox>(&dialog, name);
        QTRY_COMPARE_WITH_TIMEOUT(box->suffix(), QStringLiteral("km/h"), time_limit(5000));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("12."));
        QVERIFY(let_earlier_timers_fire());
        QTest::keyClicks(box, QStringLiteral("5"));
        QCOMPARE(box->value(), 12.5);
    }
}

void TstPlotsView::openedByTheMainWindowFedByNmeaOnly()
{
    MainWindow main;
    main.show();
    QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked", Q_ARG(int, 19));
    const QList<QMdiSubWindow *> subs = main.findChild<QMdiArea *>()->subWindowList();
    QCOMPARE(subs.size(), 1);
    auto *view = qobject_cast<PlotsView *>(subs.at(0)->widget());
    QVERIFY(view);
    QCOMPARE(view->windowTitle(), QStringLiteral("Plots View"));

    auto *nmea = main.findChild<NmeaParser *>();
    auto *keobin = main.findChild<KeobinParser *>();
    QVERIFY(nmea && keobin);
    Q_EMIT keobin->broadcastGnssTime(timeOf("05:00:00.000"));
    Q_EMIT keobin->broadcastGnssLatlong(position(1, 2));
    Q_EMIT nmea->broadcastGnssTime(timeOf("05:00:01.000"));
    Q_EMIT nmea->broadcastGnssLatlong(position(3, 4));
    Q_EMIT nmea->broadcastGnssAltitude(gnss_altitude{5, 1});
    Q_EMIT nmea->broadcastGnssVelocity(velocity(1, 90));
    Q_EMIT nmea->broadcastGnssFixQuality('1');
    for (int plot = 0; plot < PlotsView::PlotCount; ++plot)
        QCOMPARE(keysOf(*view, plot), QList<double>{18001});
}

QTEST_MAIN(TstPlotsView)
#include "tst_plotsview.moc"

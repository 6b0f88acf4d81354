#include "CenterPointEditor.h"
#include "FixView.h"
#include "appearance.h"
#include "color_contrast.h"
#include "drawn_contrast.h"
#include "fix_view_overlaps.h"
#include "gnss_format.h"
#include "gnss_helpers.h"
#include "position_text.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const double kLat = 31.2;
const double kLon = 121.5;

gnss_time at(int h, int m, int s, int ms = 0)
{
    return gnss_time{h, m, s, ms, 1};
}

gnss_time second_of_day(int n)
{
    return at(n / 3600 % 24, n / 60 % 60, n % 60);
}

// One epoch as a receiver sends it: time, quality, position, altitude.
void feed(FixView &view, gnss_time t, double lat, double lon, char quality = '1')
{
    view.onGnssTime(t);
    view.onGnssFixQuality(quality);
    view.onGnssLatlong({lat, lon, 1});
    view.onGnssAltitude({10, 1});
}

QString text(FixView &view, const char *label)
{
    return view.findChild<QLabel *>(label)->text();
}

QImage paint(FixView &view, int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    view.paintCanvas(p, w, h);
    return image;
}

QAction *action(FixView &view, const QString &name)
{
    const auto actions = view.contextMenu()->actions();
    for (QAction *a : actions)
        if (a->text() == name)
            return a;
    return nullptr;
}

// Runs when the next modal dialog is up.
template <typename F> void whenModal(F f)
{
    QTimer::singleShot(0, [f] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        f(modal);
    });
}

// Sets the centre to (kLat, kLon) through the editor, as a user does.
void centreWithEditor(FixView &view)
{
    whenModal([](QWidget *modal) {
        auto *editor = qobject_cast<CenterPointEditor *>(modal);
        QVERIFY(editor);
        editor->setLatlongFormat(0);
        editor->setLatlong(kLat, kLon);
        editor->accept();
    });
    QMetaObject::invokeMethod(&view, "on_setCenterPoint");
}

// Offsets in metres north and east of the centre as the statistics measure
// them: 111000 m per degree, east scaled by the cosine of the centre.
double lat_at(double north)
{
    return kLat + north / 111000.0;
}

double lon_at(double east)
{
    return kLon + east / (111000.0 * std::cos(kLat * M_PI / 180.0));
}

} // namespace

class TestFixView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QSettings().clear(); }

    void epochGrouping();
    void sidePanelAtTheTiledSize_data();
    void sidePanelAtTheTiledSize();
    void canvasTextsKeepApart_data();
    void canvasTextsKeepApart();
    void textsKeepThePointsInSight_data();
    void textsKeepThePointsInSight();
    void tenHertzEpochsStayApart();
    void pointWithoutPositionIsReused();
    void sidePanel();
    void qualityCountsAndReset();
    void centreFromFirstPaint();
    void centreFollowsTheLatestFix();
    void centreFromEditor();
    void centreByDragging();
    void zoomLevels_data();
    void zoomLevels();
    void zoomInput();
    void statistics_data();
    void statistics();
    void dotsAndFilters();
    void cachedLayerMatchesAFreshPaint();
    void farFixesAreCountedNotDrawn();
    void removeAllPoints();
    void pointCap();
    void labelClicksAndSettings();
    void pointsStandOutInEitherTheme_data();
    void pointsStandOutInEitherTheme();
    void northMarkReadsOnBothThemes_data();
    void northMarkReadsOnBothThemes();
};

void TestFixView::epochGrouping()
{
    FixView view;
    feed(view, at(10, 0, 0, 0), kLat, kLon);
    // The same second from another sentence: same epoch, first values kept.
    view.onGnssTime(at(10, 0, 0, 50));
    view.onGnssLatlong({kLat + 1, kLon, 1});
    view.onGnssFixQuality('4');
    QCOMPARE(view.pointCount(), size_t(1));
    QCOMPARE(view.point(0).latlong.lat, kLat);
    QCOMPARE(view.point(0).quality, '1');
    QCOMPARE(text(view, "labelLat"), QString::fromUtf8(" 32°12'00.0000\"N")); // panel follows
    QCOMPARE(text(view, "labelLatAvg"), QString::asprintf("%12.8f\u00B0", kLat));

    feed(view, at(10, 0, 0, 100), kLat, kLon);
    QCOMPARE(view.pointCount(), size_t(2));
    const fixpoint &p = view.point(1);
    QCOMPARE(p.flags,
             uint32_t(FIXPOINT_TIME | FIXPOINT_QUALITY | FIXPOINT_POSITION | FIXPOINT_ALTITUDE));
    view.onGnssVelocity({3, 90, 1});
    view.onGnssFixMode('D');
    QCOMPARE(view.point(1).flags, uint32_t(0x3F));
    QCOMPARE(view.point(1).mode, 'D');

    // Values before the first valid time find no point.
    FixView none;
    none.onGnssLatlong({kLat, kLon, 1});
    none.onGnssFixQuality('1');
    none.onGnssTime(gnss_time{1, 1, 1, 0, 0});
    QCOMPARE(none.pointCount(), size_t(0));
}

void TestFixView::textsKeepThePointsInSight_data()
{
    QTest::addColumn<bool>("underCoordinates");
    QTest::newRow("points by the ring distances") << false;
    QTest::newRow("and under the centre's coordinates") << true;
}

// Points run east right under where "10cm" goes, and maybe through the
// bottom-left corner: the ring distances stand over them in boxes of their
// own, the north mark too; the centre's coordinates would hide points, so
// they are left to the canvas's tool tip.
void TestFixView::textsKeepThePointsInSight()
{
    QFETCH(bool, underCoordinates);
    FixView view;
    const double scale = FixView::zoomScale(view.zoomLevel());
    const double perNorth = gnss_north_offset_m(1.0, 0.0) / scale;
    const double perEast = gnss_east_offset_m(1.0, 0.0, kLat) / scale;
    int s = 0;
    for (int x = 0; x <= 190; x += 4)
        feed(view, second_of_day(s++), kLat - 12 / perNorth, kLon + x / perEast);
    if (underCoordinates)
        for (int x = -195; x <= -100; x += 4)
            feed(view, second_of_day(s++), kLat - 140 / perNorth, kLon + x / perEast);
    feed(view, second_of_day(s++), kLat, kLon); // the latest: the centre

    const QImage image = paint(view);
    const QStringList faults = fix_view_overlap_faults(&view, image);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QVERIFY(!view.paintedRingLabels().value(0).isEmpty());
    const QString centre = latitude_qstring(kLat, view.latlongFormat()) + QLatin1Char(' ') +
                           longitude_qstring(kLon, view.latlongFormat());
    const QWidget *graph = view.findChild<QWidget *>(QStringLiteral("widgetGraph"));
    QCOMPARE(view.paintedOverlays().centre.isEmpty(), underCoordinates);
    QCOMPARE(graph->toolTip(), underCoordinates ? centre : QString());
}

void TestFixView::tenHertzEpochsStayApart()
{
    // 0.1 s steps through a whole minute: every one is an epoch of its own.
    FixView view;
    for (int i = 0; i < 600; ++i)
        feed(view, at(13, 59, i / 10, (i % 10) * 100), kLat, kLon);
    QCOMPARE(view.pointCount(), size_t(600));
}

void TestFixView::pointWithoutPositionIsReused()
{
    FixView view;
    view.onGnssTime(at(0, 0, 1));
    view.onGnssFixQuality('6'); // counted, but the epoch never gets a position
    view.onGnssTime(at(0, 0, 2));
    QCOMPARE(view.pointCount(), size_t(1));
    QCOMPARE(view.point(0).time.second, 2);
    QCOMPARE(view.point(0).flags, uint32_t(FIXPOINT_TIME));
    view.onGnssFixQuality('1');
    view.onGnssLatlong({kLat, kLon, 1});
    QCOMPARE(view.point(0).quality, '1');
    // Both qualities stay counted: 6 from the reused epoch, 1 from this one.
    auto *counter = view.findChild<QWidget *>("groupBoxFixCountStatics");
    const auto labels = counter->findChildren<QLabel *>();
    QCOMPARE(labels.at(5 * 2 + 1)->text(), " 50% 1"); // Estimated
    QCOMPARE(labels.at(7 * 2 + 1)->text(), "2");      // Total
    view.onGnssTime(at(0, 0, 3));                     // with a position the next epoch is new
    QCOMPARE(view.pointCount(), size_t(2));
}

void TestFixView::sidePanel()
{
    QSettings().setValue("FixView/SpeedUnit", 2);
    QSettings().setValue("FixView/LatLongFormat", 0);
    FixView view;
    view.onGnssTime(at(1, 2, 3, 40));
    view.onGnssLatlong({-0.25, -0.5, 1});
    view.onGnssAltitude({12.345, 1});
    view.onGnssVelocity({4.5f, 10, 1});
    view.onGnssFixQuality('5');
    view.onGnssHDop(0.95);
    view.onNumSvInUse(17);
    view.onGnssStd(0.5, 1.25, 2);
    QCOMPARE(text(view, "labelUtctime"), " 01:02:03.040");
    QCOMPARE(text(view, "labelLat"), QString::fromUtf8("  0.25000000°S"));
    QCOMPARE(text(view, "labelLon"), QString::fromUtf8("  0.50000000°W"));
    QCOMPARE(text(view, "labelAlt"), "12.3m");
    QCOMPARE(text(view, "labelSpeed"), "4.50knot");
    QCOMPARE(text(view, "labelQuality"), "5(RTK Float)");
    QCOMPARE(text(view, "labelHDOP"), "0.9");
    QCOMPARE(text(view, "labelNumSvInUse"), "17");
    QCOMPARE(text(view, "labelStdLat"), "0.500000m");
    QCOMPARE(text(view, "labelStdLon"), "1.250000m");
    QCOMPARE(text(view, "labelStdAlt"), "2.000000m");
    QCOMPARE(text(view, "labelLatAvg"), QString::fromUtf8(" -0.25000000°"));
    QCOMPARE(text(view, "labelAltAvg"), "12.345000m");

    view.onGnssFixQuality(0); // an empty GGA field
    QVERIFY(text(view, "labelQuality").isEmpty());
    view.onGnssTime(gnss_time{});
    view.onGnssLatlong({1, 1, 0});
    view.onGnssVelocity({1, 1, 0});
    QVERIFY(text(view, "labelUtctime").isEmpty());
    QVERIFY(text(view, "labelLat").isEmpty());
    QVERIFY(text(view, "labelSpeed").isEmpty());
}

void TestFixView::qualityCountsAndReset()
{
    FixView view;
    const char qualities[] = {'1', '1', '1', '2', '4', '0', '9'};
    int second = 0;
    for (char q : qualities)
        feed(view, second_of_day(++second), kLat, kLon, q);
    auto count = [&](int row) {
        auto *grid = view.findChild<QWidget *>("groupBoxFixCountStatics");
        return grid->findChildren<QLabel *>().at(row * 2 + 1)->text();
    };
    QCOMPARE(count(0), " 42% 3"); // Autonomous
    QCOMPARE(count(1), " 14% 1"); // Differential
    QCOMPARE(count(2), "  0% 0"); // PPS
    QCOMPARE(count(3), " 14% 1"); // RTK Fix
    QCOMPARE(count(6), " 28% 2"); // Other: '0' and '9'
    QCOMPARE(count(7), "7");      // Total
    auto *grid = view.findChild<QWidget *>("groupBoxFixCountStatics");
    QCOMPARE(grid->findChildren<QLabel *>().at(12)->text(), "Other(x):");

    grid->findChild<QPushButton *>()->click();
    QCOMPARE(count(0), "  0% 0");
    QCOMPARE(count(7), "0");
    QCOMPARE(view.pointCount(), size_t(7)); // only the counter is cleared
}

void TestFixView::centreFromFirstPaint()
{
    FixView view;
    paint(view);
    QVERIFY(!view.centerSet());
    QCOMPARE(view.paintedPointCount(), 0);
    feed(view, second_of_day(1), kLat, kLon);
    feed(view, second_of_day(2), kLat + 0.001, kLon + 0.002);
    view.onGnssTime(second_of_day(3)); // the latest point has no position yet
    paint(view);
    QVERIFY(view.centerSet());
    QCOMPARE(view.centerLatitude(), kLat + 0.001);
    QCOMPARE(view.centerLongitude(), kLon + 0.002);
    feed(view, second_of_day(4), kLat + 0.005, kLon);
    paint(view);
    QCOMPARE(view.centerLatitude(), kLat + 0.001); // set once, then kept
    QCOMPARE(view.paintedPointCount(), 3);
}

void TestFixView::centreFollowsTheLatestFix()
{
    FixView view;
    action(view, "Follow current point")->trigger();
    QVERIFY(view.followCurrentPoint());
    feed(view, second_of_day(1), kLat, kLon);
    QCOMPARE(view.centerLatitude(), kLat);
    feed(view, second_of_day(2), kLat + 0.01, kLon - 0.01);
    QCOMPARE(view.centerLatitude(), kLat + 0.01);
    QCOMPARE(view.centerLongitude(), kLon - 0.01);
    // A second position in the same epoch does not move it.
    view.onGnssLatlong({0, 0, 1});
    QCOMPARE(view.centerLatitude(), kLat + 0.01);
}

void TestFixView::centreFromEditor()
{
    QSettings().setValue("FixView/LatLongFormat", 1);
    QSettings().setValue("LatLongFormat", 0);
    FixView view;
    feed(view, second_of_day(1), 10, 20);
    feed(view, second_of_day(2), 12, 22);

    // Fill with the mean, then edit the degrees to a negative zero.
    whenModal([](QWidget *modal) {
        auto *editor = qobject_cast<CenterPointEditor *>(modal);
        QVERIFY(editor);
        QCOMPARE(QSettings().value("LatLongFormat").toInt(), 1); // the view's format
        editor->findChild<QPushButton *>("pushButtonFillWithAvg")->click();
        QCOMPARE(editor->latitude(), 11.0);
        QCOMPARE(editor->longitude(), 21.0);
        editor->setLatlong(-0.5, -0.75);
        editor->accept();
    });
    QMetaObject::invokeMethod(&view, "on_setCenterPoint");
    QVERIFY(view.centerSet());
    QCOMPARE(view.centerLatitude(), -0.5);
    QCOMPARE(view.centerLongitude(), -0.75);

    // The editor opens on the centre; Cancel keeps it.
    whenModal([](QWidget *modal) {
        auto *editor = qobject_cast<CenterPointEditor *>(modal);
        QCOMPARE(editor->latitude(), -0.5);
        QCOMPARE(editor->longitude(), -0.75);
        editor->setLatlong(5, 5);
        editor->reject();
    });
    QMetaObject::invokeMethod(&view, "on_setCenterPoint");
    QCOMPARE(view.centerLatitude(), -0.5);
}

void TestFixView::centreByDragging()
{
    FixView view;
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *canvas = view.findChild<QWidget *>("widgetGraph");

    // Without a centre a drag changes nothing.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move0(QEvent::MouseMove, QPointF(150, 100), canvas->mapToGlobal(QPointF(150, 100)),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move0);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(150, 100));
    QVERIFY(!view.centerSet());

    feed(view, second_of_day(1), kLat, kLon);
    paint(view);
    QVERIFY(view.centerSet());
    const double s = FixView::zoomScale(view.zoomLevel());
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(100, 100));
    QMouseEvent move(QEvent::MouseMove, QPointF(130, 80), canvas->mapToGlobal(QPointF(130, 80)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(130, 80));
    const double perPixel = s / 6375000.0 * 180.0 / M_PI;
    QVERIFY(std::fabs(view.centerLatitude() - (kLat - 20 * perPixel)) < 1e-12);
    QVERIFY(std::fabs(view.centerLongitude() -
                      (kLon - 30 * perPixel / std::cos(kLat * M_PI / 180.0))) < 1e-12);
    // Dragged right and up, the fix now lies 30 px east and 20 px north of the centre.
    const double s2 = FixView::zoomScale(view.zoomLevel());
    QVERIFY(std::fabs(gnss_east_offset_m(kLon, view.centerLongitude(), view.centerLatitude()) / s2 -
                      30) < 1e-6);
    QVERIFY(std::fabs(gnss_north_offset_m(kLat, view.centerLatitude()) / s2 - 20) < 1e-6);
}

void TestFixView::zoomLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<double>("metresPerPixel");
    QTest::addColumn<QString>("firstRing");
    QTest::newRow("0") << 0 << 0.0001 << "0.5cm";
    QTest::newRow("1") << 1 << 0.0002 << "1cm";
    QTest::newRow("2") << 2 << 0.0005 << "2.5cm";
    QTest::newRow("4, the start") << 4 << 0.002 << "10cm";
    QTest::newRow("9") << 9 << 0.1 << "5m";
    QTest::newRow("14") << 14 << 5.0 << "250m";
    QTest::newRow("20") << 20 << 500.0 << "25km";
}

void TestFixView::zoomLevels()
{
    QFETCH(int, level);
    QFETCH(double, metresPerPixel);
    QFETCH(QString, firstRing);
    QVERIFY(std::fabs(FixView::zoomScale(level) - metresPerPixel) < metresPerPixel * 1e-12);
    const double d = FixView::zoomScale(level) * 50;
    const QString ring = d < 1      ? QString::asprintf("%gcm", d * 100)
                         : d < 1000 ? QString::asprintf("%gm", d)
                                    : QString::asprintf("%gkm", d / 1000);
    QCOMPARE(ring, firstRing);
}

void TestFixView::zoomInput()
{
    FixView view;
    QCOMPARE(view.zoomLevel(), 4);
    QTest::keyClick(&view, Qt::Key_Minus);
    QCOMPARE(view.zoomLevel(), 5);
    QTest::keyClick(&view, Qt::Key_Plus);
    QTest::keyClick(&view, Qt::Key_Equal);
    QCOMPARE(view.zoomLevel(), 3);
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&view, &e);
    };
    wheel(-120);
    QCOMPARE(view.zoomLevel(), 4);
    wheel(0); // no vertical component zooms in
    QCOMPARE(view.zoomLevel(), 3);
    // Over the canvas, a view too small for it and scrolling: the wheel
    // zooms still, it does not scroll the view.
    view.resize(120, 100);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *canvas = view.findChild<QWidget *>("widgetGraph");
    QWheelEvent onCanvas(QPointF(5, 5), canvas->mapToGlobal(QPointF(5, 5)), QPoint(),
                         QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &onCanvas);
    QCOMPARE(view.zoomLevel(), 4);
    for (int i = 0; i < 30; ++i)
        view.zoomIn();
    QCOMPARE(view.zoomLevel(), 0);
    for (int i = 0; i < 30; ++i)
        view.zoomOut();
    QCOMPARE(view.zoomLevel(), 20);
}

void TestFixView::statistics_data()
{
    QTest::addColumn<int>("n");
    QTest::newRow("one point") << 1;
    QTest::newRow("two points") << 2;
    QTest::newRow("twenty points") << 20;
    QTest::newRow("a hundred and one points") << 101;
}

void TestFixView::statistics()
{
    QFETCH(int, n);
    FixView view;
    // Without a centre, Calculate does nothing.
    QPushButton *calculate = view.findChild<QPushButton *>("pushButtonCalculate");
    calculate->click();
    QVERIFY(text(view, "labelCEP").isEmpty());

    // Points on a spiral: radius 0.37 m x (i + 1), fed in scrambled order.
    std::vector<double> radii;
    for (int i = 0; i < n; ++i) {
        const int k = (i * 7) % n;
        const double r = 0.37 * (k + 1);
        const double angle = k * 2.4;
        feed(view, second_of_day(i + 1), lat_at(r * std::cos(angle)), lon_at(r * std::sin(angle)));
        radii.push_back(r);
    }
    view.onGnssTime(second_of_day(n + 5)); // an epoch without a position is left out
    std::sort(radii.begin(), radii.end());

    centreWithEditor(view);
    calculate->click();

    auto metres = [](const QString &t) { return t.endsWith('m') ? t.chopped(1).toDouble() : -1.0; };
    QVERIFY(std::fabs(metres(text(view, "labelCEP")) - radii[size_t(n * 0.5)]) < 2e-6);
    QVERIFY(std::fabs(metres(text(view, "labelDRMS")) - radii[size_t(n * 0.65)]) < 2e-6);
    QVERIFY(std::fabs(metres(text(view, "labelR95")) - radii[size_t(n * 0.95)]) < 2e-6);
    QVERIFY(std::fabs(metres(text(view, "labelR100")) - radii.back()) < 2e-6);
    QCOMPARE(text(view, "labelR100"),
             QString::asprintf("%fm", radii.back()).left(6) + text(view, "labelR100").mid(6));
}

void TestFixView::dotsAndFilters()
{
    FixView view;
    // Centre first, then dots 20 px east (quality 3) and 40 px north (RMC mode D).
    const double s = FixView::zoomScale(4);
    const double px = s / 6375000.0 * 180.0 / M_PI; // degrees per pixel northwards
    feed(view, second_of_day(1), kLat, kLon);
    paint(view);
    const double eastDeg = 20.5 * px / std::cos(kLat * M_PI / 180.0);
    feed(view, second_of_day(2), kLat, kLon + eastDeg, '3');
    view.onGnssTime(second_of_day(3));
    view.onGnssFixMode('D');
    view.onGnssLatlong({kLat + 40.5 * px, kLon, 1});
    // Two more on exactly the pixel of the second: drawn once, counted each.
    feed(view, second_of_day(4), kLat, kLon + eastDeg, '1');
    feed(view, second_of_day(5), kLat, kLon + eastDeg, '1');
    feed(view, second_of_day(6), kLat - 100 * px, kLon, '1'); // the latest: a marker

    QImage image = paint(view);
    QCOMPARE(view.paintedPointCount(), 6);
    QCOMPARE(image.pixelColor(200 + 20, 150), QColor(0x8F563B)); // PPS, the oldest on its pixel
    QCOMPARE(image.pixelColor(200, 150 - 40), QColor(0x3498DB)); // mode D counts as '2'

    action(view, "PPS points")->trigger();
    QCOMPARE(view.filterMask(), 0xFBu);
    image = paint(view);
    QCOMPARE(view.paintedPointCount(), 5);
    // The next oldest point on that pixel now shows, in its own colour.
    QCOMPARE(image.pixelColor(200 + 20, 150), QColor(0x2ECC71));

    action(view, "Differential points")->trigger();
    image = paint(view);
    QVERIFY(image.pixelColor(200, 150 - 40) != QColor(0x3498DB));
    QCOMPARE(view.paintedPointCount(), 4);

    action(view, "Show legend")->trigger();
    action(view, "Other points")->trigger();
    QCOMPARE(view.filterMask(), 0xB9u);
    QCOMPARE(fix_quality_filter_bit('8'), 0x40u);
    QCOMPARE(fix_quality_filter_bit(0), 0x40u);
    QCOMPARE(fix_quality_color('7'), QColor(0x95A5A6));
    fixpoint none{};
    none.flags = FIXPOINT_TIME;
    QCOMPARE(gnss_point_quality(none), '\0');
}

void TestFixView::cachedLayerMatchesAFreshPaint()
{
    // A view that paints as points arrive must show what a view painting
    // them all at once shows, after zooming and after points leave.
    FixView live;
    FixView fresh;
    auto both = [&](int i, double north, double east, char q) {
        feed(live, second_of_day(i), lat_at(north), lon_at(east), q);
        feed(fresh, second_of_day(i), lat_at(north), lon_at(east), q);
    };
    both(1, 0, 0, '1');
    paint(live);
    paint(fresh); // both take the first fix as their centre
    for (int i = 2; i < 400; ++i) {
        both(i, std::sin(i * 0.7) * 0.2, std::cos(i * 1.3) * 0.25, "1245x"[i % 5]);
        if (i % 37 == 0)
            paint(live);
    }
    QCOMPARE(paint(live), paint(fresh));
    live.zoomIn();
    paint(live);
    live.zoomOut();
    QCOMPARE(paint(live), paint(fresh));
    // A resized canvas rebuilds too.
    QCOMPARE(paint(live, 300, 200), paint(fresh, 300, 200));
}

void TestFixView::farFixesAreCountedNotDrawn()
{
    // At the finest zoom a fix tens of degrees away lies billions of pixels
    // off the canvas: counted, never drawn, the latest one included.
    FixView view;
    for (int i = 0; i < 30; ++i)
        view.zoomIn();
    feed(view, second_of_day(1), kLat, kLon);
    paint(view);
    feed(view, second_of_day(2), kLat - 60, kLon - 170, '4');
    feed(view, second_of_day(3), kLat + 50, kLon + 40, '4');
    feed(view, second_of_day(4), -kLat, kLon - 180, '4');
    const QImage image = paint(view);
    QCOMPARE(view.paintedPointCount(), 4);
    QCOMPARE(view.centerLatitude(), kLat);
    bool purple = false;
    for (int y = 0; y < image.height() && !purple; ++y)
        for (int x = 0; x < image.width() - 170; ++x) // left of the legend
            purple = purple || image.pixelColor(x, y) == QColor(0x9B59B6);
    QVERIFY(!purple);
}

void TestFixView::removeAllPoints()
{
    FixView view;
    feed(view, second_of_day(1), 10, 20);
    feed(view, second_of_day(2), 12, 22);
    paint(view);
    whenModal([](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        QCOMPARE(box->text(), "Remove all points?");
        QCOMPARE(box->windowTitle(), "Confirm");
        box->button(QMessageBox::No)->click();
    });
    view.onRemoveAllPoints();
    QCOMPARE(view.pointCount(), size_t(2));

    whenModal([](QWidget *modal) {
        qobject_cast<QMessageBox *>(modal)->button(QMessageBox::Yes)->click();
    });
    view.onRemoveAllPoints();
    QCOMPARE(view.pointCount(), size_t(0));
    QCOMPARE(text(view, "labelLatAvg"), QString::fromUtf8(" 11.00000000°")); // panel kept
    QVERIFY(view.centerSet());
    paint(view);
    QCOMPARE(view.paintedPointCount(), 0);
    // The means restart from the next fix.
    feed(view, second_of_day(3), 50, 60);
    QCOMPARE(text(view, "labelLatAvg"), QString::fromUtf8(" 50.00000000°"));
}

void TestFixView::pointCap()
{
    // Fixes within about 0.2 m, many on each pixel, in changing qualities.
    auto fix = [](FixView &view, int i) {
        view.onGnssTime(second_of_day(i));
        view.onGnssFixQuality("12456x"[(i / 7) % 6]);
        view.onGnssLatlong({lat_at(std::sin(i * 0.37) * 0.2), lon_at(std::cos(i * 0.53) * 0.2), 1});
    };
    const int extra = 400;
    const int total = int(FixView::kMaxPoints) + extra;
    // Shown, as a user has it: a hidden view formats its read-outs at every
    // fix, most of this case's time over a million fixes, and none of what
    // it checks.
    FixView live;
    live.show();
    centreWithEditor(live);
    for (int i = 0; i < int(FixView::kMaxPoints); ++i)
        fix(live, i);
    paint(live);
    // Past the cap the oldest leave one by one while the view keeps painting.
    for (int i = int(FixView::kMaxPoints); i < total; ++i) {
        fix(live, i);
        if (i % 3 == 0)
            paint(live);
    }
    QCOMPARE(live.pointCount(), FixView::kMaxPoints);
    const gnss_time first = second_of_day(extra);
    QCOMPARE(live.point(0).time.hour, first.hour);
    QCOMPARE(live.point(0).time.minute, first.minute);
    QCOMPARE(live.point(0).time.second, first.second);
    const gnss_time last = second_of_day(total - 1);
    QCOMPARE(live.point(FixView::kMaxPoints - 1).time.hour, last.hour);
    QCOMPARE(live.point(FixView::kMaxPoints - 1).time.second, last.second);
    QCOMPARE(live.point(FixView::kMaxPoints - 1).flags, uint32_t(0x07));

    // What it shows is what a view holding only the remaining points shows.
    FixView fresh;
    fresh.show();
    centreWithEditor(fresh);
    for (int i = extra; i < total; ++i)
        fix(fresh, i);
    const QImage shown = paint(live);
    QCOMPARE(live.paintedPointCount(), int(FixView::kMaxPoints));
    QCOMPARE(shown, paint(fresh));
}

void TestFixView::sidePanelAtTheTiledSize_data()
{
    QTest::addColumn<QSize>("size");
    // The sizes Tile gives seven views and all 23 in a 1600 x 1000 window.
    QTest::newRow("seven views") << QSize(532, 280);
    QTest::newRow("all views") << QSize(313, 155);
}

void TestFixView::sidePanelAtTheTiledSize()
{
    // The panel's rows keep their height and width (the panel scrolls)
    // instead of being squeezed over each other, and the canvas keeps its
    // least size beside it: the view scrolls rather than squeeze either.
    QFETCH(QSize, size);
    QSettings().setValue("FixView/GizmoVisible", true);
    // Inside a sub-window: a top-level view would grow to its layout's minimum.
    QWidget host;
    host.resize(size);
    auto &view = *new FixView(&host);
    view.setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    view.onGnssTime({8, 2, 59, 0, 1});
    view.onGnssLatlong({31.230, 121.474, 1});
    view.onGnssAltitude({14.4, 1});
    view.onGnssFixQuality('1');
    QApplication::processEvents();
    const QWidget *canvas = view.findChild<QWidget *>("widgetGraph");
    QVERIFY2(canvas->width() >= FixView::CanvasLeast && canvas->height() >= FixView::CanvasLeast,
             qPrintable(QStringLiteral("%1x%2").arg(canvas->width()).arg(canvas->height())));
    auto *panel = view.findChild<QWidget *>("widgetInfo");
    QRect previous;
    for (const char *name : {"labelLatAvg", "labelLonAvg", "labelAltAvg"}) {
        auto *label = view.findChild<QLabel *>(name);
        const QRect r(label->mapTo(panel, QPoint(0, 0)), label->size());
        QVERIFY2(r.height() >= label->fontMetrics().height(), name);
        QVERIFY2(!r.intersects(previous), name);
        previous = r;
    }
    for (QLabel *label : panel->findChildren<QLabel *>())
        QVERIFY2(label->width() >= label->minimumSizeHint().width(),
                 qPrintable(label->objectName() + label->text()));
}

void TestFixView::canvasTextsKeepApart_data()
{
    QTest::addColumn<QSize>("canvas");
    QTest::addColumn<int>("lineHeight");
    QTest::addColumn<bool>("legendShown");
    QTest::addColumn<bool>("ringDistance");
    // The least canvas, tiled sizes, the smallest with room for the legend,
    // and a maximized one; with a Latin and a taller CJK line. A ring
    // distance shows on each, but for the least ones with the taller line:
    // there the texts in the corners leave no room outside the first ring
    // and the distance is wider than the room inside it.
    for (int line : {15, 22}) {
        const QByteArray tag = QByteArray::number(line) + " px lines";
        QTest::addRow("least, %s", tag.constData())
            << QSize(160, 160) << line << false << (line < 20);
        // Seven position views tiled in a 1024 x 768 window.
        QTest::addRow("smallest tile, %s", tag.constData())
            << QSize(160, 167) << line << false << (line < 20);
        QTest::addRow("tile, %s", tag.constData()) << QSize(300, 230) << line << false << true;
        QTest::addRow("wide and low, %s", tag.constData())
            << QSize(900, 200) << line << false << true;
        QTest::addRow("narrow and tall, %s", tag.constData())
            << QSize(250, 700) << line << false << true;
        // The legend keeps below the ring distances under the crosshair.
        QTest::addRow("room for the legend, %s", tag.constData())
            << QSize(330, 246 + 2 * line) << line << true << true;
        QTest::addRow("a pixel short of it, %s", tag.constData())
            << QSize(330, 244 + 2 * line) << line << false << true;
        QTest::addRow("quarter, %s", tag.constData()) << QSize(400, 300) << line << true << true;
        QTest::addRow("maximized, %s", tag.constData()) << QSize(1580, 900) << line << true << true;
    }
}

void TestFixView::canvasTextsKeepApart()
{
    QFETCH(QSize, canvas);
    QFETCH(int, lineHeight);
    QFETCH(bool, legendShown);
    QFETCH(bool, ringDistance);
    // "Points: 604800", and a centre of 31°13'49.5001"N 121°28'25.3236"E.
    const FixView::overlays o =
        FixView::placeOverlays(canvas.width(), canvas.height(), lineHeight, 110, 280, 140, true);
    QCOMPARE(!o.legend.isEmpty(), legendShown);
    if (legendShown)
        QVERIFY(o.legend.top() >= canvas.height() / 2 + lineHeight + 6);
    QVector<QRect> all{o.points, o.north};
    if (legendShown)
        all << o.legend;
    all << o.centre;
    QVERIFY(!o.centre.isEmpty());
    const QRect whole(QPoint(0, 0), canvas);
    for (int i = 0; i < all.size(); ++i) {
        QVERIFY2(whole.contains(all.at(i)), qPrintable(QString::number(i)));
        for (int j = i + 1; j < all.size(); ++j)
            QVERIFY2(!all.at(i).intersects(all.at(j)),
                     qPrintable(QStringLiteral("%1 and %2").arg(i).arg(j)));
    }
    // Without a legend asked for it never shows.
    QVERIFY(
        FixView::placeOverlays(canvas.width(), canvas.height(), lineHeight, 110, 280, 140, false)
            .legend.isEmpty());
    // With rings every 50 pixels it hides no part of one seen whole on the
    // canvas; on a canvas as large as a maximized view it still shows.
    const QRect ringed = FixView::placeOverlays(canvas.width(), canvas.height(), lineHeight, 110,
                                                280, 140, true, 50)
                             .legend;
    for (int r = 50; r <= std::min(canvas.width(), canvas.height()) / 2; r += 50)
        for (int deg = 0; deg < 3600; ++deg) {
            const QPoint on(qRound(canvas.width() / 2 + r * std::cos(deg * M_PI / 1800)),
                            qRound(canvas.height() / 2 + r * std::sin(deg * M_PI / 1800)));
            QVERIFY2(!ringed.contains(on), qPrintable(QStringLiteral("ring of %1 px").arg(r)));
        }
    if (canvas.width() > 1000)
        QVERIFY(!ringed.isEmpty());

    // The rings' distances, "10cm" and on, four characters of 3/5 of a line
    // each: at least one of them shows where there is room, and none lies over another text, a
    // ring or the crosshair, or runs off the canvas.
    const int hw = canvas.width() / 2, hh = canvas.height() / 2;
    const int reach = 3 * std::max(hw, hh) / 2;
    const QVector<QSize> boxes(reach / 50, QSize(4 * lineHeight * 3 / 5, lineHeight));
    const QVector<QRect> rings =
        FixView::placeRingLabels(o, canvas.width(), canvas.height(), 50, reach, boxes);
    QCOMPARE(rings.size(), boxes.size());
    int shown = 0;
    for (int i = 0; i < rings.size(); ++i) {
        const QRect label = rings.at(i);
        if (label.isEmpty())
            continue;
        ++shown;
        const QString at = QStringLiteral("ring %1").arg(i + 1);
        QVERIFY2(whole.contains(label), qPrintable(at));
        for (const QRect &other : std::as_const(all))
            QVERIFY2(!other.intersects(label), qPrintable(at));
        all << label;
        QVERIFY2(label.left() > hw || label.right() < hw, qPrintable(at));
        QVERIFY2(label.top() > hh || label.bottom() < hh, qPrintable(at));
        for (int k = 1; k <= boxes.size(); ++k)
            for (int deg = 0; deg < 3600; ++deg) {
                const double a = deg * M_PI / 1800;
                const QPoint on(qRound(hw + 50 * k * std::cos(a)),
                                qRound(hh + 50 * k * std::sin(a)));
                QVERIFY2(!label.contains(on), qPrintable(at + QStringLiteral(" on %1").arg(k)));
            }
    }
    QCOMPARE(shown > 0, ringDistance);
}

void TestFixView::labelClicksAndSettings()
{
    {
        FixView view;
        QCOMPARE(view.latlongFormat(), 2);
        QCOMPARE(view.speedUnit(), 1);
        QVERIFY(view.findChild<QWidget *>("widgetInfo")->isHidden());
        view.onGnssLatlong({-0.5, 10, 1});
        view.onGnssVelocity({10, 0, 1});
        QLabel *lat = view.findChild<QLabel *>("labelLat");
        QTest::mousePress(lat, Qt::LeftButton);
        QCOMPARE(view.latlongFormat(), 0);
        QCOMPARE(lat->text(), QString::fromUtf8("  0.50000000°S"));
        QTest::mousePress(view.findChild<QLabel *>("labelLon"), Qt::LeftButton);
        QCOMPARE(lat->text(), QString::fromUtf8("  0°30.000000'S"));
        QTest::mousePress(lat, Qt::RightButton);
        QCOMPARE(view.latlongFormat(), 1);
        QTest::mousePress(view.findChild<QLabel *>("labelSpeed"), Qt::LeftButton);
        QCOMPARE(text(view, "labelSpeed"), "10.00knot");
        view.onToggleGizmo();
        action(view, "Show legend")->trigger();
        view.close();
    }
    QSettings settings;
    QCOMPARE(settings.value("FixView/GizmoVisible").toBool(), true);
    QCOMPARE(settings.value("FixView/IsShowLegend").toBool(), false);
    QCOMPARE(settings.value("FixView/LatLongFormat").toInt(), 1);
    QCOMPARE(settings.value("FixView/SpeedUnit").toInt(), 2);
    FixView reopened;
    QVERIFY(!reopened.findChild<QWidget *>("widgetInfo")->isHidden());
    QVERIFY(!action(reopened, "Show legend")->isChecked());
    QCOMPARE(reopened.windowTitle(), "Fix View");
}

void TestFixView::pointsStandOutInEitherTheme_data()
{
    drawn_contrast_theme_rows();
}

// A dot of every quality, and each legend dot: its edge as drawn stands 3:1
// or more from the window's colour all round (WCAG's figure for graphics), by
// its fill or by its rim, in either theme; the fill keeps its colour inside.
void TestFixView::pointsStandOutInEitherTheme()
{
    QFETCH(bool, dark);
    ScopedThemePalette theme(dark);
    FixView view;
    const double s = FixView::zoomScale(4);
    const double px = s / 6375000.0 * 180.0 / M_PI;
    const double eastPx = px / std::cos(kLat * M_PI / 180.0);
    const char qualities[] = {'1', '2', '3', '4', '5', '6', '0'};
    feed(view, second_of_day(1), kLat, kLon);
    paint(view);
    for (int k = 0; k < 7; ++k)
        feed(view, second_of_day(2 + k), kLat + 40.5 * px, kLon + (k * 20 + 20.5) * eastPx,
             qualities[k]);
    // The latest point is drawn as the marker: one more, far below.
    feed(view, second_of_day(20), kLat - 100 * px, kLon);
    const QImage image = paint(view, 1000, 700);
    const QColor bg = view.palette().color(QPalette::Window);
    QStringList faults;
    for (int k = 0; k < 7; ++k) {
        // The dot's 6 x 6 box runs from 3 left and above its pixel.
        const QPointF centre(500 + 20 + k * 20, 350 - 40);
        const double edge = drawn_edge_contrast(image, centre, 3, bg);
        if (edge < kGraphicsContrast)
            faults << QStringLiteral("%1 dot: %2:1").arg(qualities[k]).arg(edge, 0, 'f', 2);
        const QColor inside = image.pixelColor(centre.toPoint());
        if (inside != fix_quality_color(qualities[k]))
            faults << QStringLiteral("%1 dot filled with %2").arg(qualities[k]).arg(inside.name());
    }
    const QRect legend = view.paintedOverlays().legend;
    QVERIFY(!legend.isEmpty());
    for (int k = 0; k < 7; ++k) {
        const QPointF centre(legend.left() + 5 + 3, legend.top() + 5 + 15 * k + 6);
        const double edge = drawn_edge_contrast(image, centre, 3, bg);
        if (edge < kGraphicsContrast)
            faults << QStringLiteral("legend dot %1: %2:1").arg(k).arg(edge, 0, 'f', 2);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestFixView::northMarkReadsOnBothThemes_data()
{
    QTest::addColumn<QColor>("window");
    QTest::newRow("light") << QColor(0xEC, 0xF0, 0xF1);
    QTest::newRow("dark") << QColor(0x53, 0x53, 0x53);
}

void TestFixView::northMarkReadsOnBothThemes()
{
    // The canvas paints the mark on the theme's window colour: its letter,
    // in the top rows, must stand out from either.
    QFETCH(QColor, window);
    QImage mark(32, 32, QImage::Format_RGB32);
    mark.fill(window);
    QPainter p(&mark);
    p.drawPixmap(0, 0, 32, 32, QPixmap(":/gfx/northmark_s.png"));
    p.end();
    int contrasting = 0;
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 32; ++x)
            contrasting += std::abs(qGray(mark.pixel(x, y)) - qGray(window.rgb())) > 100;
    QVERIFY2(contrasting >= 20, qPrintable(QString::number(contrasting)));
}

QTEST_MAIN(TestFixView)
#include "tst_fixview.moc"

#include "ConstellationView.h"
#include "appearance.h"
#include "color_contrast.h"
#include "drawn_contrast.h"
#include "gnss_helpers.h"
#include "gnss_numbering.h"
#include "sate_table_fixture.h"
#include "view_colors.h"
#include "view_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>

// A 600 x 400 view: centre (300, 200), R0 200, plot radius R 170; the legend
// and the scale keep to its corners, clear of the plot.
static const QPoint kCentre(300, 200);

static void trigger(ConstellationView &v, const QString &text)
{
    QAction *a = view_test_action(v.contextMenu(), text);
    QVERIFY2(a, qPrintable(text));
    a->trigger();
}

static QImage render(ConstellationView &v, int w = 600, int h = 400)
{
    v.resize(w, h);
    return v.grab().toImage();
}

class TestConstellationView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void skyPoint_data();
    void skyPoint();
    void labelRect();
    void azimuthLabelsKeepApart_data();
    void azimuthLabelsKeepApart();
    void trackPush();
    void gridSamplesAndInvalidPositions();
    void satellitesBelowTheHorizon();
    void satellitesAndLegend();
    void tracksOnThePlot();
    void gridCellsAndFilteredPlot();
    void hoverText();
    void marksAreBounded();
    void tinyViewPaints();
    void legendAndScaleKeepClear_data();
    void legendAndScaleKeepClear();
    void markersStayAtTheirPlaces();
    void namesClearOfSpokeLabels_data();
    void namesClearOfSpokeLabels();
    void digitSheetFollowsTheTheme();
    void markersStandOutInEitherTheme_data();
    void markersStandOutInEitherTheme();
    void elevationLabelsUntilSectorZeroHasSamples();
    void contextMenuOnRightRelease();
    void optionsPersistAndCapture();

private:
    gnss_sate_table m_table;
};

void TestConstellationView::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestConstellationView::init()
{
    QSettings().clear();
    appTheme = QStringLiteral("light");
    sate_fixture_clear(&m_table);
}

void TestConstellationView::skyPoint_data()
{
    QTest::addColumn<int>("elevation");
    QTest::addColumn<int>("azimuth");
    QTest::addColumn<QPoint>("point");
    QTest::newRow("zenith") << 90 << 123 << QPoint(0, 0);
    QTest::newRow("north horizon") << 0 << 0 << QPoint(0, -170);
    QTest::newRow("east 45") << 45 << 90 << QPoint(85, 0);
    QTest::newRow("south 30") << 30 << 180 << QPoint(0, 113);
    QTest::newRow("west 60") << 60 << 270 << QPoint(-56, 0);
    QTest::newRow("north-east 0") << 0 << 45 << QPoint(120, -120);
}

void TestConstellationView::skyPoint()
{
    QFETCH(int, elevation);
    QFETCH(int, azimuth);
    QFETCH(QPoint, point);
    QCOMPARE(sky_point(170, elevation, azimuth), point);
}

void TestConstellationView::labelRect()
{
    QCOMPARE(sky_label_rect(100, 90, 40, 20), QRect(80, -10, 40, 20));
    QCOMPARE(sky_label_rect(100, 0, 40, 30), QRect(-20, -115, 40, 30));
    // Truncation towards zero on both axes.
    QCOMPARE(sky_label_rect(10, 225, 40, 20).topLeft(), QPoint(-7 - 20, 7 - 10));
}

void TestConstellationView::azimuthLabelsKeepApart_data()
{
    QTest::addColumn<int>("spokes");
    QTest::addColumn<int>("radius");
    QTest::addColumn<QSize>("label");
    QTest::addColumn<int>("step"); // 0: any that keeps them apart
    // Maximized every spoke is labelled; on a tile only some.
    QTest::newRow("maximized, 24") << 24 << 460 << QSize(34, 16) << 1;
    QTest::newRow("maximized, 12") << 12 << 460 << QSize(34, 16) << 1;
    QTest::newRow("seven tiled, 24") << 24 << 115 << QSize(34, 16) << 0;
    QTest::newRow("all tiled, 24") << 24 << 60 << QSize(34, 16) << 0;
    QTest::newRow("all tiled, 12") << 12 << 60 << QSize(34, 16) << 0;
    QTest::newRow("CJK font, 24") << 24 << 60 << QSize(40, 22) << 0;
    // Too small even for the four compass points apart: those stay.
    QTest::newRow("no room") << 24 << 10 << QSize(34, 16) << 6;
}

void TestConstellationView::azimuthLabelsKeepApart()
{
    QFETCH(int, spokes);
    QFETCH(int, radius);
    QFETCH(QSize, label);
    QFETCH(int, step);
    const int got = sky_azimuth_label_step(spokes, radius, label);
    // N, E, S and W keep their labels.
    QCOMPARE((spokes / 4) % got, 0);
    if (step != 0) {
        QCOMPARE(got, step);
        return;
    }
    for (int j = 0; j < spokes; j += got)
        QVERIFY2(!sky_label_rect(radius, 360.0 * j / spokes, label.width(), label.height())
                      .intersects(sky_label_rect(radius, 360.0 * (j + got) / spokes, label.width(),
                                                 label.height())),
                 qPrintable(QString::number(j)));
}

void TestConstellationView::trackPush()
{
    sv_track t;
    std::memset(&t, 0, sizeof t);
    // Zero elevation or azimuth never enters a track.
    sv_track_push(&t, 0, 100);
    sv_track_push(&t, 30, 0);
    QCOMPARE(t.n, 0);
    // A satellite that stays put adds one point; moving away and back adds more.
    sv_track_push(&t, 30, 100);
    sv_track_push(&t, 30, 100);
    QCOMPARE(t.n, 1);
    sv_track_push(&t, 31, 100);
    sv_track_push(&t, 30, 100);
    QCOMPARE(t.n, 3);
    QCOMPARE(int(t.points[2].elevation), 30);
    // After 40 distinct points the oldest is replaced.
    for (int i = 0; i < 38; ++i)
        sv_track_push(&t, 40 + i, 200);
    QCOMPARE(t.n, 1);
    QCOMPARE(int(t.points[0].elevation), 77);
    QCOMPARE(int(t.points[0].azimuth), 200);
    QCOMPARE(int(t.points[1].elevation), 31);
}

void TestConstellationView::gridSamplesAndInvalidPositions()
{
    ConstellationView v;
    QSignalSpy spy(&v, qOverload<QString, int>(&ConstellationView::showStatusMessage));
    sate_fixture_add(&m_table, 1, 1, 35, 100, true, {{1, 40}});
    sate_fixture_add(&m_table, 2, 2, 90, 10, true, {{1, 44}});
    gnss_sate &west = sate_fixture_add(&m_table, 3, 3, 20, 0, true, {{1, 30}});
    west.azimuth = -5;
    sate_fixture_add(&m_table, 4, 4, 20, 360, true, {{1, 30}});
    // Valid but not updated in this table: neither sampled nor tracked.
    sate_fixture_add(&m_table, 5, 5, 50, 50, true, {{1, 30}}).updated = 0;
    v.onGnssSatesInfo(m_table);
    m_table.sates[1].signals[1].cn0 = 50;
    m_table.sates[1].cn0 = 50;
    v.onGnssSatesInfo(m_table);

    const sky_cn0_cell &c = v.cell(6, 3);
    QCOMPARE(c.count, 2);
    QCOMPARE(c.sum, 90.0);
    QCOMPARE(c.sum_sq, 40.0 * 40 + 50 * 50);
    QCOMPARE(c.min, 40.0);
    QCOMPARE(c.max, 50.0);
    QCOMPARE(c.last, 50.0);
    QCOMPARE(c.sum_step_sq, 100.0);
    // Nothing else was sampled: zenith, negative azimuth and 360 are refused.
    int samples = 0;
    for (int s = 0; s < SKY_SECTORS; ++s)
        for (int k = 0; k < SKY_RINGS; ++k)
            samples += v.cell(s, k).count;
    QCOMPARE(samples, 2);
    // Each refused position is said once, not again for every table.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(),
             QStringLiteral("Invalid azim and elev in constell view, prn=2 azim=10 elev=90"));
    QCOMPARE(spy.at(0).at(1).toInt(), 5000);
    QCOMPARE(spy.at(1).at(0).toString(),
             QStringLiteral("Invalid azim and elev in constell view, prn=3 azim=-5 elev=20"));
    // The zenith still enters its track; not-updated entries do not.
    QCOMPARE(v.track(2).n, 1);
    QCOMPARE(v.track(1).n, 1);
    QCOMPARE(v.track(5).n, 0);
}

void TestConstellationView::satellitesBelowTheHorizon()
{
    // Binary INFO frames carry negative elevations, stored as 253 for -3.
    ConstellationView v;
    QSignalSpy spy(&v, qOverload<QString, int>(&ConstellationView::showStatusMessage));
    sate_fixture_add(&m_table, 7, 7, 253, 90, true, {{1, 30}});
    for (int table = 0; table < 3; ++table)
        v.onGnssSatesInfo(m_table);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(),
             QStringLiteral("Invalid azim and elev in constell view, prn=7 azim=90 elev=253"));
    m_table.sates[7].elevation = 254;
    v.onGnssSatesInfo(m_table);
    v.onGnssSatesInfo(m_table);
    QCOMPARE(spy.count(), 2);
    // Nothing of it is drawn, on the plot or beyond its horizon, and it
    // leaves no track.
    QCOMPARE(v.track(7).n, 0);
    const QImage img = render(v);
    QCOMPARE(v.markCount(), 0u);
    const QRgb gps = constellation_color(GNSS_GPS).rgb();
    int gpsPixels = 0;
    for (int y = 30; y < img.height(); ++y) // below the legend
        for (int x = 0; x < img.width(); ++x)
            gpsPixels += img.pixel(x, y) == gps;
    QCOMPARE(gpsPixels, 0);
    // Back above the horizon it is drawn and, if it goes below again, said again.
    m_table.sates[7].elevation = 5;
    v.onGnssSatesInfo(m_table);
    render(v);
    QCOMPARE(v.markCount(), 1u);
    m_table.sates[7].elevation = 254;
    v.onGnssSatesInfo(m_table);
    QCOMPARE(spy.count(), 3);
}

void TestConstellationView::satellitesAndLegend()
{
    ConstellationView v;
    QCOMPARE(v.windowTitle(), QStringLiteral("Constellation View"));
    QCOMPARE(v.sizeHint(), QSize(300, 300));
    QCOMPARE(v.minimumSizeHint(), QSize(0, 0));
    QCOMPARE(view_test_methods(ConstellationView::staticMetaObject),
             QStringList({"showStatusMessage(QString,int)", "showStatusMessage(QString)",
                          "onGnssSatesInfo(gnss_sate_table)", "onConstellFilter(QAction*)",
                          "onClearSVTracks()"}));
    sate_fixture_add(&m_table, 1, 1, 45, 90, true, {{1, 40}});      // east, used
    sate_fixture_add(&m_table, 210, 10, 30, 180, false, {{1, 30}}); // south, unused
    v.onGnssSatesInfo(m_table);
    QImage img = render(v);
    // Discs below their labels, inside the rim a grey one has on the window.
    QCOMPARE(img.pixel(kCentre + QPoint(85, 12)), constellation_color(GNSS_GPS).rgb());
    QCOMPARE(img.pixel(kCentre + QPoint(0, 113 + 10)), qRgb(0x95, 0xA5, 0xA6));
    // Legend squares 20 px apart from (1, 3), one per selected constellation.
    for (int c = 0; c < 7; ++c)
        QCOMPARE(img.pixel(2, 4 + 20 * c), constellation_color(c).rgb());
    QCOMPARE(v.markCount(), 2u);
    QCOMPARE(v.mark(0).x, 385.0f);
    QCOMPARE(v.mark(0).y, 200.0f);

    trigger(v, QStringLiteral("GPS"));
    QCOMPARE(v.constellationFilter(), 0xFFFE);
    img = render(v);
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    QCOMPARE(img.pixel(kCentre + QPoint(85, 12)), bg);
    QCOMPARE(img.pixel(2, 4), constellation_color(GNSS_BDS).rgb());
    QCOMPARE(v.markCount(), 1u);
}

void TestConstellationView::tracksOnThePlot()
{
    ConstellationView v;
    sate_fixture_add(&m_table, 1, 1, 45, 100, true, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    m_table.sates[1].elevation = 20;
    m_table.sates[1].azimuth = 0;
    v.onGnssSatesInfo(m_table); // azimuth 0: drawn there, not tracked
    m_table.sates[1].elevation = 10;
    m_table.sates[1].azimuth = 270;
    v.onGnssSatesInfo(m_table);
    QCOMPARE(v.track(1).n, 2);
    const QRgb gps = constellation_color(GNSS_GPS).rgb();
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    QImage img = render(v);
    // The old position (azimuth 100, at (83, 14)) remains as a dot; the
    // satellite is now west.
    QCOMPARE(img.pixel(kCentre + QPoint(83, 14) - QPoint(1, 1)), gps);
    QCOMPARE(img.pixel(kCentre + QPoint(-151, 12)), gps);

    trigger(v, QStringLiteral("Show track"));
    img = render(v);
    QCOMPARE(img.pixel(kCentre + QPoint(83, 14) - QPoint(1, 1)), bg);
    trigger(v, QStringLiteral("Show track"));
    trigger(v, QStringLiteral("Clear SV tracks"));
    QCOMPARE(v.track(1).n, 0);
    img = render(v);
    QCOMPARE(img.pixel(kCentre + QPoint(83, 14) - QPoint(1, 1)), bg);
}

void TestConstellationView::gridCellsAndFilteredPlot()
{
    ConstellationView v;
    trigger(v, QStringLiteral("Simple mode"));
    sate_fixture_add(&m_table, 1, 1, 35, 100, true, {{1, 45}});
    v.onGnssSatesInfo(m_table);
    // Every constellation off: no satellite and no legend, but the grid
    // (sector 6, ring 3: azimuth 90-105, radius 94-113) and the colour scale.
    for (const char *name : {"GPS", "BDS", "GLN", "GAL", "QZSS", "SBAS", "IRNSS"})
        trigger(v, QString::fromLatin1(name));
    QCOMPARE(v.constellationFilter(), 0xFF80);
    QImage img = render(v);
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    QCOMPARE(img.pixel(kCentre + QPoint(96, 3)), cn0_hue_color(45).rgb());
    QCOMPARE(img.pixel(kCentre + QPoint(96, -10)), bg);
    QCOMPARE(img.pixel(2, 4), bg);
    QCOMPARE(v.markCount(), 0u);
    // Scale: green at the top, red at the bottom.
    QColor top = img.pixelColor(600 - 19 + 8, 3 + 21);
    QColor bottom = img.pixelColor(600 - 19 + 2, 3 + 78);
    QVERIFY2(top.hue() > 80 && top.hue() < 125, qPrintable(top.name()));
    QVERIFY2(bottom.hue() < 30, qPrintable(bottom.name()));
    // The samples keep coming in while filtered; clearing empties the grid.
    v.onGnssSatesInfo(m_table);
    QCOMPARE(v.cell(6, 3).count, 2);
    trigger(v, QStringLiteral("Clear CN0 samples"));
    QCOMPARE(v.cell(6, 3).count, 0);
    img = render(v);
    QCOMPARE(img.pixel(kCentre + QPoint(96, 3)), bg);

    // Simple mode hides grid and scale.
    v.onGnssSatesInfo(m_table);
    trigger(v, QStringLiteral("Simple mode"));
    img = render(v);
    QCOMPARE(img.pixel(kCentre + QPoint(96, 3)), bg);
    QCOMPARE(img.pixel(600 - 19 + 2, 3 + 78), bg);
}

void TestConstellationView::hoverText()
{
    ConstellationView v;
    sate_fixture_add(&m_table, 1, 1, 45, 90, true, {{1, 40}});
    sate_fixture_add(&m_table, 203, 3, 44, 92, false, {{1, 40}});
    sate_fixture_add(&m_table, 5, 5, 10, 270, true, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    render(v);
    // G1 and B3 are drawn at their places, a few pixels apart; between
    // them both are near.
    const QPoint between((v.mark(0).x + v.mark(2).x) / 2, (v.mark(0).y + v.mark(2).y) / 2);
    QCOMPARE(v.markTextAt(between),
             QStringLiteral("G1   45\u00b0  90\u00b0 U\nB3   44\u00b0  92\u00b0"));
    QCOMPARE(v.markTextAt(kCentre + QPoint(-151, 14)), QStringLiteral("G5   10\u00b0 270\u00b0 U"));
    QCOMPARE(v.markTextAt(QPoint(5, 395)), QString());
}

void TestConstellationView::marksAreBounded()
{
    ConstellationView v;
    for (int i = 1; i < 290; ++i)
        sate_fixture_add(&m_table, i, i, 10 + i % 70, 1 + i, i % 2, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    QCOMPARE(img.size(), QSize(600, 400));
    QCOMPARE(v.markCount(), 256u);
}

void TestConstellationView::tinyViewPaints()
{
    ConstellationView v;
    trigger(v, QStringLiteral("Simple mode"));
    sate_fixture_add(&m_table, 1, 1, 45, 90, true, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    for (const QSize size : {QSize(50, 50), QSize(59, 300), QSize(1, 1)})
        QCOMPARE(render(v, size.width(), size.height()).size(), size);
}

void TestConstellationView::legendAndScaleKeepClear_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("scale");
    QTest::addColumn<bool>("centred");
    // The view's opening size, square, wide (where the corners keep the
    // plot centred, as drawn by default) and a small tile.
    QTest::newRow("opening") << QSize(310, 330) << false << false;
    QTest::newRow("opening, scale") << QSize(310, 330) << true << false;
    QTest::newRow("square") << QSize(400, 400) << true << false;
    QTest::newRow("wide") << QSize(600, 400) << true << true;
    QTest::newRow("tile") << QSize(220, 160) << true << false;
}

void TestConstellationView::legendAndScaleKeepClear()
{
    QFETCH(QSize, view);
    QFETCH(bool, scale);
    QFETCH(bool, centred);
    const sky_frame f = sky_choose_frame(view, 7, 70, scale);
    const auto clear = [&](const QRect &box) {
        const int x = std::clamp(f.centre.x(), box.left(), box.right());
        const int y = std::clamp(f.centre.y(), box.top(), box.bottom());
        return std::hypot(x - f.centre.x(), y - f.centre.y()) >= f.r0 - 4;
    };
    QVERIFY(clear(f.legend));
    QVERIFY(QRect(QPoint(0, 0), view).contains(f.legend));
    QCOMPARE(f.scale.isEmpty(), !scale);
    if (scale)
        QVERIFY(clear(f.scale));
    // The plot keeps inside the view.
    QVERIFY(f.centre.x() - f.r0 >= 0 && f.centre.x() + f.r0 <= view.width());
    QVERIFY(f.centre.y() - f.r0 >= 0 && f.centre.y() + f.r0 <= view.height());
    QCOMPARE(f.centre == QPoint(view.width() / 2, view.height() / 2) && f.names && !f.legendRow,
             centred);
}

void TestConstellationView::markersStayAtTheirPlaces()
{
    // Inside: where the satellite is. On the horizon: drawn in until the
    // marker's edge meets it, by its radius at most.
    QCOMPARE(sky_marker_centre(QPointF(30, -40), 20, 100), QPointF(30, -40));
    QCOMPARE(sky_marker_centre(QPointF(0, -100), 20, 100), QPointF(0, -90));
    QCOMPARE(sky_marker_centre(QPointF(60, 80), 30, 100), QPointF(51, 68));
    QCOMPARE(sky_marker_centre(QPointF(0, -5), 20, 5), QPointF(0, 0));

    // Satellites at one place, and a real one beside several at 0/0, are
    // each drawn at their place, the later over the earlier.
    ConstellationView v;
    for (int prn : {5, 6, 7})
        sate_fixture_add(&m_table, prn, prn, 0, 0, false, {{1, 30}});
    sate_fixture_add(&m_table, 4, 4, 8, 12, true, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    QCOMPARE(v.markCount(), 4u);
    const int d = v.markerSize();
    for (unsigned i = 0; i < v.markCount(); ++i) {
        const sky_mark &m = v.mark(int(i));
        const QPoint place = kCentre + sky_point(170, m.elevation, m.azimuth);
        QVERIFY2(QLineF(place, QPointF(m.x, m.y)).length() <= d / 2.0,
                 qPrintable(QString::number(m.prn)));
    }
    QCOMPARE(v.mark(1).x, v.mark(2).x);
    QCOMPARE(v.mark(1).y, v.mark(2).y);
    // G4 is drawn before the others (internal order), G7 last: the centre of
    // the 0/0 pile shows G7's grey, not a GPS blue.
    QCOMPARE(img.pixel(int(v.mark(3).x), int(v.mark(3).y) + d / 2 - 4), qRgb(0x95, 0xA5, 0xA6));
}

void TestConstellationView::namesClearOfSpokeLabels_data()
{
    QTest::addColumn<QSize>("view");
    QTest::addColumn<bool>("simple");
    // Maximized, tiled in the larger windows and a small tile.
    for (const QSize size : {QSize(1590, 900), QSize(532, 424), QSize(420, 330), QSize(300, 250)})
        for (bool simple : {false, true})
            QTest::addRow("%dx%d%s", size.width(), size.height(), simple ? " simple" : "")
                << size << simple;
}

void TestConstellationView::namesClearOfSpokeLabels()
{
    // A satellite low under every spoke: its marker and its name stay off
    // the spoke's label, whatever the plot's size.
    QFETCH(QSize, view);
    QFETCH(bool, simple);
    ConstellationView v;
    if (!simple)
        trigger(v, QStringLiteral("Simple mode"));
    int prn = 1;
    for (int az = 0; az < 360; az += 15, ++prn)
        sate_fixture_add(&m_table, prn, prn + 9, 2 + prn % 3, az + (prn % 2 ? 2 : -2), true,
                         {{1, 40}});
    v.onGnssSatesInfo(m_table);
    render(v, view.width(), view.height());
    const double d = v.markerSize();
    int spokeLabels = 0, names = 0;
    for (const ConstellationView::DrawnLabel &spoke : v.drawnLabels()) {
        if (spoke.kind != ConstellationView::AzimuthLabel)
            continue;
        ++spokeLabels;
        for (unsigned i = 0; i < v.markCount(); ++i) {
            const QPointF at(v.mark(int(i)).x, v.mark(int(i)).y);
            const QRectF b = spoke.box;
            const QPointF near(std::clamp(at.x(), b.left(), b.right()),
                               std::clamp(at.y(), b.top(), b.bottom()));
            QVERIFY2(QLineF(near, at).length() >= d / 2, qPrintable(spoke.text));
        }
        for (const ConstellationView::DrawnLabel &name : v.drawnLabels()) {
            if (name.kind != ConstellationView::MarkerLabel &&
                name.kind != ConstellationView::SideLabel)
                continue;
            ++names;
            QVERIFY2(!name.box.intersects(spoke.box), qPrintable(name.text + " " + spoke.text));
        }
    }
    QVERIFY(spokeLabels >= 4);
    QVERIFY(names > 0);
}

void TestConstellationView::digitSheetFollowsTheTheme()
{
    ConstellationView light;
    QCOMPARE(light.digits().glyphWidth(), 6);
    QCOMPARE(light.digits().sheet()->toImage().pixel(0, 0), qRgb(0xEC, 0xF0, 0xF1));
    appTheme = QStringLiteral("dark");
    ConstellationView dark;
    QCOMPARE(dark.digits().glyphHeight(), 12);
    QCOMPARE(dark.digits().sheet()->toImage().pixel(0, 0), qRgb(0x53, 0x53, 0x53));
}

void TestConstellationView::markersStandOutInEitherTheme_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Every marker, used or not, of every constellation, and every legend
// square: its edge as drawn stands 3:1 or more against the window's colour
// (WCAG's figure for graphics) all round, by its fill or by a rim, and the
// text on it reads.
void TestConstellationView::markersStandOutInEitherTheme()
{
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    if (dark) {
        appTheme = QStringLiteral("dark");
        QApplication::setPalette(darkPalette());
    }
    const int systems[] = {GNSS_GPS, GNSS_BDS, GNSS_GLN, GNSS_GAL, GNSS_QZSS, GNSS_SBAS, GNSS_IRNSS};
    int n = 0;
    for (const int c : systems)
        for (const bool used : {true, false}) {
            const int prn = c == GNSS_SBAS ? 120 + n : c == GNSS_QZSS ? 193 + n % 5 : 1 + n;
            const int index = gnss_svid_to_index(c, prn);
            QVERIFY2(index >= 0 && index < GNSS_SATE_TABLE_SIZE, qPrintable(QString::number(c)));
            sate_fixture_add(&m_table, index, prn, 45, n * 360 / 14, used, {{1, 40}});
            ++n;
        }
    ConstellationView v;
    // The plain plot: no cells under the markers, the window's colour around them.
    QAction *simple = nullptr;
    for (QAction *a : v.contextMenu()->actions())
        if (!simple && a->isCheckable())
            simple = a;
    QVERIFY(simple);
    simple->setChecked(true);
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v, 900, 700);
    const QColor bg = v.palette().color(QPalette::Window);
    QCOMPARE(int(v.markCount()), n);
    const double d = v.markerSize();
    QStringList faults;
    // The most contrast in a band just inside the edge, each way round.
    const auto edgeFaults = [&](const QString &what, const std::function<QPointF(double, double)> &at) {
        for (int k = 0; k < 16; ++k) {
            double most = 1;
            for (double in = 0.5; in <= 2.5; in += 0.5) {
                const QPointF f = at(2 * M_PI * k / 16, in);
                const QPoint p(int(std::floor(f.x())), int(std::floor(f.y())));
                most = std::max(most, color_contrast(img.pixelColor(p), bg));
            }
            if (most < kGraphicsContrast) {
                faults << QStringLiteral("%1: %2:1 at its edge toward %3")
                              .arg(what)
                              .arg(most, 0, 'f', 2)
                              .arg(k * 360 / 16);
                return;
            }
        }
    };
    for (unsigned i = 0; i < v.markCount(); ++i) {
        const sky_mark &m = v.mark(int(i));
        edgeFaults(QStringLiteral("marker %1%2")
                       .arg(QChar::fromLatin1(gnss_constellation_letter(m.constellation)))
                       .arg(m.prn),
                   [&](double a, double in) {
                       return QPointF(m.x + std::sin(a) * (d / 2 - in),
                                      m.y - std::cos(a) * (d / 2 - in));
                   });
    }
    // The legend's squares of 16 px from (1, 3), 20 px apart.
    for (int c = 0; c < 7; ++c)
        edgeFaults(QStringLiteral("legend square %1").arg(c), [&](double a, double in) {
            const double r = 8 - in;
            const double s = std::max(std::abs(std::sin(a)), std::abs(std::cos(a)));
            return QPointF(1 + 8 + std::sin(a) * r / s, 3 + 20 * c + 8 - std::cos(a) * r / s);
        });
    // The digits in a marker and the letter in a legend square read 4.5:1 or
    // more on its fill (WCAG's figure for text), inside the rim.
    const auto textFault = [&](const QString &what, const QRect &box, const QColor &fill) {
        const double c = drawn_text_contrast(img, box, fill);
        if (c < kTextContrast)
            faults << QStringLiteral("%1: %2:1 on %3").arg(what).arg(c, 0, 'f', 2).arg(fill.name());
    };
    int lettered = 0;
    for (const ConstellationView::DrawnLabel &l : v.drawnLabels()) {
        if (l.kind != ConstellationView::MarkerLabel || l.mark < 0)
            continue;
        const sky_mark &m = v.mark(l.mark);
        const double half = (d / 2 - 2.5) / std::sqrt(2.0);
        const QRect inside = QRectF(m.x - half, m.y - half, 2 * half, 2 * half).toAlignedRect();
        textFault(QStringLiteral("digits %1").arg(l.text), inside & l.box.toAlignedRect(),
                  m.used ? constellation_color(m.constellation) : QColor(0x95, 0xA5, 0xA6));
        ++lettered;
    }
    QVERIFY2(lettered >= n / 2, qPrintable(QString::number(lettered)));
    for (int c = 0; c < 7; ++c)
        textFault(QStringLiteral("legend letter %1").arg(c), QRect(3, 5 + 20 * c, 12, 12),
                  constellation_color(c));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestConstellationView::elevationLabelsUntilSectorZeroHasSamples()
{
    appTheme = QStringLiteral("dark");
    ConstellationView v;
    trigger(v, QStringLiteral("Simple mode"));
    const QRgb paper = qRgb(0x53, 0x53, 0x53);
    // "10\u00b0" of ring 0 sits at azimuth 7.5, radius 157: its glyph cells
    // start at (311, 40); the right column of the "1" cell is paper.
    QImage img = render(v);
    QCOMPARE(img.pixel(316, 40), paper);
    // "90\u00b0" of ring 8 (radius 5) stands right of the north spoke: it
    // starts at (305, 191).
    QCOMPARE(img.pixel(310, 191), paper);

    // A sample in sector 0 of ring 0 takes that label away, not the others.
    sate_fixture_add(&m_table, 1, 1, 5, 5, true, {{1, 40}});
    v.onGnssSatesInfo(m_table);
    trigger(v, QStringLiteral("GPS"));
    img = render(v);
    QVERIFY(img.pixel(316, 40) != paper);
    QCOMPARE(img.pixel(310, 191), paper);
    // At a tiled size the rings are closer than a label's height: every
    // second label only, so none is printed over its neighbour.
    QCOMPARE(sky_elevation_label_step(170, 12), 1);
    QCOMPARE(sky_elevation_label_step(95, 12), 2);
    QCOMPARE(sky_elevation_label_step(45, 12), 3);
    QCOMPARE(sky_elevation_label_step(0, 12), SKY_RINGS + 1);
    // In simple mode there are no elevation labels at all.
    trigger(v, QStringLiteral("Clear CN0 samples"));
    trigger(v, QStringLiteral("Simple mode"));
    img = render(v);
    QVERIFY(img.pixel(316, 40) != paper);
}

void TestConstellationView::contextMenuOnRightRelease()
{
    ConstellationView v;
    v.resize(300, 200);
    QVERIFY(view_test_menu_on_right_release(&v, v.contextMenu()));
}

void TestConstellationView::optionsPersistAndCapture()
{
    {
        ConstellationView v;
        QVERIFY(view_test_action(v.contextMenu(), "Simple mode")->isChecked());
        QVERIFY(view_test_action(v.contextMenu(), "Show track")->isChecked());
        trigger(v, QStringLiteral("Simple mode"));
        trigger(v, QStringLiteral("Show track"));
        trigger(v, QStringLiteral("GAL"));
        QSignalSpy spy(&v, qOverload<QString, int>(&ConstellationView::showStatusMessage));
        v.resize(250, 240);
        trigger(v, QStringLiteral("Capture view"));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(),
                 QStringLiteral("Copy constellation image to clipboard"));
        QCOMPARE(spy.at(0).at(1).toInt(), 3000);
        QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(250, 240));
        v.close();
    }
    QSettings s;
    QCOMPARE(s.value("ConstellView/Filter").toInt(), 0xFFF7);
    QCOMPARE(s.value("ConstellView/Simple").toBool(), false);
    QCOMPARE(s.value("ConstellationView/ShowTrack").toBool(), false);
    ConstellationView v;
    QCOMPARE(v.constellationFilter(), 0xFFF7);
    QVERIFY(!view_test_action(v.contextMenu(), "GAL")->isChecked());
    QVERIFY(view_test_action(v.contextMenu(), "GPS")->isChecked());
    QVERIFY(!view_test_action(v.contextMenu(), "Simple mode")->isChecked());
    QVERIFY(!view_test_action(v.contextMenu(), "Show track")->isChecked());
}

QTEST_MAIN(TestConstellationView)
#include "tst_constellationview.moc"

#include "CN0View.h"
#include "ConstellationView.h"
#include "DataView.h"
#include "KeobinParser.h"
#include "ManualMonotonicClock.h"
#include "NmeaParser.h"
#include "PaintCounter.h"
#include "TesselView.h"
#include "gnss_helpers.h"
#include "nmea_test_support.h"
#include "time_limits.h"
#include "timer_turns.h"
#include "view_colors.h"
#include "view_sample_stream.h"

#include <QImage>
#include <QSettings>
#include <QTableWidgetItem>
#include <QTest>
#include <cstring>

// The satellite and heading views fed from NMEA text through one parser,
// wired as the view factory wires them.
struct FedViews
{
    NmeaParser parser;
    CN0View cn0;
    ConstellationView sky;
    TesselView tessel;
    nmea_reader *reader = new nmea_reader;

    FedViews()
    {
        std::memset(reader, 0, sizeof *reader);
        QObject::connect(&parser, &NmeaParser::broadcastGnssSatellites, &cn0,
                         &CN0View::onGnssSatesInfo);
        QObject::connect(&parser, &NmeaParser::broadcastGnssSatellites, &sky,
                         &ConstellationView::onGnssSatesInfo);
        QObject::connect(&parser, &NmeaParser::broadcastGnssYaw, &tessel, &TesselView::onGnssYaw);
        QObject::connect(&parser, &NmeaParser::broadcastTesselFixMode, &tessel,
                         &TesselView::onTesselFixMode);
    }
    ~FedViews() { delete reader; }
    void feed(const QByteArray &data) { nmea_test_feed(parser, *reader, data); }
};

class TestSatelliteViewsFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void viewsFollowTheStream();
    void hiddenViewsDoNotPaint();
    void parserGoneBeforeTheViewsDraw();
};

void TestSatelliteViewsFeed::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    QSettings().clear();
}

void TestSatelliteViewsFeed::viewsFollowTheStream()
{
    FedViews v;
    CN0View &cn0 = v.cn0;
    ConstellationView &sky = v.sky;
    TesselView &tessel = v.tessel;
    const int epochs = 60;
    v.feed(view_sample_stream(epochs));
    const int last = epochs - 1;

    int count = 0;
    const view_sample_satellite *sats = view_sample_satellites(&count);
    for (int i = 0; i < count; ++i) {
        const gnss_sate &e = cn0.table().sates[sats[i].index];
        QVERIFY2(e.valid, sats[i].talker);
        QCOMPARE(int(e.elevation), view_sample_elevation(i, last));
        QCOMPARE(int(e.azimuth), view_sample_azimuth(i, last));
        QCOMPARE(bool(e.used), sats[i].used);
        // Both signals of the constellation have their bar.
        int bars = 0;
        for (const gnss_sate_signal &s : e.signals)
            bars += s.valid && s.cn0 > 0;
        QCOMPARE(bars, 2);
        // Every satellite moved: several track points each.
        QVERIFY(sky.track(sats[i].index).n >= 5);
    }
    QCOMPARE(tessel.yaw(), view_sample_heading(last));
    QCOMPARE(tessel.fixMode(), last % 30 < 20 ? 'A' : 'E');

    // The first group of bars is GPS 2, used; the view is wide enough for
    // all in one row.
    cn0.resize(1600, 300);
    const QImage bars = cn0.grab().toImage();
    QCOMPARE(bars.pixel(8, 300 - 40 + 22), constellation_color(GNSS_GPS).rgb());
    // GPS 2 on the sky plot, under its label.
    // (a 600 x 400 view keeps the plot centred, its legend in the corner;
    // the marker lies at its place or was moved off a neighbour by less
    // than its size)
    sky.resize(600, 400);
    const QImage plot = sky.grab().toImage();
    const QPoint p = sky_point(170, view_sample_elevation(0, last), view_sample_azimuth(0, last));
    const QPoint mark(qRound(sky.mark(0).x), qRound(sky.mark(0).y));
    QVERIFY(QLineF(mark, QPoint(300, 200) + p).length() < sky.markerSize());
    QCOMPARE(plot.pixel(mark + QPoint(0, 12)), constellation_color(GNSS_GPS).rgb());
    QVERIFY(sky.markCount() == unsigned(count));
}

void TestSatelliteViewsFeed::hiddenViewsDoNotPaint()
{
    ManualMonotonicClock monotonic;
    FedViews v;
    PaintCounter counter;
    PaintCounter satellites;
    for (QWidget *w : {static_cast<QWidget *>(&v.cn0), static_cast<QWidget *>(&v.sky),
                       static_cast<QWidget *>(&v.tessel)}) {
        // The bars all fit, and no scroll bar comes and goes.
        w->resize(w == &v.cn0 ? 1600 : 300, 300);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        w->installEventFilter(&counter);
        if (w != &v.tessel)
            w->installEventFilter(&satellites);
    }
    const QByteArray stream = view_sample_stream(20);

    // Shown: every view repaints from its latest state; the satellite views
    // at most once per 100 ms of the monotonic clock, however many tables
    // arrive (several per epoch) and however the bytes are cut into reads.
    QCoreApplication::processEvents();
    counter.count = 0;
    satellites.count = 0;
    int tables = 0;
    connect(&v.parser, &NmeaParser::broadcastGnssSatellites, this, [&] { ++tables; });
    for (const QByteArray &line : stream.split('\n')) {
        v.feed(line + '\n');
        QCoreApplication::processEvents();
    }
    QVERIFY2(tables >= 20, qPrintable(QString::number(tables)));
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(satellites.count, 0);
    monotonic.advance(100);
    QTRY_COMPARE_WITH_TIMEOUT(satellites.count, 2, time_limit(5000));
    monotonic.advance(1000);
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(satellites.count, 2);
    QVERIFY(counter.count > satellites.count);

    // Hidden: no painting at all.
    v.cn0.hide();
    v.sky.hide();
    v.tessel.hide();
    QCoreApplication::processEvents();
    counter.count = 0;
    v.feed(stream);
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 0);
}

// A NAV2-SAT frame of one GPS satellite in view and used.
static QByteArray nav2Sat(int svid, int elevation, int cn0)
{
    QByteArray payload(12 + 12, '\0');
    payload[4] = 1; // satellites in view
    char *rec = payload.data() + 12;
    rec[1] = char(svid);
    rec[2] = 0; // GPS
    rec[3] = 1; // used
    rec[5] = char(cn0);
    rec[6] = 0; // L1 C/A
    rec[7] = char(elevation);
    rec[8] = 90; // azimuth, little-endian
    return keobin_make_frame(0x11, 0x04, payload);
}

// The views draw from the latest table a parser published; one that came
// from a parser destroyed since is not drawn, and what the views took in
// before stays.
void TestSatelliteViewsFeed::parserGoneBeforeTheViewsDraw()
{
    auto *parser = new KeobinParser;
    CN0View cn0;
    ConstellationView sky;
    DataView data;
    connect(parser, &KeobinParser::broadcastGnssSatellites, &cn0, &CN0View::onGnssSatesInfo);
    connect(parser, &KeobinParser::broadcastGnssSatellites, &sky,
            &ConstellationView::onGnssSatesInfo);
    connect(parser, &KeobinParser::broadcastGnssSatellites, &data, &DataView::onGnssSatesInfo);
    keobin_reader reader{};
    const auto feed = [&](const QByteArray &frame) {
        for (const char c : frame)
            parser->parseByte(reader, uchar(c));
    };
    const int index = gnss_svid_to_index(GNSS_GPS, 7);
    feed(nav2Sat(7, 40, 35));
    QCOMPARE(int(cn0.table().sates[index].cn0), 35);
    QCOMPARE(data.cell(0, 0)->text(), QStringLiteral("G07"));
    feed(nav2Sat(7, 41, 44));
    feed(nav2Sat(9, 42, 45));
    // Every table counts for the tracks, not only the one drawn.
    QCOMPARE(sky.track(index).n, 2);
    delete parser;
    QCOMPARE(cn0.table().sates[index].valid, uint8_t(1));
    QCOMPARE(int(cn0.table().sates[index].cn0), 35);
    QCOMPARE(data.cell(0, 0)->text(), QStringLiteral("G07"));
    sky.resize(300, 300);
    QVERIFY(!sky.grab().isNull());
}

QTEST_MAIN(TestSatelliteViewsFeed)
#include "tst_satelliteviewsfeed.moc"

/*
 * Drives the DataView widget through its public slots and checks what it then shows: label texts
 * found by object name, table cells read through cell(), and in one test the drawn pixels. Small
 * helpers build satellite tables by hand, one test replays byte streams through the two parsers,
 * and the expected strings are written out in full. The tests share the persistent QSettings,
 * which are emptied before every run, so a test that wants a stored option writes it before it
 * constructs the view. Options changed in a view reach the settings when the view is closed, which
 * is why persistence is checked with a second view.
 */
#include "DataView.h"
#include "KeobinParser.h"
#include "ManualGnssClock.h"
#include "NmeaParser.h"
#include "appearance.h"
#include "color_contrast.h"
#include "drawn_contrast.h"
#include "gnss_helpers.h"
#include "sate_table_fixture.h"
#include "view_colors.h"
#include "position_text.h"
#include "receive_road.h"
#include "road_streams.h"
#include "time_limits.h"

#include <QAbstractItemModel>
#include <QActionGroup>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTranslator>

#include <memory>

namespace {

// The literals hold the degree sign as UTF-8, two bytes for one character. Reading them as Latin-1
// would give an extra character, and the comparisons with label texts would fail.
QString deg(const char *text)
{
    return QString::fromUtf8(text);
}

// Sends only the release, with no press before it, so it works on widgets that act on the release.
// sendEvent delivers before it returns, so the caller can check the result on the next line.
void click(QWidget *w, Qt::MouseButton button = Qt::LeftButton)
{
    // The button that went up is named as the cause, while the set of buttons still held is empty,
    // as it is after a real single-button release.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Builds a valid signal. With reported false the C/N0 is still there to be shown, but the view
// does not add it to its averages. Callers store the result at the array index equal to id.
gnss_sate_signal signal_slot(int id, int cn0, bool reported = true)
{
    gnss_sate_signal s{};
    s.id = uint8_t(id);
    s.cn0 = uint8_t(cn0);
    s.valid = 1;
    s.reported = reported ? 1 : 0;
    return s;
}

// GPS 5 (used; L5I at 35 and L1I at 40), GLONASS slot 2 (R1F at 30), SBAS
// PRN 131 (L1I at 38), BeiDou 23 with B1I and B2a.
gnss_sate_table sample_table(bool reported = true)
{
    // Value-initialisation zeroes every entry, so the entries and signals not set below are
    // invalid, and the GLONASS and SBAS satellites, whose used flag is not set, count as unused.
    // That gives two used out of four valid.
    gnss_sate_table t{};
    gnss_sate &g5 = t.sates[5];
    g5.valid = 1;
    g5.used = 1;
    g5.prn = 5;
    g5.elevation = 45;
    g5.azimuth = 123;
    // Signal 7 is filled before signal 1, yet the table shows L1I/L5I: the order on screen comes
    // from the array index and not from the order of filling.
    g5.signals[7] = signal_slot(7, 35, reported);
    g5.signals[1] = signal_slot(1, 40, reported);
    gnss_sate &r2 = t.sates[66];
    r2.valid = 1;
    r2.prn = 2;
    r2.elevation = 7;
    r2.azimuth = 5;
    r2.signals[1] = signal_slot(1, 30, reported);
    gnss_sate &s131 = t.sates[44];
    s131.valid = 1;
    s131.prn = 131;
    s131.elevation = 30;
    s131.azimuth = 200;
    s131.signals[1] = signal_slot(1, 38, reported);
    gnss_sate &b23 = t.sates[223];
    b23.valid = 1;
    b23.used = 1;
    b23.prn = 23;
    b23.elevation = 60;
    b23.azimuth = 310;
    b23.signals[1] = signal_slot(1, 44, reported);
    b23.signals[5] = signal_slot(5, 41, reported);
    return t;
}

// Collects the eight columns of a row. It reads through view.cell() and not the table widget,
// because a view that is not shown writes its pending cells only when they are read that way.
QStringList rowTexts(DataView &view, int row)
{
    QStringList texts;
    for (int c = 0; c < 8; ++c)
        texts << view.cell(row, c)->text();
    return texts;
}

// Looks only at the menu's top level and matches the exact text, so it depends on the untranslated
// captions. It returns null when nothing matches, and a caller that uses the result unchecked
// would crash.
QAction *menuAction(DataView &view, const QString &text)
{
    const QList<QAction *> actions = view.contextMenu()->actions();
    for (QAction *a : actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot with the suffix _data is
// not a test itself: it supplies the rows for the slot of the same name, which then runs once per
// row.
class TestDataView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and again before every data row. Without it a format, unit
    // or filter stored by an earlier test would be loaded by the next view, and the checks of
    // default values would depend on the order.
    void init() { QSettings().clear(); }

    void readoutsAtTheTiledSize_data();
    void readoutsAtTheTiledSize();
    void coordinateReadouts_data();
    void coordinateReadouts();
    void speedReadouts_data();
    void speedReadouts();
    void plainReadouts();
    void labelClicksCycleAndPersist();
    void satelliteTable();
    void runningAverages();
    void averagesOfPublishedTablesMatchAWalkOfEveryEntry_data();
    void averagesOfPublishedTablesMatchAWalkOfEveryEntry();
    void constellationAndBandFilters();
    void emptyAndOverfullTables();
    void unchangedCellsAreNotRewritten();
    void rowHeight();
    void usedIdsReadOnTheirFill_data();
    void usedIdsReadOnTheirFill();
    void contextMenu_data();
    void contextMenu();
};

// Degrees are padded with spaces to three places for latitude and longitude alike, and the sign
// becomes a letter. For 51.4778, 0.4778 * 60 = 28.668 minutes and 0.668 * 60 = 40.08 seconds,
// giving 51°28'40.0800"N. Minutes and whole seconds keep two digits, as -0.0014 shows with
// 00'05.0400.
void TestDataView::coordinateReadouts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<double>("lat");
    QTest::addColumn<double>("lon");
    QTest::addColumn<QString>("latText");
    QTest::addColumn<QString>("lonText");
    QTest::newRow("degrees") << 0 << 31.5 << 121.25 << deg(" 31.50000000°N")
                             << deg("121.25000000°E");
    QTest::newRow("degrees minutes")
        << 1 << -33.8675 << 151.2075 << deg(" 33°52.050000'S") << deg("151°12.450000'E");
    QTest::newRow("degrees minutes seconds")
        << 2 << 51.4778 << -0.0014 << deg(" 51°28'40.0800\"N") << deg("  0°00'05.0400\"W");
    QTest::newRow("south of the equator near 0")
        << 0 << -0.5 << -179.5 << deg("  0.50000000°S") << deg("179.50000000°W");
}

void TestDataView::coordinateReadouts()
{
    QFETCH(int, format);
    QFETCH(double, lat);
    QFETCH(double, lon);
    QFETCH(QString, latText);
    QFETCH(QString, lonText);
    // The view takes its format from the settings when it is constructed, so this has to come
    // before the next line.
    QSettings().setValue("DataView/LatlongFormat", format);
    DataView view;
    view.onGnssLatlong({lat, lon, 1});
    QCOMPARE(view.findChild<QLabel *>("labelLat")->text(), latText);
    QCOMPARE(view.findChild<QLabel *>("labelLong")->text(), lonText);
    // The free functions must give the same text as the labels, so the formatting is tested both
    // through the view and by itself.
    QCOMPARE(latitude_qstring(lat, format), latText);
    QCOMPARE(longitude_qstring(lon, format), lonText);

    // The same position with its last field, the valid flag, at 0 must blank both labels and not
    // leave the old position standing.
    view.onGnssLatlong({lat, lon, 0});
    QVERIFY(view.findChild<QLabel *>("labelLat")->text().isEmpty());
    QVERIFY(view.findChild<QLabel *>("labelLong")->text().isEmpty());
}

// Input is in knots. One knot is 1.852 km/h, so 10 knots are 18.52 km/h, and divided by 3.6 that
// is 5.14 m/s. A standing receiver must show 0.00 and not an empty label.
void TestDataView::speedReadouts_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("knots");
    QTest::addColumn<QString>("text");
    QTest::newRow("m/s") << 0 << 10.0f << "5.14m/s";
    QTest::newRow("km/h") << 1 << 10.0f << "18.52km/h";
    QTest::newRow("knots") << 2 << 10.0f << "10.00knot";
    QTest::newRow("standing") << 1 << 0.0f << "0.00km/h";
}

void TestDataView::speedReadouts()
{
    QFETCH(int, unit);
    QFETCH(float, knots);
    QFETCH(QString, text);
    QSettings().setValue("DataView/SpeedUnit", unit);
    DataView view;
    view.onGnssVelocity({knots, 271.5f, 1});
    QCOMPARE(view.findChild<QLabel *>("labelSpeed")->text(), text);
    QCOMPARE(view.findChild<QLabel *>("labelBearing")->text(), deg("271.50°"));
    QCOMPARE(speed_qstring(knots, unit), text);
    // An invalid velocity clears the bearing as well as the speed, even though both numbers are
    // still filled in.
    view.onGnssVelocity({knots, 271.5f, 0});
    QVERIFY(view.findChild<QLabel *>("labelSpeed")->text().isEmpty());
    QVERIFY(view.findChild<QLabel *>("labelBearing")->text().isEmpty());
}

void TestDataView::plainReadouts()
{
    DataView view;
    auto text = [&](const char *name) { return view.findChild<QLabel *>(name)->text(); };
    // Each value is chosen to show its rounding or padding: -12.34 becomes -12.3, 50 ms becomes
    // .050, an HDOP of 0.84 goes down to 0.8 and a VDOP of 1.26 up to 1.3. The last field of
    // altitude, time and date is the valid flag.
    view.onGnssAltitude({-12.34, 1});
    view.onGnssTime({7, 8, 9, 50, 1});
    view.onGnssDate({2026, 3, 4, 2}); // a KEOBIN date carries 2 as valid
    view.onGnssFixQuality('4');
    view.onGnssFixMode('D');
    view.onGnssHDop(0.84);
    view.onGnssVDop(1.26);
    view.onGnssPDop(1.5);
    view.onGnssYaw(12.3456);
    view.onPrRMS(2.5);
    view.onGnssStd(0.1234, 1.5, 22);
    QCOMPARE(text("labelAlt"), "-12.3m");
    QCOMPARE(text("labelTime"), "07:08:09.050");
    QCOMPARE(text("labelDate"), "2026-03-04");
    QCOMPARE(text("labelFixQuality"), "4(RTK Fix)");
    QCOMPARE(text("labelFixMode"), "D(Differential)");
    QCOMPARE(text("labelHDOP"), "0.8");
    QCOMPARE(text("labelVDOP"), "1.3");
    QCOMPARE(text("labelPDOP"), "1.5");
    QCOMPARE(text("labelYaw"), deg("12.346°"));
    QCOMPARE(text("labelPrRMS"), "2.500m");
    QCOMPARE(text("labelStdLat"), "0.123m");
    QCOMPARE(text("labelStdLon"), "1.500m");
    QCOMPARE(text("labelStdAlt"), "22.000m");

    // The labels hold text from the calls above, so empty labels here prove that invalid values
    // clear them.
    view.onGnssAltitude({5, 0});
    view.onGnssTime({7, 8, 9, 50, 0});
    view.onGnssDate({2026, 3, 4, 0});
    QVERIFY(text("labelAlt").isEmpty());
    QVERIFY(text("labelTime").isEmpty());
    QVERIFY(text("labelDate").isEmpty());
}

void TestDataView::labelClicksCycleAndPersist()
{
    {
        // This view has its own scope so that it is closed and destroyed before the settings are
        // read back and a second view is built.
        DataView view;
        // With empty settings the view starts in degrees, minutes and seconds (2) and km/h (1).
        // Both options have three values and wrap, so the first click on a coordinate goes from 2
        // to 0.
        QCOMPARE(view.latlongFormat(), 2);
        QCOMPARE(view.speedUnit(), 1);
        auto *lat = view.findChild<QLabel *>("labelLat");
        auto *lon = view.findChild<QLabel *>("labelLong");
        auto *speed = view.findChild<QLabel *>("labelSpeed");

        // Before any position the format cycles and the labels stay empty.
        click(lat);
        QCOMPARE(view.latlongFormat(), 0);
        QVERIFY(lat->text().isEmpty());

        view.onGnssLatlong({31.5, 121.25, 1});
        QCOMPARE(lat->text(), deg(" 31.50000000°N"));
        // Latitude and longitude share one format, so a click on either label rewrites both at
        // once from the last position, with no new position needed.
        click(lon);
        QCOMPARE(view.latlongFormat(), 1);
        QCOMPARE(lat->text(), deg(" 31°30.000000'N"));
        QCOMPARE(lon->text(), deg("121°15.000000'E"));
        // Only the left button cycles; the right one must leave the format as it is.
        click(lat, Qt::RightButton);
        QCOMPARE(view.latlongFormat(), 1);
        click(lat);
        QCOMPARE(view.latlongFormat(), 2);
        QCOMPARE(lat->text(), deg(" 31°30'00.0000\"N"));
        // Fourth left click: the format has gone 2, 0, 1, 2 and is now 0 again, the value expected
        // in the settings below. The speed unit likewise goes 1, 2, 0.
        click(lat);

        view.onGnssVelocity({10, 0, 1});
        click(speed);
        QCOMPARE(view.speedUnit(), 2);
        QCOMPARE(speed->text(), "10.00knot");
        click(speed);
        QCOMPARE(speed->text(), "5.14m/s");
        QVERIFY(!QSettings().contains("DataView/LatlongFormat")); // written at close only
        view.close();
    }
    QSettings settings;
    QCOMPARE(settings.value("DataView/LatlongFormat").toInt(), 0);
    QCOMPARE(settings.value("DataView/SpeedUnit").toInt(), 0);
    // Closing also stores options that were never touched: all sixteen constellation bits and all
    // four band bits set.
    QCOMPARE(settings.value("DataView/Filter").toInt(), 0xFFFF);
    QCOMPARE(settings.value("DataView/FreqBandFilter").toInt(), 15);
    DataView reopened;
    QCOMPARE(reopened.latlongFormat(), 0);
    QCOMPARE(reopened.speedUnit(), 0);
}

void TestDataView::satelliteTable()
{
    DataView view;
    // The entries sit at indices 5, 44, 66 and 223, and rows are filled in index order without
    // gaps. That puts SBAS ahead of GLONASS, although the table was built the other way round.
    view.onGnssSatesInfo(sample_table());
    // Rows follow the internal numbering: GPS, SBAS, GLONASS, BDS 201-264.
    QCOMPARE(rowTexts(view, 0), QStringList({"G05", "GPS", "L1I/L5I", "Y", "40/35", "40.0/35.0",
                                             deg("45°"), deg("123°")}));
    QCOMPARE(rowTexts(view, 1),
             QStringList({"S131", "WAAS", "L1I", "N", "38", "38.0", deg("30°"), deg("200°")}));
    QCOMPARE(rowTexts(view, 2),
             QStringList({"R02", "GLN", "R1F", "N", "30", "30.0", deg("07°"), deg("005°")}));
    QCOMPARE(rowTexts(view, 3), QStringList({"B23", "BDS", "B1I/B2a", "Y", "44/41", "44.0/41.0",
                                             deg("60°"), deg("310°")}));
    QCOMPARE(rowTexts(view, 4), QStringList(8, QString()));
    QCOMPARE(view.findChild<QLabel *>("labelSvInUseView")->text(), "2/4");

    // A used satellite's ID cell is filled and lettered to be read on the
    // fill; an unused one is not filled.
    QCOMPARE(view.cell(0, 0)->background().style(), Qt::SolidPattern);
    // The colours are compared by contrast and not by value, so the palette may change as long as
    // the ID stays readable.
    QVERIFY(color_contrast(view.cell(0, 0)->foreground().color(),
                           view.cell(0, 0)->background().color()) >= kTextContrast);
    QCOMPARE(view.cell(1, 0)->background().color().alpha(), 0);
    QVERIFY(!view.cell(0, 3)->icon().isNull());
    QVERIFY(view.cell(4, 3)->icon().isNull());

    // Outside the table the accessor hands out one placeholder cell.
    QCOMPARE(view.cell(80, 0), view.cell(-1, 9));
    QVERIFY(view.cell(80, 0) != view.cell(79, 7));
}

void TestDataView::runningAverages()
{
    DataView view;
    view.onGnssSatesInfo(sample_table());
    gnss_sate_table next = sample_table();
    // L1I averages its two reports, (40 + 44) / 2 = 42.0. L5I shows the new C/N0 of 20, but its
    // average stays 35.0 because this second value is not marked as reported.
    next.sates[5].signals[1].cn0 = 44;
    next.sates[5].signals[7].reported = 0; // kept, not folded in again
    next.sates[5].signals[7].cn0 = 20;
    view.onGnssSatesInfo(next);
    QCOMPARE(view.cell(0, 4)->text(), "44/20");
    QCOMPARE(view.cell(0, 5)->text(), "42.0/35.0");

    // Clearing drops sums and counts. The same table then gives L1I its first sample, 44.0, while
    // the unreported L5I has no samples at all and must show 0.0 without a division by zero.
    view.onClearCN0();
    view.onGnssSatesInfo(next);
    QCOMPARE(view.cell(0, 5)->text(), "44.0/0.0");

    // A satellite without valid signals shows empty signal cells.
    gnss_sate_table bare = sample_table();
    for (auto &s : bare.sates[5].signals)
        s.valid = 0;
    // The satellite itself is still valid, so it keeps its row and ID; only the cells made from
    // signals go empty.
    view.onGnssSatesInfo(bare);
    QCOMPARE(view.cell(0, 0)->text(), "G05");
    QVERIFY(view.cell(0, 2)->text().isEmpty());
    QVERIFY(view.cell(0, 4)->text().isEmpty());
    QVERIFY(view.cell(0, 5)->text().isEmpty());
}

// Makes one row per capture that holds GSV sentences, plus a row with an empty path, which tells
// the test to use the generated two-protocol stream.
void TestDataView::averagesOfPublishedTablesMatchAWalkOfEveryEntry_data()
{
    QTest::addColumn<QString>("capture");
    const QDir dir(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures"));
    // The receivers that report satellites in view.
    for (const QString &name : dir.entryList({QStringLiteral("*.log")}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains("GSV,"))
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    // Satellite-information frames and NAV2-SAT among the sentences.
    QTest::newRow("NMEA and KEOBIN") << QString();
}

// The view that a parser's signal feeds visits only the entries the parser
// marks; one fed by a plain call walks all 300. Over a real receiver's
// capture both take in the same reports, and the marks hold every entry
// that counts.
void TestDataView::averagesOfPublishedTablesMatchAWalkOfEveryEntry()
{
    QFETCH(QString, capture);
    road_stream stream;
    if (capture.isEmpty()) {
        stream = road_two_protocol_stream(300);
    } else {
        QFile file(capture);
        QVERIFY(file.open(QIODevice::ReadOnly));
        stream = road_capture_stream(file.readAll());
    }
    ManualGnssClock clock;
    NmeaParser nmea;
    KeobinParser keobin;
    auto nmeaReader = std::make_unique<nmea_reader>();
    auto keobinReader = std::make_unique<keobin_reader>();
    // Both readers are cleared before the first byte, so that no partial sentence or frame is
    // assumed.
    nmea_reader_clear(*nmeaReader);
    keobin_reader_clear(*keobinReader);

    DataView published, walked;
    // This view is connected before the checking lambda. Slots run in the order of their
    // connection, so for each table the published view is updated first and the walked one second,
    // both during the emit.
    connect(&nmea, &NmeaParser::broadcastGnssSatellites, &published, &DataView::onGnssSatesInfo);
    connect(&keobin, &KeobinParser::broadcastGnssSatellites, &published,
            &DataView::onGnssSatesInfo);
    int tables = 0;
    QString wrong;
    // Feeds the second view by a plain call and checks the marks of the same table. A failed
    // QVERIFY in here would leave only the lambda, so the first unmarked entry is noted in a
    // string and tested after the replay.
    const auto check = [&](const SateTablePublisher &publisher, const gnss_sate_table &table) {
        ++tables;
        walked.onGnssSatesInfo(table);
        const gnss_sate_table_marks *marks = publisher.publishedMarks(table);
        if (!marks) {
            wrong = QStringLiteral("table %1 without marks").arg(tables);
            return;
        }
        for (int i = 0; i < GNSS_SATE_TABLE_SIZE && wrong.isEmpty(); ++i) {
            const gnss_sate &e = table.sates[i];
            bool reported = false;
            for (const gnss_sate_signal &slot : e.signals)
                reported |= slot.valid && slot.reported;
            // The check goes one way: a valid entry must be marked filled, and an entry with a
            // valid, reported signal must be marked reported. Extra marks are allowed, since they
            // cost a visit but lose nothing.
            if ((e.valid && !gnss_entry_bit_test(marks->filled, i)) ||
                (reported && !gnss_entry_bit_test(marks->reported, i)))
                wrong = QStringLiteral("table %1: entry %2 not marked").arg(tables).arg(i);
        }
    };
    // Declared after everything the lambdas capture, so it is destroyed first and takes their
    // connections with it before the captured variables go.
    QObject context;
    connect(&nmea, &NmeaParser::broadcastGnssSatellites, &context,
            [&](const gnss_sate_table &t) { check(nmea, t); });
    connect(&keobin, &KeobinParser::broadcastGnssSatellites, &context,
            [&](const gnss_sate_table &t) { check(keobin, t); });

    for (int step = 0; step < stream.clock.size(); ++step) {
        // The clock is set before the bytes of its step are fed, so the parsers see the time that
        // belongs to them. A step runs from its offset to the next one, and the last to the end:
        // offsets 0 and 100 in 250 bytes give 0-99 and 100-249.
        ManualGnssClock::set(stream.clock[step].now_ms);
        const qsizetype from = stream.clock[step].offset;
        const qsizetype to =
            step + 1 < stream.clock.size() ? stream.clock[step + 1].offset : stream.bytes.size();
        receive_road_feed(nmea, *nmeaReader, keobin, *keobinReader, stream.bytes.constData() + from,
                          to - from);
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(tables > 0);
    // Sums and counts are compared for every entry and signal slot, not just the averages on
    // screen. The total must exceed zero, or two views that took in nothing would pass as equal.
    int reports = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        for (int k = 0; k < 16; ++k) {
            QCOMPARE(published.cn0Count(i, k), walked.cn0Count(i, k));
            QCOMPARE(published.cn0Sum(i, k), walked.cn0Sum(i, k));
            reports += walked.cn0Count(i, k);
        }
    }
    QVERIFY(reports > 0);
}

void TestDataView::constellationAndBandFilters()
{
    DataView view;
    QAction *gps = menuAction(view, "GPS");
    QAction *l5 = menuAction(view, "L5");
    QVERIFY(gps && l5);
    // GPS is the lowest bit of the constellation filter, so clearing it turns 0xFFFF into 0xFFFE.
    // The filter blanks the signal cells and does not remove the satellite, so the rows below do
    // not move up.
    gps->trigger(); // unchecks
    QCOMPARE(view.constellationFilter(), 0xFFFEu);
    view.onGnssSatesInfo(sample_table());
    QCOMPARE(view.cell(0, 0)->text(), "G05"); // the row stays
    QVERIFY(view.cell(0, 2)->text().isEmpty());
    QVERIFY(view.cell(0, 4)->text().isEmpty());
    QCOMPARE(view.cell(3, 2)->text(), "B1I/B2a");

    // GPS goes back on, so that only the band filter is at work from here. L5 has the value 4, and
    // 15 - 4 = 11; L5I and B2a disappear while the L1 signals stay.
    gps->trigger();
    l5->trigger();
    QCOMPARE(view.bandFilter(), 11u);
    view.onGnssSatesInfo(sample_table());
    QCOMPARE(view.cell(0, 2)->text(), "L1I");
    QCOMPARE(view.cell(0, 4)->text(), "40");
    QCOMPARE(view.cell(3, 2)->text(), "B1I");

    // With L1, L2 and L5 all off the L6 bit still passes signals of no band.
    menuAction(view, "L1")->trigger();
    menuAction(view, "L2")->trigger();
    // From 11, L1 takes away 1 and L2 takes away 2, leaving 8. B1A carries all four band bits, and
    // 15 & 8 is not zero, so it passes while B1I and B2a are dropped.
    QCOMPARE(view.bandFilter(), 8u);
    gnss_sate_table t = sample_table();
    t.sates[223].signals[4] = signal_slot(4, 33); // B1A: no frequency, band 15
    view.onGnssSatesInfo(t);
    QCOMPARE(view.cell(3, 2)->text(), "B1A");
    QVERIFY(view.cell(0, 2)->text().isEmpty());

    view.close();
    QCOMPARE(QSettings().value("DataView/FreqBandFilter").toInt(), 8);
    // The new view must set the check marks of its menu from the stored filters, not just filter
    // by them.
    DataView reopened;
    QVERIFY(!menuAction(reopened, "L1")->isChecked());
    QVERIFY(menuAction(reopened, "GPS")->isChecked());
}

void TestDataView::emptyAndOverfullTables()
{
    DataView view;
    // 120 valid entries against 80 rows: the surplus is dropped, and the label counts only the
    // rows shown. Of indices 1 to 80 the odd ones are used, hence 40/80.
    gnss_sate_table full{};
    for (int i = 1; i <= 120; ++i) {
        full.sates[i].valid = 1;
        full.sates[i].used = i % 2;
        full.sates[i].prn = uint8_t(i);
    }
    view.onGnssSatesInfo(full);
    QCOMPARE(view.findChild<QLabel *>("labelSvInUseView")->text(), "40/80");
    QCOMPARE(view.cell(79, 0)->text(), "R80"); // index 80, the 80th valid entry

    // A table with no valid entry must wipe all 80 rows, including the fill and icon that row 1
    // had from the used satellite at index 3.
    view.onGnssSatesInfo(gnss_sate_table{});
    QCOMPARE(view.findChild<QLabel *>("labelSvInUseView")->text(), "0/0");
    for (int r = 0; r < 80; ++r)
        QCOMPARE(rowTexts(view, r), QStringList(8, QString()));
    QCOMPARE(view.cell(1, 0)->background().color().alpha(), 0);
    QVERIFY(view.cell(1, 3)->icon().isNull());
}

void TestDataView::unchangedCellsAreNotRewritten()
{
    DataView view;
    auto *table = view.findChild<QTableWidget *>("tableWidget");
    // Counts the model's change signals, one for each cell rewritten, so it shows writes that
    // leave the text the same.
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
    // Not reported: the averages do not move, so nothing should change. A
    // hidden view writes its cells when they are read.
    const gnss_sate_table t = sample_table(false);
    view.onGnssSatesInfo(t);
    QCOMPARE(changed.count(), 0);
    // Reading one cell makes the hidden view write all that is pending, not only the cell asked
    // for. The last check relies on this: it reads row 0 and expects the change in row 2.
    view.cell(0, 0);
    QVERIFY(changed.count() > 0);
    changed.clear();
    view.onGnssSatesInfo(t);
    view.cell(0, 0);
    QCOMPARE(changed.count(), 0);

    // One new C/N0 rewrites exactly that cell.
    gnss_sate_table next = t;
    // Index 66 is the third valid entry and so row 2, and column 4 holds the C/N0. The signal is
    // unreported, so the average in column 5 must not be written again.
    next.sates[66].signals[1].cn0 = 31;
    view.onGnssSatesInfo(next);
    view.cell(0, 0);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toModelIndex(), table->model()->index(2, 4));
}

void TestDataView::rowHeight()
{
    DataView view;
    auto *table = view.findChild<QTableWidget *>("tableWidget");
    const int start = view.rowHeight();
    QCOMPARE(start, QFontMetrics(view.font()).height());
    // Minus takes one pixel off per press; Plus and Equal both add one, so a keyboard where plus
    // needs Shift works without it. Two down and two up return to the start, and the letter A must
    // do nothing.
    QTest::keyClick(&view, Qt::Key_Minus);
    QTest::keyClick(&view, Qt::Key_Minus);
    QCOMPARE(view.rowHeight(), start - 2);
    QCOMPARE(table->rowHeight(79), start - 2);
    QTest::keyClick(&view, Qt::Key_Plus);
    QTest::keyClick(&view, Qt::Key_Equal);
    QTest::keyClick(&view, Qt::Key_A);
    QCOMPARE(view.rowHeight(), start);
    // The header's minimum section size has to follow the row height, because a larger minimum
    // would stop the rows from shrinking.
    QCOMPARE(table->verticalHeader()->minimumSectionSize(), start);
    QCOMPARE(view.minimumSizeHint(), QSize(0, 0));
}

void TestDataView::contextMenu_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("pops");
    QTest::newRow("read-outs, right") << "labelHDOP" << int(Qt::RightButton) << true;
    QTest::newRow("satellite table, right") << "tableWidget" << int(Qt::RightButton) << true;
    QTest::newRow("column headers, right") << "header" << int(Qt::RightButton) << true;
    QTest::newRow("satellite table, left") << "tableWidget" << int(Qt::LeftButton) << false;
}

void TestDataView::contextMenu()
{
    // The menu's entries are about the table, so a right click on the table
    // must bring it up as well as one on the read-outs.
    QFETCH(QString, where);
    QFETCH(int, button);
    QFETCH(bool, pops);
    DataView view;
    view.resize(380, 640);
    // The view must really be on screen here, since the test sends mouse clicks and asks whether a
    // popup is visible.
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QWidget *target = where == "header" ? view.findChild<QTableWidget *>()->horizontalHeader()
                                        : view.findChild<QWidget *>(where);
    // A table is a scroll area, and real clicks on its cells arrive at its viewport. Clicking the
    // outer widget would not take the path a user's click takes.
    if (auto *table = qobject_cast<QTableWidget *>(target))
        target = table->viewport();
    QTest::mouseClick(target, Qt::MouseButton(button), {}, QPoint(20, 10));
    QCOMPARE(view.contextMenu()->isVisible(), pops);
    // Closes the popup so that it does not stay open and take the input of whatever runs next.
    view.contextMenu()->hide();
}

void TestDataView::readoutsAtTheTiledSize_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QSize>("size");
    // The sizes Tile gives seven views and all 23 in a 1600 x 1000 window.
    for (bool chinese : {false, true})
        for (const QSize size : {QSize(532, 280), QSize(313, 155)})
            QTest::addRow("%s %dx%d", chinese ? "zh" : "en", size.width(), size.height())
                << chinese << size;
}

void TestDataView::readoutsAtTheTiledSize()
{
    // At a tiled size every caption and read-out shows whole, the widest
    // values included, in a size that can still be read: the view scrolls
    // rather than shrink them further.
    QFETCH(bool, chinese);
    QFETCH(QSize, size);
    // The application's own font, as the program starts with it.
    const QFont previousFont = QApplication::font();
    QApplication::setFont(registerAppFont(fontFamilyId()));
    // The application font is global to the process. The guard puts it back even when a check
    // fails and returns early, so later tests measure with the font they expect.
    const auto restoreFont = qScopeGuard([previousFont] { QApplication::setFont(previousFont); });
    QTranslator translator;
    if (chinese) {
        QVERIFY(translator.load(QStringLiteral(":/translate/zh")));
        // Installed before the view is built, so that its captions are looked up in Chinese from
        // the start.
        QCoreApplication::installTranslator(&translator);
    }
    QWidget host; // a top-level view would grow to its layout's minimum
    host.resize(size);
    // The host owns the view and deletes it at the end of the function. The host has no layout, so
    // the geometry set next is kept exactly.
    auto &view = *new DataView(&host);
    view.setGeometry(QRect(QPoint(0, 0), size));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    view.onGnssLatlong({-31.2306, -121.4739, 1});
    view.onGnssTime({23, 59, 59, 999, 1});
    view.onGnssDate({2026, 12, 31, 1});
    view.onGnssAltitude({-1234.5, 1});
    view.onGnssVelocity({999, 359.99f, 1});
    view.onGnssFixQuality('2');
    view.onGnssFixMode('D');
    // Receivers without a fix report range RMS of six digits.
    view.onPrRMS(201423.0);
    view.onGnssStd(12.345, 12.345, 12.345);
    view.onGnssYaw(359.999);
    // The read-outs are written within 100 ms (later on a loaded machine).
    QTRY_COMPARE_WITH_TIMEOUT(view.findChild<QLabel *>("labelFixMode")->text(),
                              QStringLiteral("D(Differential)"), time_limit(5000));
    const auto labels = view.findChildren<QLabel *>();
    // Guards the loops below, which would pass without checking anything if no labels were found.
    QVERIFY(labels.size() >= 36);
    // The grid refits its font once the new texts are laid out.
    const auto allFit = [&labels] {
        for (const QLabel *label : labels)
            if (label->isVisible() && !label->text().isEmpty() &&
                label->contentsRect().width() <
                    label->fontMetrics().horizontalAdvance(label->text()))
                return false;
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(allFit(), time_limit(5000));
    // Whole across what the view shows (it may scroll down, never across):
    // the read-outs were fitted before any value came, the widest a
    // receiver sends included.
    auto *area = view.findChild<QScrollArea *>();
    QVERIFY(area);
    for (const QLabel *label : labels) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // Maps the text's left edge into the viewport and uses a height of one pixel, as only the
        // horizontal extent matters. QRect::right() is the last pixel inside, so it has to be less
        // than the viewport's width.
        const QRect text(label->mapTo(area->viewport(), label->contentsRect().topLeft()),
                         QSize(label->fontMetrics().horizontalAdvance(label->text()), 1));
        QVERIFY2(text.left() >= 0 && text.right() < area->viewport()->width(),
                 qPrintable(QStringLiteral("%1 at %2 in %3 px")
                                .arg(label->text())
                                .arg(text.right())
                                .arg(area->viewport()->width())));
    }
    for (const QLabel *label : labels) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        QVERIFY2(label->contentsRect().width() >=
                     label->fontMetrics().horizontalAdvance(label->text()),
                 qPrintable(label->text()));
        // Fitting alone could be had by shrinking the font without limit, so a line height of 11
        // pixels is the floor.
        QVERIFY2(label->fontMetrics().height() >= 11,
                 qPrintable(label->text() + QLatin1Char(' ') +
                            QString::number(label->fontMetrics().height())));
        // Nothing runs into its neighbour on the right.
        for (const QLabel *other : labels)
            if (other != label && other->isVisible())
                QVERIFY2(!label->geometry().intersects(other->geometry()),
                         qPrintable(label->text() + QLatin1String(" / ") + other->text()));
    }
    QCoreApplication::removeTranslator(&translator);
}

void TestDataView::usedIdsReadOnTheirFill_data()
{
    drawn_contrast_theme_rows();
}

// The ID of a used satellite of every constellation, on its constellation's
// colour, reads 4.5:1 or more against it (WCAG's figure for text), from the
// drawn pixels, in either theme.
void TestDataView::usedIdsReadOnTheirFill()
{
    QFETCH(bool, dark);
    // Made before the view, so the view is built and drawn under the palette being tested.
    ScopedThemePalette theme(dark);
    gnss_sate_table t{};
    const int systems[] = {GNSS_GPS, GNSS_BDS, GNSS_GLN, GNSS_GAL, GNSS_QZSS, GNSS_SBAS, GNSS_IRNSS};
    for (int k = 0; k < 7; ++k) {
        const int c = systems[k];
        // SBAS and QZSS get numbers from their own ranges, 131 and 193. The others take 1 + k, so
        // GPS is 1 and BeiDou 2.
        const int prn = c == GNSS_SBAS ? 131 : c == GNSS_QZSS ? 193 : 1 + k;
        sate_fixture_add(&t, gnss_svid_to_index(c, prn), prn, 45, 30 * k, true, {{1, 40}});
    }
    DataView view;
    view.resize(700, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.onGnssSatesInfo(t);
    QTableWidget *table = view.cell(0, 0)->tableWidget();
    QVERIFY(table);
    // The grab covers the viewport, the same coordinates that visualItemRect uses, so a cell's
    // rectangle can be looked up in the image directly.
    const QImage img = table->viewport()->grab().toImage();
    QStringList faults;
    int rows = 0;
    for (int row = 0; row < 80 && !view.cell(row, 0)->text().isEmpty(); ++row) {
        QTableWidgetItem *id = view.cell(row, 0);
        const QColor fill = id->background().color();
        // Two pixels are cut from each side to keep the cell's edges and grid lines out of the
        // measurement, where they could pass for text.
        const QRect box = table->visualItemRect(id).adjusted(2, 2, -2, -2);
        QVERIFY2(img.rect().contains(box), qPrintable(id->text()));
        const double c = drawn_text_contrast(img, box, fill);
        // Faults are gathered and not raised at once, so one run names every constellation that is
        // too faint.
        if (c < kTextContrast)
            faults << QStringLiteral("%1: %2:1 on %3").arg(id->text()).arg(c, 0, 'f', 2).arg(fill.name());
        ++rows;
    }
    // The loop ends at the first empty ID, so this count proves that all seven constellations were
    // measured.
    QCOMPARE(rows, 7);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDataView)
#include "tst_dataview.moc"

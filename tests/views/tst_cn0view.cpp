#include "CN0View.h"
#include "appearance.h"
#include "color_contrast.h"
#include "dialog_hooks.h"
#include "drawn_contrast.h"
#include "gnss_helpers.h"
#include "sate_table_fixture.h"
#include "time_limits.h"
#include "view_colors.h"
#include "view_test_support.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <cstring>

// A 400 x 250 view with two bands has one row below the count and band
// lines: bars stand on the baseline y 210 and grow up to 163 pixels; groups
// start at x 5; with b = 32 the signal boxes lie at y 211-228 and the
// satellite boxes at y 229-246.
static const int kBase = 210;

static void trigger(CN0View &v, const QString &text)
{
    QAction *a = view_test_action(v.contextMenu(), text);
    QVERIFY2(a, qPrintable(text));
    a->trigger();
}

static QImage render(CN0View &v, int w = 400, int h = 250)
{
    v.resize(w, h);
    return v.grab().toImage();
}

static QRgb rgb(const QColor &c)
{
    return c.rgb();
}

class TestCN0View : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void colours_data();
    void colours();
    void barsForEverySignal();
    void tableFollowsItsSource();
    void classicalSchemeAndLegend();
    void filters();
    void emptyGroupAndSignalIdZero();
    void rowsWrapAfterTheWrapCount();
    void rowsTooWideGoOnBelow_data();
    void rowsTooWideGoOnBelow();
    void splitRowsPerConstellation();
    void barsStayBelowTheirHeadings_data();
    void barsStayBelowTheirHeadings();
    void autoAdjustBarWidth();
    void followsThePalette();
    void textOnFillsReads_data();
    void textOnFillsReads();
    void optionsPersist();
    void captureAndWrapCountAction();
    void wrapCountAndSignalTableDialogs();
    void contextMenuOnRightRelease();

private:
    gnss_sate_table m_table;
    void twoSatellites();
};

void TestCN0View::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
}

void TestCN0View::init()
{
    QSettings().clear();
    sate_fixture_clear(&m_table);
}

void TestCN0View::colours_data()
{
    QTest::addColumn<QColor>("actual");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("GPS") << constellation_color(GNSS_GPS) << QColor(0x29, 0x80, 0xB9);
    QTest::newRow("BDS") << constellation_color(GNSS_BDS) << QColor(0xD3, 0x54, 0x00);
    QTest::newRow("GLN") << constellation_color(GNSS_GLN) << QColor(0x16, 0xA0, 0x85);
    QTest::newRow("GAL") << constellation_color(GNSS_GAL) << QColor(0xF3, 0x9C, 0x12);
    QTest::newRow("QZSS") << constellation_color(GNSS_QZSS) << QColor(0x8E, 0x44, 0xAD);
    QTest::newRow("SBAS") << constellation_color(GNSS_SBAS) << QColor(0x5B, 0x6E, 0xE1);
    QTest::newRow("IRNSS") << constellation_color(GNSS_IRNSS) << QColor(0xB8, 0x6F, 0x50);
    QTest::newRow("unknown") << constellation_color(7) << QColor(0xC0, 0x39, 0x2B);
    QTest::newRow("cn0 0 red") << cn0_hue_color(0) << QColor::fromHsv(0, 220, 235);
    QTest::newRow("cn0 30 yellow") << cn0_hue_color(30) << QColor::fromHsv(60, 220, 235);
    QTest::newRow("cn0 60 green") << cn0_hue_color(60) << QColor::fromHsv(120, 220, 235);
    QTest::newRow("cn0 200 wraps") << cn0_hue_color(200) << QColor::fromHsv(40, 220, 235);
    const QColor blue(0x34, 0x98, 0xDB);
    const QColor green(0x2E, 0xCC, 0x71);
    QTest::newRow("GPS L1") << signal_carrier_color(GNSS_GPS, 1) << blue;
    QTest::newRow("BDS B1I") << signal_carrier_color(GNSS_BDS, 1) << blue.lighter(150);
    QTest::newRow("GLN R1F") << signal_carrier_color(GNSS_GLN, 1) << blue.lighter(150);
    QTest::newRow("GPS L2") << signal_carrier_color(GNSS_GPS, 5) << green;
    QTest::newRow("GAL E5b") << signal_carrier_color(GNSS_GAL, 2) << green;
    QTest::newRow("GPS L5") << signal_carrier_color(GNSS_GPS, 7) << green.lighter(150);
    QTest::newRow("BDS B3I") << signal_carrier_color(GNSS_BDS, 8) << QColor(0xF3, 0x9C, 0x12);
    QTest::newRow("unknown signal")
        << signal_carrier_color(GNSS_GPS, 0) << QColor(0x63, 0x9B, 0xFF);
    QTest::newRow("legend L1") << band_legend_color(0) << blue;
    QTest::newRow("legend L2") << band_legend_color(1) << green;
    QTest::newRow("legend L5") << band_legend_color(2) << green.lighter(150);
    QTest::newRow("legend L6") << band_legend_color(3) << QColor(0xF3, 0x9C, 0x12);
    QTest::newRow("legend other") << band_legend_color(4) << QColor(0xEC, 0xF0, 0xF1);
}

void TestCN0View::colours()
{
    QFETCH(QColor, actual);
    QFETCH(QColor, expected);
    QCOMPARE(actual.rgba(), expected.rgba());
}

void TestCN0View::twoSatellites()
{
    // GPS 1 used with L1 45 and L5 30 (listed L5 first: the view sorts by
    // carrier), Galileo 5 unused with E1b 40.
    sate_fixture_add(&m_table, 1, 1, 45, 120, true, {{7, 30}, {1, 45}});
    sate_fixture_add(&m_table, 105, 5, 30, 200, false, {{7, 40}});
}

// The view keeps the latest table as it was published: each valid entry byte
// for byte, while entries and their signals come and go between tables; an
// entry invalid in both is absent either way.
void TestCN0View::tableFollowsItsSource()
{
    CN0View v;
    const auto follows = [&v](const gnss_sate_table &t) {
        for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
            const gnss_sate &kept = v.table().sates[i];
            if (bool(kept.valid) != bool(t.sates[i].valid) ||
                (kept.valid && std::memcmp(&kept, &t.sates[i], sizeof kept) != 0))
                return i;
        }
        return -1;
    };
    gnss_sate_table t;
    sate_fixture_clear(&t);
    sate_fixture_add(&t, 1, 1, 35, 100, true, {{1, 40}, {8, 33}});
    sate_fixture_add(&t, 70, 6, 20, 300, false, {{1, 30}, {3, 28}});
    v.onGnssSatesInfo(t);
    QCOMPARE(follows(t), -1);

    // A signal leaves, an entry turns invalid, a new entry comes.
    t.sates[1].signals[8] = gnss_sate_signal{};
    t.sates[70].valid = 0;
    sate_fixture_add(&t, 210, 10, 60, 45, true, {{5, 41}});
    v.onGnssSatesInfo(t);
    QCOMPARE(follows(t), -1);

    // The signal comes back; the new entry loses a signal and gains another.
    sate_fixture_add(&t, 1, 1, 36, 101, true, {{1, 41}, {8, 34}});
    sate_fixture_add(&t, 210, 10, 61, 46, true, {{7, 40}});
    v.onGnssSatesInfo(t);
    QCOMPARE(follows(t), -1);
    QCOMPARE(int(v.table().sates[210].signals[5].valid), 0);

    sate_fixture_clear(&t);
    sate_fixture_add(&t, 2, 2, 10, 10, false, {{1, 25}});
    v.onGnssSatesInfo(t);
    QCOMPARE(follows(t), -1);
}

void TestCN0View::barsForEverySignal()
{
    CN0View v;
    QCOMPARE(v.windowTitle(), QStringLiteral("CN0 View"));
    QCOMPARE(v.sizeHint(), QSize(480, 250));
    QCOMPARE(v.minimumSizeHint(), QSize(0, 0));
    QCOMPARE(view_test_methods(CN0View::staticMetaObject),
             QStringList({"showStatusMessage(QString,int)", "showStatusMessage(QString)",
                          "onGnssSatesInfo(gnss_sate_table)", "onGnssNavMode(nav_mode)",
                          "onConstellFilter(QAction*)", "onFreqBandFilter(QAction*)",
                          "onScheme(QAction*)", "onActionBarWidth()", "onEditWrapCount()",
                          "onSplitModeChanged()", "onSignalIDMapping()",
                          "drawSate2(QPainter*,int,int,int,int,gnss_sate)"}));
    twoSatellites();
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    const QRgb fg = v.palette().color(QPalette::WindowText).rgb();

    // GPS 1: L1 first (45 dB-Hz: 122 px), then L5 (30: 81 px), in the hue
    // of their C/N0.
    // A hue too light for the window stands inside a rim of the text colour.
    QCOMPARE(img.pixel(20, kBase - 100), rgb(cn0_hue_color(45)));
    QCOMPARE(img.pixel(20, kBase - 120), rgb(cn0_hue_color(45)));
    QCOMPARE(img.pixel(20, kBase - 121), fg);
    QCOMPARE(img.pixel(20, kBase - 124), bg);
    QCOMPARE(img.pixel(50, kBase - 60), rgb(cn0_hue_color(30)));
    QCOMPARE(img.pixel(50, kBase - 102), bg);
    // Signal boxes in their carrier colour, satellite box in GPS blue.
    QCOMPARE(img.pixel(8, kBase + 3), rgb(signal_carrier_color(GNSS_GPS, 1)));
    QCOMPARE(img.pixel(40, kBase + 3), rgb(signal_carrier_color(GNSS_GPS, 7)));
    QCOMPARE(img.pixel(8, kBase + 22), rgb(constellation_color(GNSS_GPS)));
    // Baseline between the groups.
    QCOMPARE(img.pixel(72, kBase), fg);

    // Galileo 5 at x 77: an unused satellite's grey bar (40: 108 px) and an
    // empty satellite box outlined in the text colour.
    QCOMPARE(img.pixel(85, kBase - 60), rgb(QColor(0x95, 0xA5, 0xA6)));
    QCOMPARE(img.pixel(85, kBase - 111), bg);
    QCOMPARE(img.pixel(80, kBase + 22), bg);
    QCOMPARE(img.pixel(78, kBase + 26), fg);
    QCOMPARE(img.pixel(200, kBase - 60), bg);
}

void TestCN0View::classicalSchemeAndLegend()
{
    CN0View v;
    trigger(v, QStringLiteral("Classical"));
    QCOMPARE(v.scheme(), 0);
    twoSatellites();
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    // Used bars take their carrier colour in the classical scheme.
    QCOMPARE(img.pixel(20, kBase - 100), rgb(signal_carrier_color(GNSS_GPS, 1)));
    QCOMPARE(img.pixel(50, kBase - 60), rgb(signal_carrier_color(GNSS_GPS, 7)));
    // Legend squares every 40 px from x (400 - 160) / 2 = 120, y 5.
    for (int band = 0; band < 4; ++band)
        QCOMPARE(img.pixel(125 + 40 * band, 10), rgb(band_legend_color(band)));

    // An unselected band leaves no gap in the legend.
    trigger(v, QStringLiteral("L1"));
    const QImage img2 = render(v);
    QCOMPARE(img2.pixel(125, 10), rgb(band_legend_color(1)));
    QCOMPARE(img2.pixel(205, 10), rgb(band_legend_color(3)));
}

void TestCN0View::filters()
{
    CN0View v;
    twoSatellites();
    v.onGnssSatesInfo(m_table);
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    const QRgb fg = v.palette().color(QPalette::WindowText).rgb();

    // Without L1, GPS keeps its L5 bar alone and Galileo keeps an empty
    // one-bar group at x 45.
    trigger(v, QStringLiteral("L1"));
    QCOMPARE(v.bandFilter(), 14);
    QImage img = render(v);
    QCOMPARE(img.pixel(20, kBase - 60), rgb(cn0_hue_color(30)));
    QCOMPARE(img.pixel(20, kBase - 120), bg);
    QCOMPARE(img.pixel(60, kBase - 60), bg);
    QCOMPARE(img.pixel(46, kBase + 26), fg);
    trigger(v, QStringLiteral("L1"));
    QCOMPARE(v.bandFilter(), 15);

    // Without GPS, Galileo moves to the front.
    trigger(v, QStringLiteral("GPS"));
    QCOMPARE(v.constellationFilter(), 0xFFFE);
    img = render(v);
    QCOMPARE(img.pixel(20, kBase - 60), rgb(QColor(0x95, 0xA5, 0xA6)));
    QCOMPARE(img.pixel(50, kBase - 60), bg);

    // Every constellation off: background and baseline-free empty view.
    for (const char *name : {"BDS", "GLN", "GAL", "QZSS", "SBAS", "IRNSS"})
        trigger(v, QString::fromLatin1(name));
    QCOMPARE(v.constellationFilter(), 0xFF80);
    img = render(v);
    QCOMPARE(img.pixel(20, kBase - 60), bg);
    QCOMPARE(img.pixel(20, kBase), bg);
}

void TestCN0View::emptyGroupAndSignalIdZero()
{
    CN0View v;
    trigger(v, QStringLiteral("Classical"));
    // Slot 0 carries signal id 0: a bar in the unknown-signal colour, its
    // box coloured and labelled as signal 1. GPS 3 reports no C/N0 at all.
    sate_fixture_add(&m_table, 2, 2, 40, 90, true, {{0, 36}});
    sate_fixture_add(&m_table, 3, 3, 40, 90, true, {{1, 0}});
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    QCOMPARE(img.pixel(20, kBase - 60), rgb(QColor(0x63, 0x9B, 0xFF)));
    QCOMPARE(img.pixel(8, kBase + 3), rgb(signal_carrier_color(GNSS_GPS, 1)));
    // GPS 3 at x 45: no bar, no signal box, a one-bar satellite box.
    QCOMPARE(img.pixel(60, kBase - 60), bg);
    QCOMPARE(img.pixel(48, kBase + 3), bg);
    QCOMPARE(img.pixel(48, kBase + 22), rgb(constellation_color(GNSS_GPS)));
    QCOMPARE(img.pixel(75, kBase + 22), rgb(constellation_color(GNSS_GPS)));
    QCOMPARE(img.pixel(78, kBase + 22), bg);
}

void TestCN0View::rowsWrapAfterTheWrapCount()
{
    // 60 used satellites with three bars each: GPS 1-32, then Galileo.
    for (int i = 1; i <= 32; ++i)
        sate_fixture_add(&m_table, i, i, 30, 100, true, {{1, 40}, {5, 40}, {7, 40}});
    for (int i = 101; i <= 128; ++i)
        sate_fixture_add(&m_table, i, i - 100, 30, 100, true, {{1, 40}, {2, 40}, {7, 40}});
    CN0View v;
    QCOMPARE(v.wrapCount(), 80);
    trigger(v, QStringLiteral("Auto Adjust Bar Width"));
    v.onGnssSatesInfo(m_table);
    // Row 1 holds 26 satellites (78 bars); the 27th (GPS 27) opens row 2,
    // whose count restarts at 0, so row 2 holds 27 (GPS 27 to Galileo 21)
    // and Galileo 22 opens row 3. A view wide enough for 27 groups of
    // 3 x 32 + 8 pixels (bars of the least width) keeps the rows so. Below the count and band lines
    // (37 px) rows are (600 - 37) / 3 = 187 px high, their baselines at
    // y 184, 371 and 558.
    const QImage img = render(v, 2900, 600);
    const QRgb gps = rgb(constellation_color(GNSS_GPS));
    const QRgb gal = rgb(constellation_color(GNSS_GAL));
    QCOMPARE(img.pixel(8, 184 + 22), gps);
    QCOMPARE(img.pixel(8, 371 + 22), gps);
    QCOMPARE(img.pixel(8, 558 + 22), gal);
    QCOMPARE(img.pixel(5 + 26 * 104 + 3, 371 + 22), gal); // Galileo 21, the row's 27th
    // The second group of row 3 is Galileo 23 at x 5 + 32 x 3 + 8.
    QCOMPARE(img.pixel(112, 558 + 22), gal);
    QVERIFY(v.scrollBar()->isHidden());
}

void TestCN0View::rowsTooWideGoOnBelow_data()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("one row") << false;
    QTest::newRow("split") << true;
}

void TestCN0View::rowsTooWideGoOnBelow()
{
    // The same 60 satellites in a 400 x 250 view: three groups fit a row,
    // the rest go on in rows below, which scroll into sight; none is cut at
    // the right edge.
    QFETCH(bool, split);
    for (int i = 1; i <= 32; ++i)
        sate_fixture_add(&m_table, i, i, 30, 100, true, {{1, 40}, {5, 40}, {7, 40}});
    for (int i = 101; i <= 128; ++i)
        sate_fixture_add(&m_table, i, i - 100, 30, 100, true, {{1, 40}, {2, 40}, {7, 40}});
    CN0View v;
    if (split)
        trigger(v, QStringLiteral("Split"));
    v.onGnssSatesInfo(m_table);
    render(v);
    QScrollBar *bar = v.scrollBar();
    QVERIFY(!bar->isHidden());
    QCOMPARE(bar->geometry(), QRect(400 - bar->width(), 0, bar->width(), 250));
    QRect lowest;
    int drawn = 0;
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        const QRect box = v.satelliteBox(i);
        QCOMPARE(box.isNull(), !m_table.sates[i].valid);
        if (box.isNull())
            continue;
        ++drawn;
        QVERIFY2(box.left() >= 0 && box.right() < bar->x(), qPrintable(QString::number(i)));
        if (box.bottom() > lowest.bottom())
            lowest = box;
    }
    QCOMPARE(drawn, 60);
    QCOMPARE(bar->maximum(), lowest.bottom() + 4 - 250);
    // Scrolled to its end the view shows the last satellite, Galileo 28.
    bar->setValue(bar->maximum());
    const QImage img = v.grab().toImage();
    const QRect last = v.satelliteBox(127);
    QCOMPARE(img.pixel(last.left() + 3, last.top() - bar->value() + 3),
             rgb(constellation_color(GNSS_GAL)));
}

void TestCN0View::splitRowsPerConstellation()
{
    CN0View v;
    trigger(v, QStringLiteral("Split"));
    // BDS below the QZSS range, QZSS, then BDS above it: three rows.
    sate_fixture_add(&m_table, 165, 5, 30, 100, true, {{1, 40}});
    sate_fixture_add(&m_table, 195, 195, 30, 100, true, {{1, 40}});
    sate_fixture_add(&m_table, 205, 5, 30, 100, true, {{1, 40}, {5, 38}});
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v, 400, 600);
    const QRgb fg = v.palette().color(QPalette::WindowText).rgb();
    QCOMPARE(img.pixel(8, 160 + 22), rgb(constellation_color(GNSS_BDS)));
    QCOMPARE(img.pixel(8, 360 + 22), rgb(constellation_color(GNSS_QZSS)));
    QCOMPARE(img.pixel(8, 560 + 22), rgb(constellation_color(GNSS_BDS)));
    // Each row ends with a line at its bottom edge.
    QCOMPARE(img.pixel(300, 200), fg);
    QCOMPARE(img.pixel(300, 400), fg);
    QCOMPARE(img.pixel(300, 300), v.palette().color(QPalette::Window).rgb());
}

void TestCN0View::barsStayBelowTheirHeadings_data()
{
    QTest::addColumn<bool>("split");
    QTest::addColumn<QSize>("size");
    for (bool split : {false, true})
        for (const QSize size :
             {QSize(480, 250), QSize(300, 200), QSize(300, 150), QSize(200, 120)})
            QTest::addRow("%s, %dx%d", split ? "split" : "one row", size.width(), size.height())
                << split << size;
}

void TestCN0View::barsStayBelowTheirHeadings()
{
    // Strong signals on two bands: the tallest bars, and the band line above
    // them (in split rows the counts of each row).
    QFETCH(bool, split);
    QFETCH(QSize, size);
    sate_fixture_add(&m_table, 1, 1, 45, 120, true, {{1, 59}, {7, 57}});
    sate_fixture_add(&m_table, 2, 2, 45, 200, true, {{1, 58}});
    CN0View v;
    if (split)
        trigger(v, QStringLiteral("Split"));
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v, size.width(), size.height());
    const int line = qMax(20, QFontMetrics(v.font()).height());
    // The count and the band line, or a split row's counts, end here.
    const int headings = split ? 5 + line : 5 + 2 * line;
    const QSet<QRgb> bars{rgb(cn0_hue_color(59)), rgb(cn0_hue_color(58)), rgb(cn0_hue_color(57))};
    for (int y = 0; y < headings; ++y)
        for (int x = 0; x < img.width(); ++x)
            QVERIFY2(!bars.contains(img.pixel(x, y)),
                     qPrintable(QStringLiteral("a bar at %1,%2 under the headings").arg(x).arg(y)));
    // The bars are drawn all the same.
    bool drawn = false;
    for (int y = headings; y < img.height() && !drawn; ++y)
        drawn = bars.contains(img.pixel(20, y));
    QVERIFY(drawn);
}

void TestCN0View::autoAdjustBarWidth()
{
    // One satellite with 2 bars in a 400-px view: b = (390 - 8) / 12 = 31
    // when the minimum is 20, 32 when it is 32.
    sate_fixture_add(&m_table, 1, 1, 30, 100, true, {{1, 40}, {7, 40}});
    CN0View v;
    v.onGnssSatesInfo(m_table);
    const QRgb gps = rgb(constellation_color(GNSS_GPS));
    const QRgb bg = v.palette().color(QPalette::Window).rgb();
    QImage img = render(v);
    QCOMPARE(img.pixel(67, kBase + 22), gps);

    trigger(v, QStringLiteral("20"));
    QCOMPARE(v.minBarWidth(), 20);
    img = render(v);
    QCOMPARE(img.pixel(65, kBase + 22), gps);
    QCOMPARE(img.pixel(67, kBase + 22), bg);

    // Without auto adjust, the minimum itself.
    trigger(v, QStringLiteral("Auto Adjust Bar Width"));
    img = render(v);
    QCOMPARE(img.pixel(43, kBase + 22), gps);
    QCOMPARE(img.pixel(46, kBase + 22), bg);
}

void TestCN0View::followsThePalette()
{
    CN0View v;
    QPalette dark = v.palette();
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xEC, 0xF0, 0xF1));
    v.setPalette(dark);
    twoSatellites();
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v);
    QCOMPARE(img.pixel(200, 100), qRgb(0x35, 0x35, 0x35));
    QCOMPARE(img.pixel(72, kBase), qRgb(0xEC, 0xF0, 0xF1));
    QCOMPARE(img.pixel(78, kBase + 26), qRgb(0xEC, 0xF0, 0xF1));
    QCOMPARE(img.pixel(80, kBase + 22), qRgb(0x35, 0x35, 0x35));
    // GPS blue all but vanishes on the dark grey: its satellite box stands
    // inside a rim that keeps 3:1 against the window (WCAG's figure for
    // graphics); the light bars need none.
    QCOMPARE(img.pixel(8, kBase + 22), rgb(constellation_color(GNSS_GPS)));
    QVERIFY(color_contrast(img.pixelColor(8, kBase + 20), QColor(0x35, 0x35, 0x35)) >= 3);
    QCOMPARE(img.pixel(20, kBase - 120), rgb(cn0_hue_color(45)));
    QCOMPARE(img.pixel(20, kBase - 121), rgb(cn0_hue_color(45)));
}

void TestCN0View::textOnFillsReads_data()
{
    drawn_contrast_theme_rows();
}

// A used satellite of every constellation, with its main signal and an L5
// one: the satellite's ID box, each signal box and each value on a bar is
// lettered 4.5:1 or more against its fill (WCAG's figure for text), read
// from the drawn pixels, in either theme. A value over a bar too short to
// hold it stands above the bar, on the window, clear of the bar's top.
void TestCN0View::textOnFillsReads()
{
    QFETCH(bool, dark);
    ScopedThemePalette theme(dark);
    const int systems[] = {GNSS_GPS, GNSS_BDS, GNSS_GLN, GNSS_GAL, GNSS_QZSS, GNSS_SBAS, GNSS_IRNSS};
    QList<int> indexes;
    for (int k = 0; k < 7; ++k) {
        const int c = systems[k];
        const int prn = c == GNSS_SBAS ? 131 : c == GNSS_QZSS ? 193 : 1 + k;
        const int index = gnss_svid_to_index(c, prn);
        QVERIFY(index >= 0 && index < GNSS_SATE_TABLE_SIZE);
        // The first one's L5 bar is short: 5 dB-Hz is 13 pixels of 163.
        sate_fixture_add(&m_table, index, prn, 45, 30 * k, true, {{1, 48}, {7, k == 0 ? 5 : 33}});
        indexes << index;
    }
    CN0View v;
    v.onGnssSatesInfo(m_table);
    const QImage img = render(v, 1200, 250);
    const QColor bg = v.palette().color(QPalette::Window);
    const QColor fg = v.palette().color(QPalette::WindowText);
    QStringList faults;
    const auto reads = [&](const QString &what, const QRect &box, const QColor &fill) {
        const double c = drawn_text_contrast(img, box, fill);
        if (c < kTextContrast)
            faults << QStringLiteral("%1: %2:1 on %3").arg(what).arg(c, 0, 'f', 2).arg(fill.name());
    };
    for (int k = 0; k < indexes.size(); ++k) {
        const QRect box = v.satelliteBox(indexes.at(k));
        QVERIFY2(!box.isNull(), qPrintable(QString::number(k)));
        reads(QStringLiteral("satellite %1 ID").arg(k), box.adjusted(2, 2, -2, -2),
              constellation_color(systems[k]));
        // Its signals' boxes just above, a bar's width each, and their bars.
        const int b = box.width() / 2;
        for (int j = 0; j < 2; ++j) {
            const QRect signal(box.left() + j * b, box.top() - 18, b, 18);
            const QColor fill = img.pixelColor(signal.topLeft() + QPoint(2, 2));
            reads(QStringLiteral("satellite %1 signal %2 box").arg(k).arg(j),
                  signal.adjusted(2, 2, -2, -2), fill);
            // The bar's top: its outline in the window's colour, read up
            // from the row above its outline at the baseline.
            int top = kBase - 2;
            while (top > 0 && img.pixelColor(signal.left() + 2, top) != bg)
                --top;
            const int h = kBase - top;
            const int cn0 = h > 60 ? 48 : h > 40 ? 33 : 5;
            const QRect bar(signal.left(), top, b, h);
            if (h >= 18) {
                reads(QStringLiteral("satellite %1 value %2 on its bar").arg(k).arg(cn0),
                      QRect(bar.left() + 2, bar.top() + 2, b - 4, 14),
                      img.pixelColor(bar.left() + 2, bar.bottom() - 2));
                continue;
            }
            // The bar as drawn holds its fill, its outline in the window's
            // colour and its rim in the text colour, and no ink of a value.
            const QColor fillOf = img.pixelColor(bar.center());
            for (int y = bar.top(); y <= bar.bottom(); ++y)
                for (int x = bar.left(); x < bar.right(); ++x) {
                    const QColor p = img.pixelColor(x, y);
                    if (p != fillOf && p != bg && p != fg) {
                        faults << QStringLiteral("satellite %1 value %2 drawn over its bar at %3,%4")
                                      .arg(k)
                                      .arg(cn0)
                                      .arg(x)
                                      .arg(y);
                        y = bar.bottom() + 1;
                        break;
                    }
                }
            reads(QStringLiteral("satellite %1 value %2 above its bar").arg(k).arg(cn0),
                  QRect(bar.left() + 2, bar.top() - 18, b - 4, 18), bg);
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestCN0View::optionsPersist()
{
    {
        CN0View v;
        trigger(v, QStringLiteral("GLN"));
        trigger(v, QStringLiteral("L6"));
        trigger(v, QStringLiteral("Classical"));
        trigger(v, QStringLiteral("24"));
        trigger(v, QStringLiteral("Split"));
        trigger(v, QStringLiteral("Auto Adjust Bar Width"));
        v.close();
    }
    QSettings s;
    QCOMPARE(s.value("CN0View/Filter").toInt(), 0xFFFB);
    QCOMPARE(s.value("CN0View/FreqBandFilter").toInt(), 7);
    QCOMPARE(s.value("CN0View/IsSplit").toBool(), true);
    s.setValue("CN0View/WrapCount", 40);
    s.sync();
    CN0View v;
    QCOMPARE(v.constellationFilter(), 0xFFFB);
    QCOMPARE(v.bandFilter(), 7);
    QCOMPARE(v.scheme(), 0);
    QCOMPARE(v.minBarWidth(), 24);
    QCOMPARE(v.wrapCount(), 40);
    QVERIFY(view_test_action(v.contextMenu(), "Split")->isChecked());
    QVERIFY(!view_test_action(v.contextMenu(), "Auto Adjust Bar Width")->isChecked());
    QVERIFY(!view_test_action(v.contextMenu(), "GLN")->isChecked());
    QVERIFY(!view_test_action(v.contextMenu(), "L6")->isChecked());
    QVERIFY(view_test_action(v.contextMenu(), "24")->isChecked());
    QVERIFY(view_test_action(v.contextMenu(), "Classical")->isChecked());
}

void TestCN0View::captureAndWrapCountAction()
{
    CN0View v;
    QSignalSpy spy(&v, qOverload<QString, int>(&CN0View::showStatusMessage));
    v.resize(300, 200);
    trigger(v, QStringLiteral("Capture View"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Copy CN0 image to clipboard"));
    QCOMPARE(spy.at(0).at(1).toInt(), 3000);
    QCOMPARE(QApplication::clipboard()->pixmap().size(), QSize(300, 200));

    // The half-second timer names the wrap count and disables it in split mode.
    QTRY_VERIFY_WITH_TIMEOUT(view_test_action(v.contextMenu(), "Wrap Count (80)"),
                             time_limit(5000));
    QVERIFY(view_test_action(v.contextMenu(), "Wrap Count (80)")->isEnabled());
    trigger(v, QStringLiteral("Split"));
    QTRY_VERIFY_WITH_TIMEOUT(!view_test_action(v.contextMenu(), "Wrap Count (80)")->isEnabled(),
                             time_limit(5000));
}

void TestCN0View::wrapCountAndSignalTableDialogs()
{
    CN0View v;
    QList<int> presets;
    int answer = QDialog::Accepted;
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        auto *spin = dlg->findChild<QSpinBox *>(QStringLiteral("spinBoxWrapCount"));
        if (!spin)
            return int(QDialog::Rejected);
        presets << spin->value();
        spin->setValue(presets.size() == 1 ? 120 : 300);
        return answer;
    });
    trigger(v, QStringLiteral("Wrap Count"));
    QCOMPARE(v.wrapCount(), 120);
    answer = QDialog::Rejected;
    v.onEditWrapCount();
    QCOMPARE(v.wrapCount(), 120);
    QCOMPARE(presets, QList<int>({80, 120}));

    QString title;
    QString text;
    QSize minimum;
    bool readOnly = false;
    dialog_hooks::setExecDialogHook([&](QDialog *dlg) {
        title = dlg->windowTitle();
        minimum = dlg->minimumSize();
        auto *edit = dlg->findChild<QPlainTextEdit *>();
        text = edit ? edit->toPlainText() : QString();
        readOnly = edit && edit->isReadOnly();
        return int(QDialog::Accepted);
    });
    trigger(v, QStringLiteral("Signal ID Mapping"));
    dialog_hooks::setExecDialogHook(nullptr);
    QCOMPARE(title, QStringLiteral("NMEA Signal ID/Channel Table"));
    QCOMPARE(minimum, QSize(700, 400));
    QVERIFY(readOnly);
    char expected[4096];
    expected[0] = '\0';
    gnss_signal_id_table_text(expected, sizeof expected);
    QCOMPARE(text, QString::fromLatin1(expected));
    QCOMPARE(text.count(QLatin1Char('\n')), 17);
}

void TestCN0View::contextMenuOnRightRelease()
{
    CN0View v;
    v.resize(300, 200);
    QVERIFY(view_test_menu_on_right_release(&v, v.contextMenu()));
}

QTEST_MAIN(TestCN0View)
#include "tst_cn0view.moc"

/*
 * Feeds a BasicView values through its slots and synthetic mouse releases, then checks the text,
 * the format index and the font of its labels, which are looked up by object name. The settings
 * store is shared state: it is emptied before each test, and a test that wants a stored format
 * writes it before building the view. The font tests depend on real geometry, so they show the
 * view and wait until it is exposed. To learn which font cut was really used, text drawn with a
 * widget's font is weighed in ink against the same text drawn straight from the font files.
 */
#include "BasicView.h"
#include "appearance.h"
#include "time_limits.h"

#include <QApplication>
#include <QFile>
#include <QGlyphRun>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QSettings>
#include <QTest>

namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Sends just the release, with no press before it. sendEvent() delivers it synchronously, so the
// widget's handler has finished when this returns and the caller can check the outcome on its next
// line. The buttons argument is NoButton because a release event lists the buttons still held
// down.
void leftRelease(QWidget *w)
{
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Both ink measurements use this one string, since two sums can be compared only for the same
// characters at the same pixel size.
const QString kInkSample = QStringLiteral("Lat: 38 06 37.8036 N");

// The darkness of the sample drawn by draw, summed over its pixels: the bold
// cut lays down about half again as much ink as the regular one.
template <typename Draw> qint64 ink(Draw draw)
{
    QImage image(640, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::black);
    draw(p);
    p.end();
    qint64 sum = 0;
    // Each pixel adds its distance from white: paper counts 0, solid black 255 and a smoothed edge
    // something between. The sum does not depend on where the text stands, as long as it lies
    // inside the image.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += 255 - qGray(image.pixel(x, y));
    return sum;
}

// Takes the font by value, so forcing it to the 40 pixels that fileInk() uses leaves the caller's
// font alone.
qint64 fontInk(QFont font)
{
    font.setPixelSize(40);
    return ink([&](QPainter &p) {
        p.setFont(font);
        p.drawText(5, 60, kInkSample);
    });
}

// The sample drawn straight from a font file, whatever the database holds.
qint64 fileInk(const char *file)
{
    // A file that cannot be opened gives -1, which no real sum can be, so the caller's test for a
    // positive amount catches it.
    QFile f(QString::fromLatin1(file));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QRawFont raw(f.readAll(), 40);
    const QList<quint32> glyphs = raw.glyphIndexesForString(kInkSample);
    // A raw font offers glyphs and advances but no layout, so the pen is moved by hand: each glyph
    // starts where the advances before it end, from the same baseline point as in fontInk().
    QList<QPointF> positions;
    QPointF at(5, 60);
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    for (const QPointF &advance : advances) {
        positions << at;
        at += advance;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return ink([&](QPainter &p) { p.drawGlyphRun(QPointF(), run); });
}

} // namespace

class TestBasicView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a format stored by one
    // cannot reach the next.
    void init() { QSettings().clear(); }

    void readouts_data();
    void readouts();
    void clicksCycleTheFormat();
    void invalidValuesEmptyTheirLabel();
    void fontFollowsTheView();
    void regularAndBoldCutsStayApart();
};

// One point in three notations: 0.5 degrees is 30 minutes and 0.25 degrees is 15. The latitude
// lies within one degree of the equator, so its whole degrees are 0 and the S has to come from the
// full value. Degrees are padded with blanks to three places.
void TestBasicView::readouts_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("lat");
    QTest::addColumn<QString>("lon");
    QTest::newRow("degrees") << 0 << utf8("  0.50000000°S") << utf8("121.25000000°E");
    QTest::newRow("degrees minutes") << 1 << utf8("  0°30.000000'S") << utf8("121°15.000000'E");
    QTest::newRow("degrees minutes seconds")
        << 2 << utf8("  0°30'00.0000\"S") << utf8("121°15'00.0000\"E");
}

void TestBasicView::readouts()
{
    QFETCH(int, format);
    QFETCH(QString, lat);
    QFETCH(QString, lon);
    // Has to come before the view is built, because the test tells the view its format in no other
    // way.
    QSettings().setValue("BasicView/LatLongFormat", format);
    BasicView view;
    // The last member of each braced value is its validity, where 0 empties the label. The date
    // passes 2 and has to show just as it does with 1.
    view.onGnssLatlong({-0.5, 121.25, 1});
    view.onAltitude({48.31, 1});
    view.onGnssTime({23, 59, 58, 900, 1});
    view.onGnssDate({2026, 12, 1, 2});
    QCOMPARE(view.findChild<QLabel *>("labelLat")->text(), lat);
    QCOMPARE(view.findChild<QLabel *>("labelLon")->text(), lon);
    QCOMPARE(view.findChild<QLabel *>("labelAlt")->text(), "48.3m");
    QCOMPARE(view.findChild<QLabel *>("labelTime")->text(), "23:59:58.900");
    QCOMPARE(view.findChild<QLabel *>("labelDate")->text(), "2026-12-01");
    QCOMPARE(view.windowTitle(), "Basic View");
    QCOMPARE(view.findChild<QLabel *>("labelAlt")->statusTip(), "Altitude in meter");
}

void TestBasicView::clicksCycleTheFormat()
{
    {
        BasicView view;
        auto *lat = view.findChild<QLabel *>("labelLat");
        auto *lon = view.findChild<QLabel *>("labelLon");
        leftRelease(lat); // no position yet: the format moves, the labels stay empty
        // With an empty store the first click lands on 0, so the starting state is not the same as
        // a stored 0, from which two clicks lead to 2 in fontFollowsTheView().
        QCOMPARE(view.latlongFormat(), 0);
        QVERIFY(lat->text().isEmpty());
        view.onGnssLatlong({10, -20, 1});
        leftRelease(lon);
        QCOMPARE(view.latlongFormat(), 1);
        QCOMPARE(lat->text(), utf8(" 10°00.000000'N"));
        QCOMPARE(lon->text(), utf8(" 20°00.000000'W"));
        leftRelease(lat);
        QCOMPARE(view.latlongFormat(), 2);
        // Clicks change the view alone; the store must not have gained the key by now.
        QVERIFY(!QSettings().contains("BasicView/LatLongFormat"));
        leftRelease(lat);
        view.close();
    }
    QCOMPARE(QSettings().value("BasicView/LatLongFormat").toInt(), 0);
}

void TestBasicView::invalidValuesEmptyTheirLabel()
{
    BasicView view;
    view.onGnssTime({1, 2, 3, 4, 1});
    view.onGnssDate({2026, 1, 2, 1});
    // Only the time turns invalid here, so the date set above has to stay.
    view.onGnssTime({1, 2, 3, 4, 0});
    QVERIFY(view.findChild<QLabel *>("labelTime")->text().isEmpty());
    QCOMPARE(view.findChild<QLabel *>("labelDate")->text(), "2026-01-02");
    view.onAltitude({1, 0});
    view.onGnssLatlong({1, 1, 0});
    QVERIFY(view.findChild<QLabel *>("labelAlt")->text().isEmpty());
    QVERIFY(view.findChild<QLabel *>("labelLat")->text().isEmpty());
    QVERIFY(view.findChild<QLabel *>("labelLon")->text().isEmpty());
}

void TestBasicView::fontFollowsTheView()
{
    BasicView view;
    view.resize(700, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int large = view.fittedPointSize();
    QVERIFY(large > 2);
    // Every label, captions included, carries the fitted size, and the
    // sample of the longest coordinate fits the longitude's box.
    const auto labels = view.findChildren<QLabel *>();
    // Guards the loop below, which would also pass if the search found fewer labels.
    QCOMPARE(labels.size(), 10);
    for (QLabel *l : labels)
        QCOMPARE(l->font().pointSize(), large);
    auto *lon = view.findChild<QLabel *>("labelLon");
    QFont f = lon->font();
    const QRect sample = QFontMetrics(f).boundingRect("NE000D00000000DMM");
    QVERIFY(sample.width() <= lon->contentsRect().width());
    // One point more has to overflow the box in width or height, or the fitting stopped too early.
    // A size of 120 is accepted even if there is room left.
    f.setPointSize(large + 1);
    const QRect bigger = QFontMetrics(f).boundingRect("NE000D00000000DMM");
    QVERIFY(bigger.width() > lon->contentsRect().width() ||
            bigger.height() > lon->contentsRect().height() || large == 120);

    view.resize(350, 148);
    QTRY_VERIFY_WITH_TIMEOUT(view.fittedPointSize() < large, time_limit(5000));

    // A click to a longer format fits the font to it at once.
    QSettings().setValue("BasicView/LatLongFormat", 0);
    BasicView shortFormat;
    shortFormat.resize(300, 500); // the width limits the size
    shortFormat.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shortFormat));
    const int forDegrees = shortFormat.fittedPointSize();
    // No position was sent to this view, so its labels are empty and the new size has to follow
    // from the format, not from the text on show.
    leftRelease(shortFormat.findChild<QLabel *>("labelLat"));
    leftRelease(shortFormat.findChild<QLabel *>("labelLat"));
    QCOMPARE(shortFormat.latlongFormat(), 2);
    QVERIFY(shortFormat.fittedPointSize() < forDegrees);

    // A view smaller than its labels need at the least legible size keeps
    // that size and scrolls.
    for (const QSize tiny : {QSize(200, 60), QSize(12, 12)}) {
        view.resize(tiny);
        const QWidget *content = lon->parentWidget();
        QTRY_VERIFY2_WITH_TIMEOUT(content->height() > view.height() || content->width() > view.width(),
                     qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                    .arg(content->width())
                                    .arg(content->height())
                                    .arg(view.width())
                                    .arg(view.height())),
                     time_limit(5000));
        QCOMPARE(view.fittedPointSize(), BasicView::LeastPointSize);
        // Keeping the font size is not enough: the labels must not be squeezed below their minimum
        // either.
        for (QLabel *l : labels)
            QVERIFY2(l->width() >= l->minimumWidth() && l->height() >= l->minimumHeight(),
                     qPrintable(l->objectName()));
    }
}

void TestBasicView::regularAndBoldCutsStayApart()
{
    // The application runs with the same family; the view registers both
    // cuts once more. Normal text must keep the regular cut, here and in the
    // rest of the interface, and bold text must get the bold one.
    QApplication::setFont(registerAppFont(0));
    BasicView view;
    view.resize(500, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const qint64 regular = fileInk(":/gfx/fonts/CourierPrime-Regular.ttf");
    const qint64 bold = fileInk(":/gfx/fonts/CourierPrime-Bold.ttf");
    // The references have to lie more than a quarter apart, or nearer() could not tell the cuts
    // from each other.
    QVERIFY(regular > 0 && bold > regular * 5 / 4);
    // The two ways of drawing need not give equal sums, so the closer reference decides: between
    // 100 and 150, a sum of 120 counts as the first and 130 as the second.
    auto nearer = [&](qint64 shown, qint64 wanted, qint64 other) {
        return std::abs(shown - wanted) < std::abs(shown - other);
    };
    QFont digits = view.findChild<QLabel *>("labelLon")->font();
    // Checked before the ink, since a substituted family would make the comparison meaningless.
    QCOMPARE(digits.family(), QStringLiteral("Courier Prime"));
    QVERIFY2(nearer(fontInk(digits), regular, bold), "the digits are drawn bold");
    QVERIFY2(nearer(fontInk(QApplication::font()), regular, bold), "the interface turned bold");
    digits.setBold(true);
    QVERIFY(nearer(fontInk(digits), bold, regular));
}

QTEST_MAIN(TestBasicView)
#include "tst_basicview.moc"

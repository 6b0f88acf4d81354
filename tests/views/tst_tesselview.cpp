#include "PaintCounter.h"
#include "TesselView.h"
#include "time_limits.h"
#include "view_test_support.h"

#include <QImage>
#include <QTest>
#include <QWheelEvent>
#include <cmath>

class TestTesselView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaults();
    void badge_data();
    void badge();
    void needleTurnsWithTheCard();
    void smallViewStillDraws();
    void dialFitsTheView_data();
    void dialFitsTheView();
    void numbersKeepOffTheTexts_data();
    void numbersKeepOffTheTexts();
    void repaintsOnlyOnChange();
};

static QImage grabAt(TesselView &v, int w, int h)
{
    v.resize(w, h);
    return v.grab().toImage();
}

void TestTesselView::defaults()
{
    TesselView v;
    QCOMPARE(v.windowTitle(), QStringLiteral("Tessel View"));
    QCOMPARE(v.sizeHint(), QSize(200, 200));
    QCOMPARE(v.minimumSizeHint(), QSize(0, 0));
    QCOMPARE(v.yaw(), 0.0);
    QCOMPARE(v.fixMode(), tessel_fix_mode(0));
    QCOMPARE(view_test_methods(TesselView::staticMetaObject),
             QStringList({"onGnssYaw(double)", "onTesselFixMode(tessel_fix_mode)"}));
    // The view keeps wheel events, so the MDI area behind it never scrolls.
    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    wheel.setAccepted(true);
    QCoreApplication::sendEvent(&v, &wheel);
    QVERIFY(wheel.isAccepted());
}

void TestTesselView::badge_data()
{
    QTest::addColumn<char>("mode");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("fix") << 'A' << QColor(0x2E, 0xCC, 0x71);
    QTest::newRow("float") << 'E' << QColor(0xF1, 0xC4, 0x0F);
    QTest::newRow("empty field") << char(0) << QColor(0x95, 0xA5, 0xA6);
    QTest::newRow("other letter") << 'N' << QColor(0x95, 0xA5, 0xA6);
}

void TestTesselView::badge()
{
    QFETCH(char, mode);
    QFETCH(QColor, fill);
    TesselView v;
    v.onTesselFixMode('E');
    v.onTesselFixMode(mode);
    QCOMPARE(v.fixMode(), mode);
    const QImage img = grabAt(v, 200, 200);
    // Inside the rounded badge, clear of its heading text.
    QCOMPARE(img.pixelColor(100 + 30, 100 - 10), fill);
    QCOMPARE(img.pixelColor(100 - 30, 100 + 10), fill);
}

void TestTesselView::needleTurnsWithTheCard()
{
    TesselView v;
    const QColor red = QColor(QColor(0xC0, 0x39, 0x2B).lighter(150).rgb());
    const QColor mark(0xE7, 0x4C, 0x3C);
    QImage img = grabAt(v, 200, 200);
    // Heading 0: the red half of the needle points up at the index mark
    // (probes lie clear of the badge and the card numbers).
    QCOMPARE(img.pixelColor(100, 15), mark);
    QCOMPARE(img.pixelColor(100, 70), red);
    QCOMPARE(img.pixelColor(100, 130), QColor(Qt::white));

    // Heading 90: the card and its needle turn left; the mark stays.
    v.onGnssYaw(90);
    img = grabAt(v, 200, 200);
    QCOMPARE(img.pixelColor(100, 15), mark);
    // (the badge covers the needle's inner part across the centre)
    QCOMPARE(img.pixelColor(32, 100), red);
    QCOMPARE(img.pixelColor(168, 100), QColor(Qt::white));
    QVERIFY(img.pixelColor(100, 70) != red);

    // Headings are used as given, not normalised.
    v.onGnssYaw(-90);
    QCOMPARE(v.yaw(), -90.0);
    img = grabAt(v, 200, 200);
    QCOMPARE(img.pixelColor(168, 100), red);
    v.onGnssYaw(450);
    img = grabAt(v, 200, 200);
    QCOMPARE(img.pixelColor(32, 100), red);
}

void TestTesselView::smallViewStillDraws()
{
    TesselView v;
    v.onTesselFixMode('A');
    const QImage img = grabAt(v, 150, 150);
    // The card of g = 100 is drawn whole at three quarters: its outer ring
    // reaches the view's edges, the badge sits centred.
    QCOMPARE(img.pixelColor(8, 75), QColor(0xBD, 0xC3, 0xC7));
    QCOMPARE(img.pixelColor(1, 75), img.pixelColor(0, 0));
    QCOMPARE(img.pixelColor(75 + 20, 75 - 7), QColor(0x2E, 0xCC, 0x71));
    QCOMPARE(img.pixelColor(75, 75 - 28).rgb(), QColor(0xC0, 0x39, 0x2B).lighter(150).rgb());
    const QImage tiny = grabAt(v, 1, 1);
    QCOMPARE(tiny.size(), QSize(1, 1));

    // The badge stays clear of the 90 and 270 beside it, whose boxes lie
    // g - 61 to g - 37 pixels either side of the centre, on a card of any
    // size.
    for (int side : {150, 200, 226, 300}) {
        const QImage card = grabAt(v, side, side);
        const int c = side / 2, g = qMax(c, 100);
        for (int y = c - 10; y < c + 10; ++y)
            for (int dx = g - 61; dx < g - 37; ++dx)
                for (int x : {c + dx, c - dx})
                    if (x >= 0 && x < side)
                        QVERIFY2(
                            card.pixelColor(x, y) != QColor(0x2E, 0xCC, 0x71),
                            qPrintable(
                                QStringLiteral("%1 px: badge at %2,%3").arg(side).arg(x).arg(y)));
    }
}

void TestTesselView::dialFitsTheView_data()
{
    QTest::addColumn<QSize>("size");
    // Tiled views lower or narrower than a card of g = 100.
    QTest::newRow("wide and low") << QSize(300, 180);
    QTest::newRow("narrow and tall") << QSize(180, 300);
    QTest::newRow("small tile") << QSize(230, 150);
    QTest::newRow("tiny tile") << QSize(120, 90);
}

void TestTesselView::dialFitsTheView()
{
    QFETCH(QSize, size);
    TesselView v;
    v.onTesselFixMode('A');
    const QImage img = grabAt(v, size.width(), size.height());
    const QColor background = img.pixelColor(0, 0);
    // Nothing of the dial touches the view's edges: it is not cut.
    for (int x = 0; x < img.width(); ++x)
        for (int y : {0, img.height() - 1})
            QVERIFY2(img.pixelColor(x, y) == background,
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
    for (int y = 0; y < img.height(); ++y)
        for (int x : {0, img.width() - 1})
            QVERIFY2(img.pixelColor(x, y) == background,
                     qPrintable(QStringLiteral("at %1,%2").arg(x).arg(y)));
    // And it is drawn whole, filling the room it has along its shorter side.
    const int cx = size.width() / 2, cy = size.height() / 2, fit = qMin(cx, cy);
    int top = 0, left = 0;
    while (top < cy && img.pixelColor(cx, top) == background)
        ++top;
    while (left < cx && img.pixelColor(left, cy) == background)
        ++left;
    QVERIFY2(qMin(cy - top, cx - left) >= fit * 9 / 10,
             qPrintable(QStringLiteral("%1 %2").arg(top).arg(left)));
    QCOMPARE(img.pixelColor(cx, cy - 3 * fit / 10).rgb(),
             QColor(0xC0, 0x39, 0x2B).lighter(150).rgb());
}

void TestTesselView::numbersKeepOffTheTexts_data()
{
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<char>("mode");
    QTest::addColumn<QSize>("size");
    for (bool zh : {false, true}) {
        const char *lang = zh ? "zh" : "en";
        QTest::addRow("%s, invalid, full card", lang) << zh << char(0) << QSize(200, 200);
        QTest::addRow("%s, invalid, tiled", lang) << zh << char(0) << QSize(230, 150);
        QTest::addRow("%s, invalid, large", lang) << zh << char(0) << QSize(400, 300);
        QTest::addRow("%s, float, full card", lang) << zh << 'E' << QSize(200, 200);
    }
}

void TestTesselView::numbersKeepOffTheTexts()
{
    // Turning the card all the way round, no card number the view draws
    // lies over the heading's badge or the mode's label, in the
    // application's own font.
    QFETCH(bool, chinese);
    QFETCH(char, mode);
    QFETCH(QSize, size);
    const ViewTestLook look(chinese);
    QVERIFY(look.ready());
    TesselView v;
    v.onTesselFixMode(mode);
    for (int yaw = 0; yaw < 360; yaw += 3) {
        v.onGnssYaw(yaw);
        const TesselView::face f = v.layOut(size.width(), size.height());
        QCOMPARE(f.label.isEmpty(), false);
        QVERIFY(chinese == (f.label.at(0).unicode() > 0x2000));
        // Only the numbers passing the middle go; the upper card keeps its.
        QVERIFY2(f.numbers.size() >= 4, qPrintable(QString::number(yaw)));
        for (const TesselView::face::number &n : f.numbers) {
            const QString at = QStringLiteral("%1 at %2").arg(n.degrees).arg(yaw);
            QVERIFY2(!n.ink.intersects(f.labelInk), qPrintable(at));
            QVERIFY2(!n.ink.intersects(f.badge), qPrintable(at));
        }
    }
}

void TestTesselView::repaintsOnlyOnChange()
{
    TesselView v;
    v.resize(200, 200);
    v.show();
    QVERIFY(QTest::qWaitForWindowExposed(&v));
    PaintCounter counter;
    v.installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.count = 0;

    v.onGnssYaw(0);
    v.onTesselFixMode(0);
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 0);

    v.onGnssYaw(12.5);
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 1, time_limit(5000));
    v.onGnssYaw(12.5);
    v.onTesselFixMode('A');
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 2, time_limit(5000));
    v.onTesselFixMode('A');
    QCoreApplication::processEvents();
    QCOMPARE(counter.count, 2);

    // NaN never equals the stored heading: each one is a change.
    v.onGnssYaw(std::nan(""));
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 3, time_limit(5000));
    v.onGnssYaw(std::nan(""));
    QTRY_COMPARE_WITH_TIMEOUT(counter.count, 4, time_limit(5000));
}

QTEST_MAIN(TestTesselView)
#include "tst_tesselview.moc"

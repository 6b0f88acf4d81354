// The application style: menu items and MDI title bars drawn by it, every
// other control left to Fusion. Probed on a few pixels of small images.
#include "MdiWndStyle.h"
#include "appearance.h"
#include "time_limits.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fill matters because a new QImage starts with undefined contents. Once cleared, a pixel
// nobody painted reads as alpha 0, and the corner, unchecked-dot and separator checks rely on
// that.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Describes a title bar without any widget, so the style must draw from the option alone. The
// active flag goes into both state and titleBarState, and an inactive bar has 0 in the latter.
// Tests then OR window state bits into titleBarState for maximised or minimised bars.
QStyleOptionTitleBar titleBarOption(bool active, const QPalette &palette)
{
    QStyleOptionTitleBar option;
    option.rect = QRect(0, 0, 240, 24);
    option.palette = palette;
    option.state = QStyle::State_Enabled | (active ? QStyle::State_Active : QStyle::State_None);
    option.titleBarState = active ? int(QStyle::State_Active) : 0;
    option.titleBarFlags = Qt::SubWindow | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowMaximizeButtonHint;
    option.subControls = QStyle::SC_All;
    option.text = QStringLiteral("Fix View");
    option.fontMetrics = QFontMetrics(QApplication::font());
    return option;
}

// A plain, enabled, non-checkable entry of 200 by 30. Callers set the text and override the state,
// check type, rectangle or item type they are about.
QStyleOptionMenuItem menuItemOption(const QPalette &palette)
{
    QStyleOptionMenuItem option;
    option.rect = QRect(0, 0, 200, 30);
    option.palette = palette;
    option.state = QStyle::State_Enabled;
    option.menuItemType = QStyleOptionMenuItem::Normal;
    option.checkType = QStyleOptionMenuItem::NotCheckable;
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.maxIconWidth = 16;
    return option;
}

// Opaque colour of a pixel, without the HSV/RGB form a QColor remembers.
QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(x, y);
}

// Compares exactly, alpha included, so a half-blended edge pixel of a glyph does not count as its
// colour. QRect's bottom() and right() are the last pixels inside, hence the <=. An invalid
// rectangle has nothing to loop over and gives false; the area must otherwise lie within the
// image.
bool hasColor(const QImage &image, const QRect &area, QRgb color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color)
                return true;
    return false;
}

} // namespace

// Qt Test runs the slots in the order declared, with initTestCase() first and each _data() slot
// feeding rows to its namesake. The style and both palettes are set up once and shared, so a test
// that needs other colours changes a copy.
class TestMdiWndStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void titleBar_data();
    void titleBar();
    void restoreGlyphWhenMaximised();
    void shadeButtons_data();
    void shadeButtons();
    void subWindowsOnScreen();
    void menuItems();
    void separators();
    void otherControlsAsFusion();
    void tintedPixmap();

private:
    // Owned by the application from setStyle() on, so no test deletes it.
    MdiWndStyle *style = nullptr;
    QPalette light;
    QPalette dark;
};

void TestMdiWndStyle::initTestCase()
{
    style = new MdiWndStyle;
    // Installed application-wide as well as called directly, because the sub-windows in
    // subWindowsOnScreen() pick it up from there. The light palette is then built from the
    // application palette as it stands with this style in place.
    QApplication::setStyle(style);
    light = lightPalette(QApplication::palette());
    dark = darkPalette();
}

void TestMdiWndStyle::titleBar_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("darkTheme");
    QTest::newRow("active light") << true << false;
    QTest::newRow("inactive light") << false << false;
    QTest::newRow("active dark") << true << true;
    QTest::newRow("inactive dark") << false << true;
}

// Draws one bar per row of the table and reads single pixels: the fill, the frame, the light line
// under the frame, then the close glyph and the title text.
void TestMdiWndStyle::titleBar()
{
    QFETCH(bool, active);
    QFETCH(bool, darkTheme);
    const QPalette palette = darkTheme ? dark : light;
    const QStyleOptionTitleBar option = titleBarOption(active, palette);
    QImage image = blank(240, 24);
    {
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter);
    }
    const QColor accent(0, 149, 233);
    const QColor title = active ? accent : palette.window().color();
    // The bottom row of the fill is the title colour itself.
    QCOMPARE(at(image, 60, 22), title.rgb());
    // Frame with cut corners: the corner pixel stays empty.
    const QColor border =
        active ? accent.darker(180) : palette.base().color().darker(140).darker(110);
    // Left edge at half height, away from the cut corners. The inactive frame is darkened in two
    // steps, dividing the value by 1.4 and then by 1.1: a base of 255 would go to about 182 and
    // then about 166.
    QCOMPARE(at(image, 0, 12), border.rgb());
    QCOMPARE(at(image, 120, 0), border.rgb());
    QCOMPARE(image.pixel(0, 0), qRgba(0, 0, 0, 0));
    // Row 1 is the first row under the frame. For the accent, the value 233 times 1.2 is about
    // 280, past the limit of 255, so Qt caps it and takes the excess off the saturation. Computing
    // the expected colour with lighter() keeps that effect in the comparison.
    const QColor topLight = active ? accent.lighter(120) : palette.window().color().lighter(120);
    QCOMPARE(at(image, 120, 1), topLight.rgb());

    // Close button glyph: white on the active window, black on others.
    const QRect close = style->subControlRect(QStyle::CC_TitleBar, &option,
                                              QStyle::SC_TitleBarCloseButton, nullptr);
    QVERIFY(close.isValid());
    const QRgb glyph = active ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    // Trimming five pixels from each side keeps the button's own edge from being taken for the
    // glyph.
    QVERIFY(hasColor(image, close.adjusted(5, 5, -5, -5), glyph));
    // The title: white with a black shadow when active, Text colour otherwise.
    const QRect label =
        style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, nullptr);
    if (active) {
        QVERIFY(hasColor(image, label, qRgb(255, 255, 255)));
        QVERIFY(hasColor(image, label, qRgb(0, 0, 0)));
    } else {
        QVERIFY(hasColor(image, label, palette.text().color().rgb()));
    }
}

void TestMdiWndStyle::restoreGlyphWhenMaximised()
{
    QStyleOptionTitleBar option = titleBarOption(true, light);
    // The window state bit shares the integer with State_Active without overlapping it, so the bar
    // is active and maximised at once.
    option.titleBarState |= Qt::WindowMaximized;
    QImage maximised = blank(240, 24);
    {
        QPainter painter(&maximised);
        style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter);
    }
    const QRect restore = style->subControlRect(QStyle::CC_TitleBar, &option,
                                                QStyle::SC_TitleBarNormalButton, nullptr);
    QVERIFY(restore.isValid());
    const QRect icon = restore.adjusted(5, 5, -5, -5);
    // Front window top-left corner, three pixels down; back window top edge.
    QCOMPARE(maximised.pixel(icon.left(), icon.top() + 3), qRgb(255, 255, 255));
    QCOMPARE(maximised.pixel(icon.right() - 1, icon.top()), qRgb(255, 255, 255));
    // The corner lies left of the back window and above the front one. A single frame filling the
    // whole icon would paint it, so this tells the restore glyph from such a frame.
    QVERIFY(maximised.pixel(icon.left(), icon.top()) != qRgb(255, 255, 255));
}

void TestMdiWndStyle::shadeButtons_data()
{
    // The sub-control travels as a plain int, which QFETCH can handle without registering a type,
    // and is cast back where it is used.
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("control");
    QTest::newRow("shade, active") << true << int(QStyle::SC_TitleBarShadeButton);
    QTest::newRow("shade, inactive") << false << int(QStyle::SC_TitleBarShadeButton);
    QTest::newRow("unshade, active") << true << int(QStyle::SC_TitleBarUnshadeButton);
}

// Draws the same bar with and without the button and compares the two pixel by pixel, so the
// gradient behind the arrow need not be known.
void TestMdiWndStyle::shadeButtons()
{
    QFETCH(bool, active);
    QFETCH(int, control);
    QStyleOptionTitleBar option = titleBarOption(active, light);
    option.rect = QRect(0, 0, 240, 30);
    option.titleBarFlags |= Qt::WindowShadeButtonHint;
    // Unshade belongs to a minimised window, so only that row sets the bit.
    if (control == QStyle::SC_TitleBarUnshadeButton)
        option.titleBarState |= Qt::WindowMinimized;
    // The same title bar with the button left out, for what lies under it.
    QImage background = blank(240, 30);
    {
        QStyleOptionTitleBar without = option;
        // Only the copy loses the button; the original option still asks for all sub-controls in
        // the second drawing.
        without.subControls &= ~QStyle::SubControls(control);
        QPainter painter(&background);
        style->drawComplexControl(QStyle::CC_TitleBar, &without, &painter);
    }
    const QRect button =
        style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SubControl(control), nullptr);
    QVERIFY(button.isValid());
    QImage image = blank(240, 30);
    {
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter);
    }
    // Inside the arrow's rectangle every pixel is the title bar, the glyph
    // colour or a blend of the two: the arrow alone is drawn, in that colour.
    const QRect arrow = button.adjusted(5, 7, -5, -7);
    const QColor glyph = active ? QColor(Qt::white) : QColor(Qt::black);
    int glyphPixels = 0;
    // Takes the ends in either order, since the glyph may be lighter or darker than the bar, and
    // allows 3 for rounding in the blend. With a background blue of 233 under a white glyph, 230
    // to 258 pass.
    const auto between = [](int v, int a, int b) {
        return v >= qMin(a, b) - 3 && v <= qMax(a, b) + 3;
    };
    for (int y = arrow.top(); y <= arrow.bottom(); ++y)
        for (int x = arrow.left(); x <= arrow.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor bg = background.pixelColor(x, y);
            // rgb() ignores alpha, so this counts pixels fully in the glyph colour and leaves out
            // blended edges.
            if (c.rgb() == glyph.rgb())
                ++glyphPixels;
            QVERIFY2(
                between(c.red(), bg.red(), glyph.red()) &&
                    between(c.green(), bg.green(), glyph.green()) &&
                    between(c.blue(), bg.blue(), glyph.blue()),
                qPrintable(
                    QStringLiteral("%1,%2 %3 over %4").arg(x).arg(y).arg(c.name(), bg.name())));
        }
    // Needed because bare background also passes the range check: a button that drew nothing would
    // otherwise succeed.
    QVERIFY(glyphPixels > 0);
}

// The same title bars as drawn by real QMdiSubWindows, which fill in the style option themselves.
void TestMdiWndStyle::subWindowsOnScreen()
{
    QApplication::setPalette(light);
    QMdiArea area;
    area.resize(500, 300);
    QMdiSubWindow *first = area.addSubWindow(new QWidget);
    first->setWindowTitle(QStringLiteral("First"));
    QMdiSubWindow *second = area.addSubWindow(new QWidget);
    second->setWindowTitle(QStringLiteral("Second"));
    area.show();
    area.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&area));
    // Side by side with a gap, x 0 to 199 and 250 to 449, so neither title bar covers the other
    // and the sample points below are known.
    first->setGeometry(0, 0, 200, 150);
    second->setGeometry(250, 0, 200, 150);
    area.setActiveSubWindow(second);
    // Activation has to have taken effect before the grab, or the wrong bar could be sampled as
    // the active one.
    QTRY_COMPARE_WITH_TIMEOUT(area.activeSubWindow(), second, time_limit(5000));

    const QImage image = area.grab().toImage();
    const int mid = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, first) / 2;
    // Between icon and title: the active title bar is the blue accent, the
    // inactive one the window colour.
    const QColor active = image.pixelColor(250 + 40, mid);
    // Limits instead of equality, because the fill runs from a lighter tone at the top to the
    // accent (0, 149, 233) at the bottom. Even the top tone has a red of only about 25.
    QVERIFY2(active.blue() > 200 && active.red() < 40, qPrintable(active.name()));
    const QColor inactive = image.pixelColor(40, mid);
    const QColor window = light.window().color();
    QVERIFY2(qAbs(inactive.red() - window.red()) < 20 && qAbs(inactive.blue() - window.blue()) < 20,
             qPrintable(inactive.name()));
}

void TestMdiWndStyle::menuItems()
{
    // A disabled entry is grey even where the palette's disabled text is not.
    QPalette palette = light;
    // Red is a marker: if the style took the palette's disabled text colour, red pixels would show
    // up.
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::red);
    QStyleOptionMenuItem option = menuItemOption(palette);
    option.text = QStringLiteral("Update GNSS code");
    option.state = QStyle::State_None;
    // Makes palette lookups without an explicit group resolve to the disabled one, as they would
    // for a disabled entry.
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    QImage disabled = blank(200, 30);
    {
        QPainter painter(&disabled);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    QVERIFY(hasColor(disabled, disabled.rect(), QColor(Qt::gray).rgb()));
    QVERIFY(!hasColor(disabled, disabled.rect(), qRgb(255, 0, 0)));

    // A selected entry is filled with the highlight inside an outline.
    option = menuItemOption(light);
    option.text = QStringLiteral("Tile views");
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    QImage selected = blank(200, 30);
    {
        QPainter painter(&selected);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    QCOMPARE(at(selected, 100, 2), light.highlight().color().rgb());
    QColor outline = light.highlight().color().darker(125);
    // Caps a bright outline. A highlight value of 250 darkens to 200 and is rewritten, while 190
    // darkens to 152 and stays. value() and saturation() are the HSV ones although setHsl() takes
    // HSL, and the expected colour must be computed with this same mix to match exactly.
    if (outline.value() > 160)
        outline.setHsl(outline.hue(), outline.saturation(), 160);
    QCOMPARE(at(selected, 100, 0), outline.rgb());
    QVERIFY(hasColor(selected, selected.rect(), light.highlightedText().color().rgb()));

    // A checked radio entry gets a filled dot in the check column.
    option = menuItemOption(light);
    option.text = QStringLiteral("Dark");
    option.checkType = QStyleOptionMenuItem::Exclusive;
    option.checked = true;
    QImage radio = blank(200, 30);
    {
        QPainter painter(&radio);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    QCOMPARE(at(radio, 14, 15), light.buttonText().color().rgb());
    option.checked = false;
    // The image is reused, so the dot from the first drawing must be wiped or it would still be
    // there for the check below.
    radio.fill(Qt::transparent);
    {
        QPainter painter(&radio);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    QCOMPARE(radio.pixel(14, 15), qRgba(0, 0, 0, 0));
}

// Reads alpha alone: the line is drawn translucently on an empty image, so 60 means line and 0
// means nothing drawn.
void TestMdiWndStyle::separators()
{
    QStyleOptionMenuItem option = menuItemOption(light);
    option.menuItemType = QStyleOptionMenuItem::Separator;
    option.rect = QRect(0, 0, 200, 10);
    QImage plain = blank(200, 10);
    {
        QPainter painter(&plain);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    // For a height of 10 this is row 4, as the centre of rows 0 to 9 rounds down. The line covers
    // x 5 to 194, leaving five empty pixels at each end of the 200.
    const int cy = option.rect.center().y();
    QCOMPARE(qAlpha(plain.pixel(5, cy)), 60);
    QCOMPARE(qAlpha(plain.pixel(4, cy)), 0);
    QCOMPARE(qAlpha(plain.pixel(194, cy)), 60);
    QCOMPARE(qAlpha(plain.pixel(195, cy)), 0);

    // With text, right to left: the line stops before the text on the right.
    option.text = QStringLiteral("Group");
    // The direction is set on both the option and the painter, so layout and text drawing agree.
    option.direction = Qt::RightToLeft;
    QImage labelled = blank(200, 10);
    {
        QPainter painter(&labelled);
        painter.setLayoutDirection(Qt::RightToLeft);
        style->drawControl(QStyle::CE_MenuItem, &option, &painter);
    }
    // Takes the text width and a gap of 5 off the line's usual end at 194. A text 40 wide gives
    // 149: still line at 149, empty at 151, with one pixel of leeway between.
    const int end = 194 - (option.fontMetrics.horizontalAdvance(option.text) + 5);
    QCOMPARE(qAlpha(labelled.pixel(5, cy)), 60);
    QCOMPARE(qAlpha(labelled.pixel(end, cy)), 60);
    QCOMPARE(qAlpha(labelled.pixel(end + 2, cy)), 0);
}

// Gives one push button option to this style and to a separate Fusion instance; the images must
// match in every pixel.
void TestMdiWndStyle::otherControlsAsFusion()
{
    // create() hands over a new object that the caller owns, hence the delete at the end.
    QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    QStyleOptionButton button;
    button.rect = QRect(0, 0, 90, 28);
    button.palette = light;
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.text = QStringLiteral("Ok");
    button.fontMetrics = QFontMetrics(QApplication::font());
    QImage mine = blank(90, 28);
    QImage base = blank(90, 28);
    {
        QPainter painter(&mine);
        style->drawControl(QStyle::CE_PushButton, &button, &painter);
    }
    {
        QPainter painter(&base);
        fusion->drawControl(QStyle::CE_PushButton, &button, &painter);
    }
    QCOMPARE(mine, base);
    QCOMPARE(style->pixelMetric(QStyle::PM_ScrollBarExtent),
             fusion->pixelMetric(QStyle::PM_ScrollBarExtent));
    delete fusion;
}

void TestMdiWndStyle::tintedPixmap()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("arrow.png"));
    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 255, 255));     // carries the shape
    source.setPixel(1, 0, qRgba(255, 255, 255, 255)); // stays white
    QVERIFY(source.save(path));

    const QPixmap tinted = MdiWndStyle::tintedPixmap(path, QColor(200, 100, 50), 0);
    // Converted to a fixed, non-premultiplied format so the values compare exactly whatever format
    // the pixmap uses.
    const QImage result = tinted.toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(result.pixel(0, 0), qRgba(200, 100, 50, 255));
    QCOMPARE(result.pixel(1, 0), qRgba(255, 255, 255, 255));
    // Served from the cache the second time.
    QCOMPARE(MdiWndStyle::tintedPixmap(path, QColor(200, 100, 50), 0).cacheKey(),
             tinted.cacheKey());

    // A half-transparent colour: alpha halves and no channel exceeds it.
    const QImage translucent = MdiWndStyle::tintedPixmap(path, QColor(200, 100, 50, 128), 180)
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The last argument turns the picture by 180 degrees, which keeps the size at 2 by 1.
    QCOMPARE(translucent.size(), QSize(2, 1));
    const QRgb rotated = translucent.pixel(1, 0); // rotation swaps the two pixels
    QCOMPARE(qAlpha(rotated), 128);
    // In premultiplied form a channel cannot exceed its alpha. Red 200 at alpha 128 is stored as
    // about 100; a 200 left unscaled would fail here.
    QVERIFY(qRed(rotated) <= 128);
}

// Creates the QApplication that the style, fonts and widgets need before any slot runs.
QTEST_MAIN(TestMdiWndStyle)
#include "tst_mdiwndstyle.moc"

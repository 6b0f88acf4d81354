/*
 * Checks how BitmapFont cuts glyphs out of a sheet image, places them and reports their size.
 * Apart from the last test, which reads two digit sheets from the resources, the tests make a
 * sheet of coloured cells, load it with a glyph string and a grid size, draw on a white canvas and
 * probe single pixels. The colour found tells the cell, and the change to white tells where a
 * glyph ends. Each painter is ended before its image is read.
 */
#include "BitmapFont.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

// Sheets made here: every cell a solid colour of its own, so a probe tells
// exactly which cell was drawn where.
static QColor cellColor(int i)
{
    // Red grows by 9 per cell, so the 27 cells of the widest sheet run from 10 to 244: all
    // different, in range and never white. Cell 3, for example, is (37, 185, 111).
    return QColor(10 + i * 9, 200 - i * 5, (i * 37) % 256);
}

// Cells are numbered row by row, so in a sheet of 3 columns and 2 rows cell 4 is the second of the
// lower row. The suffix of the name picks the file format; PNG is lossless, which lets the probes
// compare colours exactly.
static QString makeSheet(const QTemporaryDir &dir, const QString &name, int cellW, int cellH,
                         int columns, int rows)
{
    QImage sheet(cellW * columns, cellH * rows, QImage::Format_RGB32);
    QPainter p(&sheet);
    for (int i = 0; i < columns * rows; ++i)
        p.fillRect((i % columns) * cellW, (i / columns) * cellH, cellW, cellH, cellColor(i));
    p.end();
    const QString path = dir.filePath(name);
    sheet.save(path);
    return path;
}

// Serves as the surface to draw on and also as the expected picture when nothing may be drawn.
static QImage canvas()
{
    QImage img(200, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

class TestBitmapFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void glyphCellsComeFromTheGrid();
    void missingCharactersSkipButStillCentre();
    void alignment_data();
    void alignment();
    void secondLoadReplacesTheSheet();
    void unloadableSheetDrawsNothing();
    void digitSheetsOfBothThemes();

private:
    QTemporaryDir m_dir;
};

void TestBitmapFont::glyphCellsComeFromTheGrid()
{
    BitmapFont font;
    font.load(makeSheet(m_dir, "row.png", 6, 12, 27, 1), "1234567890", 27, 1);
    QCOMPARE(font.glyphWidth(), 6);
    QCOMPARE(font.glyphHeight(), 12);

    // The fourth character comes from x 18 to 23 of the sheet.
    QImage img = canvas();
    QPainter p(&img);
    font.drawText(&p, 10, 20, "4");
    p.end();
    // The glyph's top left corner sits at the given point, so a 6 by 12 cell covers x 10 to 15 and
    // y 20 to 31. The probes take two opposite corners and the first pixel beyond.
    QCOMPARE(img.pixelColor(10, 20), cellColor(3));
    QCOMPARE(img.pixelColor(15, 31), cellColor(3));
    QCOMPARE(img.pixelColor(16, 20), QColor(Qt::white));

    // A 2-row grid is read row by row.
    BitmapFont grid;
    grid.load(makeSheet(m_dir, "grid.png", 5, 7, 3, 2), "abcdef", 3, 2);
    QImage img2 = canvas();
    QPainter p2(&img2);
    grid.drawText(&p2, 0, 0, "ea");
    p2.end();
    // The "e" is index 4, the second cell of the lower row. The "a" follows one glyph width later,
    // at x 5 to 9.
    QCOMPARE(img2.pixelColor(2, 3), cellColor(4));
    QCOMPARE(img2.pixelColor(7, 3), cellColor(0));
}

void TestBitmapFont::missingCharactersSkipButStillCentre()
{
    BitmapFont font;
    font.load(makeSheet(m_dir, "row.png", 6, 12, 27, 1), "1234567890", 27, 1);
    // "x" is not in the glyph string: it draws nothing and does not advance,
    // yet the centring counts it, so "1" lands half a glyph further right.
    QImage img = canvas();
    QPainter p(&img);
    font.drawTextAligned(&p, QRect(0, 0, 40, 20), "x1", Qt::AlignCenter);
    p.end();
    // width 12 -> x = (40 - 12) / 2 = 14; y = (20 - 12) / 2 = 4
    QCOMPARE(img.pixelColor(14, 4), cellColor(0));
    // Had the centring left out the missing character, "1" would start at (40 - 6) / 2 = 17 and
    // the probe at 14 would find white.
    QCOMPARE(img.pixelColor(13, 4), QColor(Qt::white));
    QCOMPARE(img.pixelColor(19, 15), cellColor(0));
    QCOMPARE(img.pixelColor(20, 4), QColor(Qt::white));

    QImage blank = canvas();
    QPainter p2(&blank);
    font.drawTextAligned(&p2, QRect(0, 0, 40, 20), "xyz", Qt::AlignCenter);
    p2.end();
    QCOMPARE(blank, canvas());
}

// The text is three glyphs, 18 by 12 pixels. In the first row x is -30 + (40 - 18) / 2 = -19, and
// adding 0.5 and truncating gives -18; y is -26 and becomes -25. Rounding down would give -19 and
// -26.
void TestBitmapFont::alignment_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QPoint>("origin");
    // Origins are rounded by adding 0.5 and truncating towards zero.
    QTest::newRow("centre, negative box")
        << QRect(-30, -30, 40, 20) << int(Qt::AlignCenter) << QPoint(-18, -25);
    QTest::newRow("top left") << QRect(-10, -8, 40, 20) << 0 << QPoint(-9, -7);
    // QRect::right() and bottom() name the last pixel inside, 39 and 19 here, so the origin is 39
    // - 18 = 21 and 19 - 12 = 7.
    QTest::newRow("right bottom") << QRect(0, 0, 40, 20) << int(Qt::AlignRight | Qt::AlignBottom)
                                  << QPoint(21, 7);
    // The box is narrower than the text: (16 - 18) / 2 = -1, and -0.5 truncates to 0.
    QTest::newRow("hcenter bottom")
        << QRect(0, 20, 16, 20) << int(Qt::AlignHCenter | Qt::AlignBottom) << QPoint(0, 27);
}

void TestBitmapFont::alignment()
{
    QFETCH(QRect, box);
    QFETCH(int, flags);
    QFETCH(QPoint, origin);
    BitmapFont font;
    font.load(makeSheet(m_dir, "row.png", 6, 12, 27, 1), "1234567890\u00b0", 27, 1);
    QImage img = canvas();
    QPainter p(&img);
    // Moves the origin into the canvas so that negative positions can be probed; the same offset
    // is added to the expected origin below.
    p.translate(100, 50);
    font.drawTextAligned(&p, box, "10\u00b0", Qt::Alignment(flags));
    p.end();
    const QPoint o = origin + QPoint(100, 50);
    // White to the left and above pins the corner exactly; the next probes find "0" and the degree
    // sign, cells 9 and 10, one and two glyph widths on.
    QCOMPARE(img.pixelColor(o), cellColor(0));
    QCOMPARE(img.pixelColor(o - QPoint(1, 0)), QColor(Qt::white));
    QCOMPARE(img.pixelColor(o - QPoint(0, 1)), QColor(Qt::white));
    QCOMPARE(img.pixelColor(o + QPoint(6, 0)), cellColor(9));
    QCOMPARE(img.pixelColor(o + QPoint(12, 11)), cellColor(10));
}

void TestBitmapFont::secondLoadReplacesTheSheet()
{
    BitmapFont font;
    font.load(makeSheet(m_dir, "a.png", 6, 12, 27, 1), "0123", 27, 1);
    // Cell size, grid and glyph order all differ from the first load, so anything left over would
    // show: "0" is now cell 3 and "1" cell 2.
    font.load(makeSheet(m_dir, "b.png", 8, 10, 4, 1), "3210", 4, 1);
    QCOMPARE(font.glyphWidth(), 8);
    QCOMPARE(font.glyphHeight(), 10);
    QImage img = canvas();
    QPainter p(&img);
    font.drawText(&p, 0, 0, "01");
    p.end();
    QCOMPARE(img.pixelColor(0, 0), cellColor(3));
    QCOMPARE(img.pixelColor(8, 9), cellColor(2));
    QCOMPARE(img.pixelColor(16, 0), QColor(Qt::white));
}

void TestBitmapFont::unloadableSheetDrawsNothing()
{
    BitmapFont font;
    font.load(m_dir.filePath("missing.png"), "0123", 27, 1);
    QCOMPARE(font.glyphWidth(), 0);
    QCOMPARE(font.glyphHeight(), 0);
    // A readable sheet with a grid of no columns and no rows, from which no cell size can be
    // divided out.
    font.load(makeSheet(m_dir, "row.png", 6, 12, 27, 1), "0123", 0, 0);
    QImage img = canvas();
    QPainter p(&img);
    font.drawText(&p, 0, 0, "0123");
    font.drawTextAligned(&p, QRect(0, 0, 40, 20), "0123", Qt::AlignCenter);
    p.end();
    QCOMPARE(img, canvas());
}

void TestBitmapFont::digitSheetsOfBothThemes()
{
    const QString glyphs = QStringLiteral("1234567890$\u00b0.-km COUNT:EWS");
    struct Sheet
    {
        const char *path;
        QColor paper;
        QColor ink;
    } sheets[] = {{":/gfx/digital7x.png", QColor(0xEC, 0xF0, 0xF1), QColor(Qt::black)},
                  {":/gfx/digital7xd.png", QColor(0x53, 0x53, 0x53), QColor(0xEC, 0xF0, 0xF1)}};
    for (const Sheet &s : sheets) {
        BitmapFont font;
        font.load(s.path, glyphs, 27, 1);
        QCOMPARE(font.glyphWidth(), 6);
        QCOMPARE(font.glyphHeight(), 12);
        const QImage sheet = font.sheet()->toImage();
        // The space cell is paper only; the "8" cell lights all three bars.
        const int space = int(glyphs.indexOf(' ')) * 6;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 6; ++x)
                QCOMPARE(sheet.pixelColor(space + x, y), s.paper);
        const int eight = int(glyphs.indexOf('8')) * 6;
        QCOMPARE(sheet.pixelColor(eight + 2, 1), s.ink);
        QCOMPARE(sheet.pixelColor(eight + 2, 6), s.ink);
        QCOMPARE(sheet.pixelColor(eight + 2, 11), s.ink);
        // Row 3 lies between the top bar and the middle one, so paper here shows that the bars are
        // separate strokes.
        QCOMPARE(sheet.pixelColor(eight + 2, 3), s.paper);
    }
}

QTEST_MAIN(TestBitmapFont)
#include "tst_bitmapfont.moc"

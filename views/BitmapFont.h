#ifndef BITMAPFONT_H
#define BITMAPFONT_H

#include <QObject>
#include <QRect>
#include <QString>

class QPainter;
class QPixmap;

// Draws text from a glyph sheet: one image of equally sized cells in a grid,
// and a string naming the character each cell shows (row by row).
class BitmapFont : public QObject
{
    Q_OBJECT

public:
    explicit BitmapFont(QObject *parent = nullptr);
    ~BitmapFont() override;

    // Columns and rows must be positive. A sheet that cannot be loaded leaves
    // a glyph size of 0, so later drawing shows nothing.
    void load(const QString &path, const QString &glyphs, int columns, int rows);
    void drawText(QPainter *painter, int x, int y, const QString &text) const;
    void drawTextAligned(QPainter *painter, const QRect &rect, const QString &text,
                         Qt::Alignment flags) const;

    int glyphWidth() const { return m_glyphWidth; }
    int glyphHeight() const { return m_glyphHeight; }
    const QPixmap *sheet() const { return m_sheet; }

private:
    QPixmap *m_sheet = nullptr;
    int m_glyphWidth = 0;
    int m_glyphHeight = 0;
    int m_columns = 1;
    int m_rows = 1;
    QString m_glyphs;
};

#endif // BITMAPFONT_H

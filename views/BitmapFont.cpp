/*
 * Draws text from one image cut into a grid of equal cells, where a character's index in the glyph
 * string selects its cell. Loading sets the sheet and cell size that both drawing methods rely on,
 * and the aligned variant only computes a top left corner before handing over to the plain one.
 * The object owns the sheet and frees it on reload and destruction.
 */
#include "BitmapFont.h"

#include <QDebug>
#include <QPainter>
#include <QPixmap>

BitmapFont::BitmapFont(QObject *parent) : QObject(parent) {}

BitmapFont::~BitmapFont()
{
    delete m_sheet;
}

void BitmapFont::load(const QString &path, const QString &glyphs, int columns, int rows)
{
    delete m_sheet;
    m_sheet = new QPixmap(path);
    m_glyphs = glyphs;
    // A zero divisor would crash; a non-positive grid draws nothing instead.
    m_columns = qMax(columns, 1);
    m_rows = qMax(rows, 1);
    if (m_sheet->isNull() || columns <= 0 || rows <= 0) {
        m_glyphWidth = 0;
        m_glyphHeight = 0;
    } else {
        // Integer division: a sheet 100 pixels wide with 16 columns gives cells of 6, leaving the
        // last 4 pixels unused.
        m_glyphWidth = m_sheet->width() / m_columns;
        m_glyphHeight = m_sheet->height() / m_rows;
    }
    qDebug() << "BitmapFont" << path << m_sheet->width() << m_sheet->height() << m_glyphWidth
             << m_glyphHeight << columns << rows;
}

void BitmapFont::drawText(QPainter *painter, int x, int y, const QString &text) const
{
    if (!m_sheet || m_glyphWidth <= 0 || m_glyphHeight <= 0)
        return;
    int advance = 0;
    for (const QChar ch : text) {
        const int i = m_glyphs.indexOf(ch);
        // A character without a glyph is skipped and takes no space.
        if (i < 0)
            continue;
        // Cells count row by row: with 16 columns, index 35 is column 3 of row 2.
        const int column = i % m_columns;
        const int row = i / m_columns;
        painter->drawPixmap(x + advance, y, *m_sheet, column * m_glyphWidth, row * m_glyphHeight,
                            m_glyphWidth, m_glyphHeight);
        advance += m_glyphWidth;
    }
}

void BitmapFont::drawTextAligned(QPainter *painter, const QRect &rect, const QString &text,
                                 Qt::Alignment flags) const
{
    const int textWidth = m_glyphWidth * int(text.size());
    float x = rect.left();
    float y = rect.top();
    if (flags & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - textWidth) * 0.5f;
    else if (flags & Qt::AlignRight)
        x = rect.left() + rect.width() - 1 - textWidth;
    if (flags & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - m_glyphHeight) * 0.5f;
    else if (flags & Qt::AlignBottom)
        y = rect.top() + rect.height() - 1 - m_glyphHeight;
    // Adding a half before truncation rounds to the nearest pixel, so 30.5 becomes 31.
    drawText(painter, int(x + 0.5f), int(y + 0.5f), text);
}

/*
 * Works out how much of the label lies left of the enclosing scroll area's right edge and fits the
 * text to that width. widthInSight() feeds both paintEvent(), which draws the lines from
 * linesIn(), and isCut(), which runs the same line breaking just for its flag to decide on the
 * tool tip. A filter on the scrolled content triggers the repaint when that content moves.
 */
#include "SightLabel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QTextLayout>
#include <QToolTip>

SightLabel::SightLabel(QWidget *parent) : QLabel(parent) {}

const QScrollArea *SightLabel::area() const
{
    for (const QWidget *p = parentWidget(); p; p = p->parentWidget())
        if (const auto *scroll = qobject_cast<const QScrollArea *>(p))
            return scroll;
    return nullptr;
}

int SightLabel::widthInSight() const
{
    const QRect room = contentsRect();
    const QScrollArea *scroll = area();
    if (!scroll)
        return room.width();
    const QWidget *port = scroll->viewport();
    // Only the viewport's right edge limits the result. With a 200 px viewport and 300 px of room,
    // left at 50 gives 150, while left at -30 gives 230, which still counts the 30 px scrolled off
    // on the left.
    const int left = mapTo(port, room.topLeft()).x();
    return qBound(0, port->width() - left, room.width());
}

QStringList SightLabel::linesIn(int width, int height, bool *cut) const
{
    const QString shown = text();
    QStringList lines;
    *cut = false;
    if (shown.isEmpty() || width <= 0)
        return lines;
    const QFontMetrics metrics = fontMetrics();
    if (!wordWrap()) {
        lines << metrics.elidedText(shown, Qt::ElideRight, width);
        *cut = lines.first() != shown;
        return lines;
    }
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    // A label lower than one line still gets one row; a height of 50 with a spacing of 16 gives 3.
    const int rows = qMax(1, height / metrics.lineSpacing());
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The last row takes all the remaining text, not just the layout's line, so an ellipsis
        // appears only when that remainder is too wide.
        if (lines.size() == rows - 1) {
            const QString rest = shown.mid(line.textStart());
            const QString last = metrics.elidedText(rest, Qt::ElideRight, width);
            *cut = last != rest;
            lines << last;
            break;
        }
        lines << shown.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

bool SightLabel::isCut() const
{
    const int sight = widthInSight();
    if (sight >= contentsRect().width())
        return false;
    // linesIn() reports nothing cut at zero width, so text wholly out of sight is answered here.
    if (sight <= 0)
        return true;
    bool cut = false;
    linesIn(sight, contentsRect().height(), &cut);
    return cut;
}

bool SightLabel::event(QEvent *e)
{
    // Scrolled across, the part in sight changes while the label stays
    // where it is in its holder: the area moves the content that holds it.
    if (e->type() == QEvent::Show && !m_watching)
        if (const QScrollArea *scroll = area(); scroll && scroll->widget()) {
            // Set only once a content widget is found, so a label shown before that tries again at
            // its next show.
            m_watching = true;
            scroll->widget()->installEventFilter(this);
        }
    if (e->type() == QEvent::ToolTip && toolTip().isEmpty() && isCut()) {
        QToolTip::showText(static_cast<QHelpEvent *>(e)->globalPos(), text(), this);
        return true;
    }
    return QLabel::event(e);
}

bool SightLabel::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::Move)
        update();
    return QLabel::eventFilter(watched, e);
}

void SightLabel::paintEvent(QPaintEvent *e)
{
    const int sight = widthInSight();
    const QRect room = contentsRect();
    // Rich text stays with QLabel, as linesIn() would lay out its markup as plain characters.
    if (sight >= room.width() || textFormat() == Qt::RichText) {
        QLabel::paintEvent(e);
        return;
    }
    bool cut = false;
    const QStringList lines = linesIn(sight, room.height(), &cut);
    QPainter painter(this);
    const int spacing = fontMetrics().lineSpacing();
    int y = room.top();
    for (const QString &line : lines) {
        style()->drawItemText(&painter, QRect(room.left(), y, sight, spacing),
                              Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), line,
                              foregroundRole());
        y += spacing;
    }
}

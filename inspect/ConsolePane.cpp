#include "ConsolePane.h"

#include "ConsoleLines.h"
#include "ConsoleScrollBar.h"

#include <QBasicTimer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>
#include <QtMath>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// A plain text edit's document margin, kept so both panes look alike.
constexpr int textMargin = 4;
// Characters laid out past the estimated right edge: the estimate ignores
// kerning and shaping, which move a glyph by a fraction of a character.
constexpr int spareChars = 16;
// Lines at least this long keep their measured width while their length stays.
constexpr int cachedWidthLength = 4096;
constexpr int cachedWidthLines = 256;
constexpr int dragScrollInterval = 50;

struct TextPos
{
    qint64 serial = 0;
    int column = 0;
};

bool operator<(const TextPos &a, const TextPos &b)
{
    return a.serial < b.serial || (a.serial == b.serial && a.column < b.column);
}

bool operator!=(const TextPos &a, const TextPos &b)
{
    return a.serial != b.serial || a.column != b.column;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

struct ConsolePane::Private
{
    explicit Private(ConsolePane *pane) : q(pane), metrics(pane->font()) {}

    ConsolePane *q;
    // Font measures, rebuilt on a font change.
    QFontMetricsF metrics;
    qreal asciiAdvance[128] = {};
    QHash<char16_t, qreal> otherAdvance;
    int rowHeight = 1;
    qreal ascent = 0;

    qint64 top = 0;       // serial of the line at the top
    qint64 lastEnd = 0;   // endLine() at the last update, to tell a clear
    qint64 lastFirst = 0; // firstLine() at the last update
    // Lines changed while the pane was hidden: the scroll bars wait for it
    // to be shown (or asked where it stands).
    bool stale = false;
    qreal widest = 0; // widest line seen, text only

    struct CachedWidth
    {
        int length;
        qreal width;
    };
    QHash<qint64, CachedWidth> widths;

    // The lines laid out at the last paint, by serial: a console that
    // follows its end paints mostly the lines it painted a tenth of a second
    // before, one row higher, and shaping them again is most of a paint.
    struct CachedLayout
    {
        int textLength;
        int start;
        int length;
        qreal x;
        qreal right;
        std::shared_ptr<QTextLayout> layout;
    };
    QHash<qint64, CachedLayout> layouts;

    bool selected = false;
    TextPos anchor;
    TextPos cursor;
    bool dragging = false;
    QPoint dragPos;
    QBasicTimer dragTimer;

    bool syncing = false; // scroll bars being set by the pane, not the user
    // The pane shows the end, as the reader left it or lines left it. A
    // scroll bar that comes or goes, or a resize, changes the last top line
    // but not this: a pane that followed the end goes on following it.
    bool pinned = true;
    // Where moves up and down aim, in text coordinates, as a text edit keeps
    // the column it came from over shorter lines; negative when unset.
    qreal goalX = -1;

    qint64 first() const { return q->source ? q->source->firstLine() : 0; }
    qint64 end() const { return q->source ? q->source->endLine() : 0; }
    int rowsThatFit() const { return qMax(1, q->viewport()->height() / qMax(1, rowHeight)); }
    // The first line sits one margin down, as a document's first block does.
    int topOffset() const { return top == first() ? textMargin : 0; }
    qreal textLeft() const { return textMargin - q->horizontalScrollBar()->value(); }

    void rebuildMetrics();
    qreal advance(const QString &text, int i);
    // The characters of a line that can show between `left` and `right`
    // (text coordinates), and where the first of them starts.
    struct Span
    {
        int start = 0;
        int end = 0;
        qreal x = 0;
    };
    qreal measure(const QString &text, qreal left, qreal right, Span *span, bool wholeWidth);
    void layOut(QTextLayout &layout, const Span &span, qreal right) const;
    TextPos positionAt(const QPoint &point);
    int columnAt(const QString &text, qreal x);
    qreal xOf(const QString &text, int column);
    enum Move
    {
        PreviousChar,
        NextChar,
        PreviousWord,
        NextWord,
        PreviousLine,
        NextLine,
        PreviousPage,
        NextPage,
        StartOfLine,
        EndOfLine,
        StartOfDocument,
        EndOfDocument
    };
    static int selectMove(QKeyEvent *event);
    TextPos moved(TextPos from, Move move);
    void extendSelection(Move move);
    void bringIntoView(const TextPos &at);
    // Sets the scroll bars for the lines and the viewport's size, then
    // repaints the whole viewport unless told the caller repaints.
    void updateScrollBars(bool repaint = true);
    void setBar(QScrollBar *bar, int maximum, int page, int single, int value);
    TextPos selectionStart() const { return anchor < cursor ? anchor : cursor; }
    TextPos selectionEnd() const { return anchor < cursor ? cursor : anchor; }
};

// The move of a key that extends the selection, as in a read-only plain
// text edit; -1 for any other key.
int ConsolePane::Private::selectMove(QKeyEvent *event)
{
    static const struct
    {
        QKeySequence::StandardKey key;
        Move move;
    } keys[] = {
        {QKeySequence::SelectPreviousChar, PreviousChar},
        {QKeySequence::SelectNextChar, NextChar},
        {QKeySequence::SelectPreviousWord, PreviousWord},
        {QKeySequence::SelectNextWord, NextWord},
        {QKeySequence::SelectPreviousLine, PreviousLine},
        {QKeySequence::SelectNextLine, NextLine},
        {QKeySequence::SelectPreviousPage, PreviousPage},
        {QKeySequence::SelectNextPage, NextPage},
        {QKeySequence::SelectStartOfLine, StartOfLine},
        {QKeySequence::SelectEndOfLine, EndOfLine},
        {QKeySequence::SelectStartOfDocument, StartOfDocument},
        {QKeySequence::SelectEndOfDocument, EndOfDocument},
    };
    for (const auto &k : keys)
        if (event->matches(k.key))
            return k.move;
    return -1;
}

void ConsolePane::Private::rebuildMetrics()
{
    metrics = QFontMetricsF(q->font(), q->viewport());
    // A plain text edit's rows are its laid out lines, leading included and
    // rounded up, which can be a pixel more than the font's line spacing.
    QTextLayout sample(QStringLiteral("X"), q->font(), q->viewport());
    sample.beginLayout();
    QTextLine line = sample.createLine();
    line.setLeadingIncluded(true);
    sample.endLayout();
    rowHeight = qMax(1, qCeil(line.height()));
    ascent = line.ascent();
    for (int c = 0; c < 128; ++c)
        asciiAdvance[c] = c < 32 ? 0 : metrics.horizontalAdvance(QLatin1Char(char(c)));
    otherAdvance.clear();
    widths.clear();
    layouts.clear();
}

qreal ConsolePane::Private::advance(const QString &text, int i)
{
    const char16_t c = text.at(i).unicode();
    if (c < 128)
        return asciiAdvance[c];
    if (QChar::isLowSurrogate(c))
        return 0;
    if (QChar::isHighSurrogate(c))
        return i + 1 < text.size() ? metrics.horizontalAdvance(text.mid(i, 2)) : 0;
    const auto it = otherAdvance.constFind(c);
    if (it != otherAdvance.constEnd())
        return *it;
    const qreal w = metrics.horizontalAdvance(QChar(c));
    otherAdvance.insert(c, w);
    return w;
}

// Width of `text` by the advance table, and in `span` the characters that
// can show between `left` and `right`, with a few spare on either side.
// Unless the whole width is asked for, the scan stops at `right`.
qreal ConsolePane::Private::measure(const QString &text, qreal left, qreal right, Span *span,
                                    bool wholeWidth)
{
    const qreal tab = q->tabStop;
    const qreal spare = spareChars * asciiAdvance['M'];
    const int n = int(text.size());
    qreal x = 0;
    *span = Span{0, n, 0};
    bool reached = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (x <= left - spare && !c.isLowSurrogate()) {
            span->start = i;
            span->x = x;
        }
        if (!reached && x > right) {
            reached = true;
            int cut = qMin(n, i + spareChars);
            if (cut < n && text.at(cut).isLowSurrogate())
                ++cut;
            span->end = cut;
            if (!wholeWidth)
                return x;
        }
        if (c == QLatin1Char('\t') && tab > 0)
            x = (std::floor(x / tab) + 1) * tab;
        else
            x += advance(text, i);
    }
    return x;
}

void ConsolePane::Private::layOut(QTextLayout &layout, const Span &span, qreal right) const
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    const qreal tab = q->tabStop;
    option.setTabStopDistance(tab);
    if (span.x > 0 && tab >= 1) {
        // A span from within the line keeps the line's tab stops.
        QList<QTextOption::Tab> stops;
        for (qreal stop = (std::floor(span.x / tab) + 1) * tab; stop <= right + 2 * tab;
             stop += tab)
            stops.append(QTextOption::Tab(stop - span.x, QTextOption::LeftTab));
        option.setTabs(stops);
    }
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLeadingIncluded(true);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

TextPos ConsolePane::Private::positionAt(const QPoint &point)
{
    const qint64 f = first(), e = end();
    if (f == e)
        return TextPos{f, 0};
    const int y = point.y() - topOffset();
    const qint64 row = y < 0 ? -1 - qint64(-y - 1) / rowHeight : qint64(y / rowHeight);
    const qint64 serial = qBound(f, top + row, e - 1);
    return TextPos{serial, columnAt(q->source->line(serial), point.x() - textLeft())};
}

// The column nearest to `x` (text coordinates) in a line.
int ConsolePane::Private::columnAt(const QString &text, qreal x)
{
    Span span;
    measure(text, x, qMax<qreal>(x, 0), &span, false);
    QTextLayout layout(text.mid(span.start, span.end - span.start), q->font(), q->viewport());
    layOut(layout, span, x);
    if (layout.lineCount() == 0)
        return span.start;
    return span.start + layout.lineAt(0).xToCursor(x - span.x);
}

// Where a column of a line starts, in text coordinates, by the advance table.
qreal ConsolePane::Private::xOf(const QString &text, int column)
{
    Span span;
    const QString before = text.left(column);
    return measure(before, 0, 0, &span, true);
}

TextPos ConsolePane::Private::moved(TextPos at, Move move)
{
    const qint64 f = first(), e = end();
    const auto length = [this](qint64 serial) { return int(q->source->line(serial).size()); };
    const QString text = q->source->line(at.serial);
    const int n = int(text.size());
    if (move != PreviousLine && move != NextLine && move != PreviousPage && move != NextPage)
        goalX = -1;
    switch (move) {
    case PreviousChar:
        if (at.column > 0) {
            --at.column;
            if (at.column > 0 && text.at(at.column).isLowSurrogate())
                --at.column;
        } else if (at.serial > f) {
            --at.serial;
            at.column = length(at.serial);
        }
        break;
    case NextChar:
        if (at.column < n) {
            ++at.column;
            if (at.column < n && text.at(at.column).isLowSurrogate())
                ++at.column;
        } else if (at.serial + 1 < e) {
            ++at.serial;
            at.column = 0;
        }
        break;
    case PreviousWord:
        // To the start of this word or of the one before, over the line
        // break as a text edit goes.
        if (at.column == 0) {
            if (at.serial > f)
                at = TextPos{at.serial - 1, length(at.serial - 1)};
            break;
        }
        while (at.column > 0 && isSpace(text.at(at.column - 1)))
            --at.column;
        while (at.column > 0 && !isSpace(text.at(at.column - 1)))
            --at.column;
        break;
    case NextWord:
        // To the start of the next word, or the end of the line.
        if (at.column >= n) {
            if (at.serial + 1 < e)
                at = TextPos{at.serial + 1, 0};
            break;
        }
        while (at.column < n && !isSpace(text.at(at.column)))
            ++at.column;
        while (at.column < n && isSpace(text.at(at.column)))
            ++at.column;
        break;
    case PreviousLine:
    case NextLine:
    case PreviousPage:
    case NextPage: {
        const qint64 step = move == PreviousLine || move == NextLine ? 1 : rowsThatFit();
        const bool down = move == NextLine || move == NextPage;
        // Past the first or last line the move goes to that line's start
        // or end, as in a text edit.
        if (!down && at.serial == f) {
            at.column = 0;
            break;
        }
        if (down && at.serial == e - 1) {
            at.column = n;
            break;
        }
        if (goalX < 0)
            goalX = xOf(text, at.column);
        at.serial = qBound(f, at.serial + (down ? step : -step), e - 1);
        at.column = columnAt(q->source->line(at.serial), goalX);
        break;
    }
    case StartOfLine:
        at.column = 0;
        break;
    case EndOfLine:
        at.column = n;
        break;
    case StartOfDocument:
        at = TextPos{f, 0};
        break;
    case EndOfDocument:
        at = TextPos{e - 1, length(e - 1)};
        break;
    }
    return at;
}

void ConsolePane::Private::extendSelection(Move move)
{
    if (!q->source || q->source->isEmpty())
        return;
    const qint64 f = first(), e = end();
    // Without a selection the keys start where the user clicked last, or at
    // the top line in sight.
    if (!selected || cursor.serial < f || cursor.serial >= e) {
        anchor = cursor = TextPos{qBound(f, top, e - 1), 0};
        selected = true;
    }
    cursor.column = qBound(0, cursor.column, int(q->source->line(cursor.serial).size()));
    cursor = moved(cursor, move);
    bringIntoView(cursor);
    q->viewport()->update();
}

// Scrolls as little as it takes to show a position.
void ConsolePane::Private::bringIntoView(const TextPos &at)
{
    const qint64 f = first();
    const int rows = rowsThatFit();
    QScrollBar *v = q->verticalScrollBar();
    if (at.serial < top)
        v->setValue(int(at.serial - f));
    else if (at.serial >= top + rows)
        v->setValue(int(at.serial - rows + 1 - f));

    const qreal x = xOf(q->source->line(at.serial), at.column);
    if (x > widest) {
        // The line may not have been painted yet: room to scroll to it.
        widest = x;
        updateScrollBars();
    }
    QScrollBar *h = q->horizontalScrollBar();
    const int width = q->viewport()->width();
    if (x + textMargin < h->value())
        h->setValue(qFloor(x));
    else if (x + textMargin > h->value() + width - 1)
        h->setValue(qCeil(x) + 2 * textMargin - width + 1);
}

void ConsolePane::Private::updateScrollBars(bool repaint)
{
    if (syncing)
        return;
    syncing = true;
    stale = false;
    // A scroll bar that comes or goes resizes the viewport: set them again
    // for the new size.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize size = q->viewport()->size();
        const qint64 f = first(), e = end();
        const int rows = rowsThatFit();
        const qint64 lastTop = qMax(f, e - rows);
        top = pinned ? lastTop : qBound(f, top, lastTop);
        pinned = top >= lastTop;
        setBar(q->verticalScrollBar(), int(lastTop - f), rows, 1, int(top - f));
        QScrollBar *h = q->horizontalScrollBar();
        setBar(h, qMax(0, int(std::ceil(widest)) + 2 * textMargin - size.width()), size.width(), 20,
               h->value());
        if (q->viewport()->size() == size)
            break;
    }
    syncing = false;
    if (repaint)
        q->viewport()->update();
}

void ConsolePane::Private::setBar(QScrollBar *bar, int maximum, int page, int single, int value)
{
    // The pane's own bars repaint only when what they show changes.
    if (auto *own = qobject_cast<ConsoleScrollBar *>(bar)) {
        own->setAll(maximum, page, single, value);
        return;
    }
    if (bar->minimum() != 0 || bar->maximum() != maximum)
        bar->setRange(0, maximum);
    if (bar->pageStep() != page)
        bar->setPageStep(page);
    if (bar->singleStep() != single)
        bar->setSingleStep(single);
    if (bar->value() != value)
        bar->setValue(value);
}

ConsolePane::ConsolePane(QWidget *parent) : QAbstractScrollArea(parent), d(new Private(this))
{
    setVerticalScrollBar(new ConsoleScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new ConsoleScrollBar(Qt::Horizontal, this));
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    d->rebuildMetrics();
    d->updateScrollBars();
}

ConsolePane::~ConsolePane()
{
    delete d;
}

void ConsolePane::setLines(const ConsoleLines *lines)
{
    source = lines;
    d->selected = false;
    d->widest = 0;
    d->widths.clear();
    d->layouts.clear();
    d->top = d->first();
    d->lastEnd = d->end();
    d->lastFirst = d->first();
    d->pinned = true;
    d->updateScrollBars();
}

qint64 ConsolePane::topLine() const
{
    if (d->stale)
        d->updateScrollBars();
    return d->top;
}

void ConsolePane::linesChanged(bool followEnd)
{
    const qint64 f = d->first(), e = d->end();
    const qint64 lastFirst = d->lastFirst, lastEnd = d->lastEnd;
    const qint64 lastTop = d->top;
    // Cleared, or every line shown before gone: what was measured is gone too.
    const bool cleared = f == e || f >= lastEnd;
    if (cleared) {
        d->widest = 0;
        d->widths.clear();
    }
    d->lastEnd = e;
    d->lastFirst = f;

    bool selectionMoved = false;
    if (d->selected) {
        TextPos &low = d->anchor < d->cursor ? d->anchor : d->cursor;
        TextPos &high = d->anchor < d->cursor ? d->cursor : d->anchor;
        if (high.serial < f) {
            d->selected = false;
            selectionMoved = true;
        } else if (low.serial < f) {
            low = TextPos{f, 0};
            selectionMoved = true;
        }
    }

    // Without following, the view holds still and the end moves away.
    d->pinned = d->pinned && followEnd;
    // A hidden pane sets its scroll bars when it is shown; it paints nothing.
    if (!isVisible()) {
        d->stale = true;
        return;
    }
    if (d->stale) {
        d->updateScrollBars();
        return;
    }

    const QSize size = viewport()->size();
    const int shownLeft = horizontalScrollBar()->value();
    d->updateScrollBars(false);
    if (cleared || selectionMoved || viewport()->size() != size ||
        horizontalScrollBar()->value() != shownLeft) {
        viewport()->update();
        return;
    }
    // Only the newest line (which may have grown) and the lines after it
    // are new; the rest moves up as the top line moves down, and a scroll
    // moves the pixels already painted instead of painting them again.
    const int row = d->rowHeight;
    const int offsetBefore = lastTop == lastFirst ? textMargin : 0;
    const qint64 rowsMoved = d->top - lastTop;
    const int height = viewport()->height();
    if (rowsMoved < 0 || rowsMoved * row >= height) {
        viewport()->update();
        return;
    }
    const int dy = d->topOffset() - offsetBefore - int(rowsMoved) * row;
    if (dy != 0)
        viewport()->scroll(0, dy);
    const auto rowTop = [&](qint64 serial) {
        const qint64 rows = qMax<qint64>(0, serial - d->top);
        return rows * row >= height ? height : d->topOffset() + int(rows) * row;
    };
    const int y = rowTop(qMax(f, lastEnd - 1));
    const int bottom = rowTop(e);
    if (y < bottom)
        viewport()->update(QRect(0, y, viewport()->width(), bottom - y));
}

void ConsolePane::setTabStopDistance(qreal distance)
{
    if (distance < 0 || qFuzzyCompare(distance + 1, tabStop + 1))
        return;
    tabStop = distance;
    d->widths.clear();
    d->layouts.clear();
    viewport()->update();
}

QString ConsolePane::selectedText() const
{
    if (!hasSelection() || !source)
        return QString();
    const TextPos from = d->selectionStart(), to = d->selectionEnd();
    const qint64 f = qMax(from.serial, source->firstLine());
    const qint64 e = qMin(to.serial, source->endLine() - 1);
    QString out;
    for (qint64 s = f; s <= e; ++s) {
        const QString text = source->line(s);
        const int begin = s == from.serial ? qMin(from.column, int(text.size())) : 0;
        const int stop = s == to.serial ? qMin(to.column, int(text.size())) : int(text.size());
        if (s > f)
            out += QLatin1Char('\n');
        out += QStringView(text).mid(begin, qMax(0, stop - begin));
    }
    return out;
}

bool ConsolePane::hasSelection() const
{
    return d->selected && d->anchor != d->cursor;
}

void ConsolePane::copy()
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void ConsolePane::selectAll()
{
    if (!source || source->isEmpty())
        return;
    d->selected = true;
    d->anchor = TextPos{source->firstLine(), 0};
    d->cursor = TextPos{source->endLine() - 1, INT_MAX};
    viewport()->update();
}

bool ConsolePane::event(QEvent *event)
{
    // The pane's own keys go before the window's shortcuts, as in a text edit.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll ||
            Private::selectMove(key) >= 0) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ConsolePane::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (!source || source->isEmpty())
        return;
    const QRect exposed = event->rect();
    const QPalette &pal = palette();
    painter.setPen(pal.color(QPalette::Text));
    const qreal left = d->textLeft();
    // What shows, in text coordinates.
    const qreal shownLeft = horizontalScrollBar()->value() - textMargin;
    const qreal shownRight = shownLeft + viewport()->width();
    const TextPos from = d->selectionStart(), to = d->selectionEnd();
    const bool selecting = hasSelection();
    qreal widest = d->widest;
    QHash<qint64, Private::CachedLayout> laidOut;

    int y = d->topOffset();
    for (qint64 s = d->top; s < source->endLine() && y < viewport()->height();
         ++s, y += d->rowHeight) {
        if (y + d->rowHeight <= exposed.top() || y >= exposed.bottom() + 1) {
            const auto unpainted = d->layouts.constFind(s);
            if (unpainted != d->layouts.constEnd())
                laidOut.insert(s, *unpainted);
            continue;
        }
        const QString text = source->line(s);
        Private::Span span;
        qreal width;
        const auto cached = d->widths.constFind(s);
        if (cached != d->widths.constEnd() && cached->length == text.size()) {
            width = cached->width;
            d->measure(text, shownLeft, shownRight, &span, false);
        } else {
            width = d->measure(text, shownLeft, shownRight, &span, true);
            if (text.size() >= cachedWidthLength) {
                if (d->widths.size() >= cachedWidthLines)
                    d->widths.clear();
                d->widths.insert(s, Private::CachedWidth{int(text.size()), width});
            }
        }
        widest = qMax(widest, width);

        const int length = span.end - span.start;
        // The span's tab stops depend on the right edge only inside a line.
        const qreal right = span.x > 0 ? shownRight : 0;
        std::shared_ptr<QTextLayout> kept;
        const auto cachedLayout = d->layouts.constFind(s);
        if (cachedLayout != d->layouts.constEnd() && cachedLayout->textLength == text.size() &&
            cachedLayout->start == span.start && cachedLayout->length == length &&
            cachedLayout->x == span.x && cachedLayout->right == right) {
            kept = cachedLayout->layout;
        } else {
            kept = std::make_shared<QTextLayout>(
                span.start == 0 && length == text.size() ? text : text.mid(span.start, length),
                font(), viewport());
            d->layOut(*kept, span, shownRight);
        }
        laidOut.insert(
            s, Private::CachedLayout{int(text.size()), span.start, length, span.x, right, kept});
        QTextLayout &layout = *kept;
        if (layout.lineCount() == 0)
            continue;
        // A glyph from a fallback font can make the line taller; the
        // baseline stays where the pane's font puts it, so rows stay even.
        const QTextLine laid = layout.lineAt(0);
        const qreal baseline = y + d->ascent - laid.ascent();
        QList<QTextLayout::FormatRange> selections;
        if (selecting && s >= from.serial && s <= to.serial) {
            const int begin = s == from.serial ? qBound(0, from.column - span.start, length) : 0;
            const int stop = s == to.serial ? qBound(0, to.column - span.start, length) : length;
            if (stop > begin) {
                const qreal x1 = laid.cursorToX(begin), x2 = laid.cursorToX(stop);
                painter.fillRect(QRectF(left + span.x + x1, y, x2 - x1, d->rowHeight),
                                 pal.brush(QPalette::Highlight));
                QTextLayout::FormatRange range;
                range.start = begin;
                range.length = stop - begin;
                range.format.setForeground(pal.brush(QPalette::HighlightedText));
                selections.append(range);
            }
        }
        layout.draw(&painter, QPointF(left + span.x, baseline), selections);
    }

    d->layouts.swap(laidOut);
    if (widest > d->widest) {
        // Only grows, so the scroll bar's value never moves under the painter;
        // what was painted stays right.
        d->widest = widest;
        d->updateScrollBars(false);
    }
}

void ConsolePane::showEvent(QShowEvent *event)
{
    QAbstractScrollArea::showEvent(event);
    if (d->stale)
        d->updateScrollBars();
}

void ConsolePane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    d->updateScrollBars();
}

void ConsolePane::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    if (d->syncing)
        return;
    QScrollBar *v = verticalScrollBar();
    d->top = d->first() + v->value();
    d->pinned = v->value() >= v->maximum();
    viewport()->update();
}

void ConsolePane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const TextPos at = d->positionAt(event->position().toPoint());
    d->goalX = -1;
    if (!(event->modifiers() & Qt::ShiftModifier) || !d->selected)
        d->anchor = at;
    d->cursor = at;
    d->selected = source && !source->isEmpty();
    d->dragging = true;
    d->dragPos = event->position().toPoint();
    viewport()->update();
}

void ConsolePane::mouseMoveEvent(QMouseEvent *event)
{
    if (!d->dragging || !(event->buttons() & Qt::LeftButton)) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    d->dragPos = event->position().toPoint();
    const QRect area = viewport()->rect();
    if (d->dragPos.y() < area.top() || d->dragPos.y() > area.bottom()) {
        if (!d->dragTimer.isActive())
            d->dragTimer.start(dragScrollInterval, this);
    } else {
        d->dragTimer.stop();
    }
    d->cursor = d->positionAt(d->dragPos);
    viewport()->update();
}

void ConsolePane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    d->dragging = false;
    d->dragTimer.stop();
}

void ConsolePane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !source || source->isEmpty()) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    const TextPos at = d->positionAt(event->position().toPoint());
    const QString text = source->line(at.serial);
    int begin = qMin(at.column, int(text.size()));
    int stop = begin;
    if (stop < text.size() && !isSpace(text.at(stop))) {
        while (begin > 0 && !isSpace(text.at(begin - 1)))
            --begin;
        while (stop < text.size() && !isSpace(text.at(stop)))
            ++stop;
    } else if (begin > 0 && !isSpace(text.at(begin - 1))) {
        // Just past the end of a word: that word.
        while (begin > 0 && !isSpace(text.at(begin - 1)))
            --begin;
    }
    d->selected = true;
    d->anchor = TextPos{at.serial, begin};
    d->cursor = TextPos{at.serial, stop};
    d->dragging = false;
    viewport()->update();
}

void ConsolePane::keyPressEvent(QKeyEvent *event)
{
    QScrollBar *v = verticalScrollBar();
    QScrollBar *h = horizontalScrollBar();
    if (const int move = Private::selectMove(event); move >= 0) {
        d->extendSelection(Private::Move(move));
    } else if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        selectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument) {
        v->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfDocument) {
        v->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (event == QKeySequence::MoveToStartOfLine) {
        h->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfLine) {
        h->triggerAction(QAbstractSlider::SliderToMaximum);
    } else if (event == QKeySequence::MoveToPreviousPage) {
        v->triggerAction(QAbstractSlider::SliderPageStepSub);
    } else if (event == QKeySequence::MoveToNextPage) {
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
    } else if (event == QKeySequence::MoveToPreviousLine) {
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    } else if (event == QKeySequence::MoveToNextLine) {
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    } else {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ConsolePane::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyAction = menu->addAction(tr("&Copy"), this, &ConsolePane::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    menu->addSeparator();
    QAction *all = menu->addAction(tr("Select All"), this, &ConsolePane::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    all->setEnabled(source && !source->isEmpty());
    menu->popup(event->globalPos());
}

void ConsolePane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        d->rebuildMetrics();
        d->widest = 0;
        d->updateScrollBars();
    } else if (event->type() == QEvent::PaletteChange) {
        viewport()->update();
    }
}

void ConsolePane::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != d->dragTimer.timerId()) {
        QAbstractScrollArea::timerEvent(event);
        return;
    }
    if (!d->dragging) {
        d->dragTimer.stop();
        return;
    }
    QScrollBar *v = verticalScrollBar();
    if (d->dragPos.y() < 0)
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (d->dragPos.y() > viewport()->height())
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    d->cursor = d->positionAt(d->dragPos);
    viewport()->update();
}

#include "ConsoleLines.h"
#include "ConsolePane.h"
#include "PaintCounter.h"
#include "follow_probe.h"
#include "time_limits.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

// Lines are their bytes, an entry of several lines split at line feeds; every
// call of the formatter is counted, so a test sees what a paint formatted.
struct CountedLines
{
    explicit CountedLines(int limit)
        : lines(limit, [this](const QByteArray &bytes, quint64, int line) {
              ++calls;
              return QString::fromLatin1(bytes.split('\n').value(line));
          })
    {
    }
    void add(int n, const char *pattern = "line %1")
    {
        for (int i = 0; i < n; ++i)
            lines.append(QString::fromLatin1(pattern).arg(lines.endLine()).toLatin1(), 0);
    }
    int calls = 0;
    ConsoleLines lines;
};

class TestConsolePane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paintFormatsOnlyLinesInSight_data();
    void paintFormatsOnlyLinesInSight();
    void topLineAsLinesComeAndGo_data();
    void topLineAsLinesComeAndGo();
    void longLinePaintsItsVisiblePart();
    void mouseSelectionCopies_data();
    void mouseSelectionCopies();
    void dragPastTheEdgeScrolls();
    void selectAllCopiesEveryLine();
    void keysWinOverWindowShortcuts();
    void selectionFollowsDroppedLines();
    void clearingResetsScrollBars();
    void keysScroll_data();
    void keysScroll();
    void shiftKeysExtendSelection_data();
    void shiftKeysExtendSelection();
    void followsWhileScrollBarsComeAndGo();
    void contextMenu();
    void paintsTextAndSelection_data();
    void paintsTextAndSelection();
    void looksLikePlainTextEdit_data();
    void looksLikePlainTextEdit();
    void paintsLikePlainTextEditWhileFollowing();
    void newLinesRepaintOnlyTheirRows_data();
    void newLinesRepaintOnlyTheirRows();
    void hiddenPaneCatchesUpWhenShown();
    void flushRepaintsOnlyWhatChanged_data();
    void flushRepaintsOnlyWhatChanged();

private:
    // Pane of 400 x 10 rows (and a margin) showing `data`.
    void open(int limit);
    int rows() const { return pane->verticalScrollBar()->pageStep(); }
    QPoint pointAt(qint64 serial, int column) const;

    CountedLines *data = nullptr;
    ConsolePane *pane = nullptr;
};

// Height of a row: a laid out line, as a plain text edit has it.
static int rowHeight(const QFont &font)
{
    QTextLayout layout(QStringLiteral("X"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    layout.endLayout();
    return qCeil(line.height());
}

static QFont fixedFont(int points = 10)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPointSize(points);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// Pixels of `image` in `area` that are (or with `other`, are not) of `colour`.
static int pixelsOf(const QImage &image, const QRect &area, QRgb colour, bool other = false)
{
    int n = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += ((image.pixel(x, y) & 0xffffff) == (colour & 0xffffff)) != other;
    return n;
}

// Pixels that are not the background.
static int inked(const QImage &image, const QRect &area, QRgb background)
{
    return pixelsOf(image, area, background, true);
}

void TestConsolePane::init()
{
    QGuiApplication::clipboard()->clear();
}

void TestConsolePane::cleanup()
{
    delete pane;
    pane = nullptr;
    delete data;
    data = nullptr;
}

void TestConsolePane::open(int limit)
{
    data = new CountedLines(limit);
    pane = new ConsolePane;
    pane->setFont(fixedFont());
    const int row = rowHeight(pane->font());
    const int frame = 2 * pane->frameWidth();
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->resize(400, 10 * row + frame + pane->horizontalScrollBar()->sizeHint().height() + 4);
    pane->setLines(&data->lines);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    QCOMPARE(rows(), 10);
}

QPoint TestConsolePane::pointAt(qint64 serial, int column) const
{
    const QFontMetricsF fm(pane->font());
    const QString text = data->lines.line(serial);
    const int top = pane->topLine() == data->lines.firstLine() ? 4 : 0;
    const int row = rowHeight(pane->font());
    const int y = top + int(serial - pane->topLine()) * row + row / 2;
    return QPoint(4 + qRound(fm.horizontalAdvance(text.left(column))) + 1, y);
}

void TestConsolePane::paintFormatsOnlyLinesInSight_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("scrollTo"); // -1: the end
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("fewer than a page") << 4 << 0;
    QTest::newRow("million at the top") << 1000000 << 0;
    QTest::newRow("million in the middle") << 1000000 << 500000;
    QTest::newRow("million at the end") << 1000000 << -1;
}

void TestConsolePane::paintFormatsOnlyLinesInSight()
{
    QFETCH(int, count);
    QFETCH(int, scrollTo);
    open(1000000);
    data->add(count);
    data->calls = 0;
    pane->linesChanged(true);
    QCOMPARE(data->calls, 0);
    QScrollBar *v = pane->verticalScrollBar();
    QCOMPARE(v->maximum(), qMax(0, count - rows()));
    v->setValue(scrollTo < 0 ? v->maximum() : scrollTo);
    QCOMPARE(pane->topLine(), qint64(v->value()));

    const QImage image = pane->viewport()->grab().toImage();
    QVERIFY(data->calls <= qMin(count, rows() + 1));
    QCOMPARE(data->calls > 0, count > 0);
    // The top row shows text (of the top line) unless there is none.
    const QRgb base = pane->palette().color(QPalette::Base).rgb();
    const int row = rowHeight(pane->font());
    QCOMPARE(inked(image, QRect(0, 0, image.width(), row + 4), base) > 0, count > 0);
}

void TestConsolePane::topLineAsLinesComeAndGo_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("scrollTo"); // -1: the end
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("followEnd");
    QTest::addColumn<qint64>("top");
    // Limit 100, 10 rows.
    QTest::newRow("at end, follow") << 50 << -1 << 5 << true << qint64(45);
    QTest::newRow("at end, no follow") << 50 << -1 << 5 << false << qint64(40);
    QTest::newRow("scrolled up, follow") << 50 << 20 << 5 << true << qint64(20);
    QTest::newRow("lines dropped above the top") << 100 << 60 << 30 << false << qint64(60);
    QTest::newRow("top line dropped") << 100 << 10 << 30 << true << qint64(30);
    QTest::newRow("all dropped, follow") << 100 << -1 << 300 << true << qint64(390);
    QTest::newRow("first lines, follow") << 0 << 0 << 25 << true << qint64(15);
    QTest::newRow("page fills, follow") << 3 << 0 << 5 << true << qint64(0);
}

void TestConsolePane::topLineAsLinesComeAndGo()
{
    QFETCH(int, before);
    QFETCH(int, scrollTo);
    QFETCH(int, added);
    QFETCH(bool, followEnd);
    QFETCH(qint64, top);
    open(100);
    data->add(before);
    pane->linesChanged(true);
    QScrollBar *v = pane->verticalScrollBar();
    v->setValue(scrollTo < 0 ? v->maximum() : scrollTo);
    const QString shown = data->lines.line(pane->topLine());

    data->add(added);
    pane->linesChanged(followEnd);
    QCOMPARE(pane->topLine(), top);
    QCOMPARE(v->value(), int(top - data->lines.firstLine()));
    QCOMPARE(v->maximum(), qMax(0, data->lines.count() - rows()));
    if (top >= data->lines.firstLine() && !followEnd && scrollTo >= 0)
        QCOMPARE(data->lines.line(pane->topLine()), shown);
}

void TestConsolePane::longLinePaintsItsVisiblePart()
{
    open(10);
    QString longest;
    data->lines = ConsoleLines(10, [&](const QByteArray &bytes, quint64, int) {
        ++data->calls;
        QString text = QString::fromLatin1(bytes);
        longest = text.size() > longest.size() ? text : longest;
        return text;
    });
    QByteArray line(4 << 20, 'x');
    for (int i = 0; i < line.size(); i += 100)
        line[i] = '\t';
    data->lines.append("short", 0);
    data->lines.append(line, 0);
    pane->linesChanged(true);
    QScrollBar *h = pane->horizontalScrollBar();
    QCOMPARE(h->maximum(), 0);

    const QRgb base = pane->palette().color(QPalette::Base).rgb();
    const int row = rowHeight(pane->font());
    QImage image = pane->viewport()->grab().toImage();
    QCOMPARE(data->calls, 2);
    // Tab stops every 80 px, each tab after 99 characters that reach past it.
    const qreal x = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('x'));
    const qreal width = (line.size() / 100) * 80 * std::ceil(99 * x / 80);
    QVERIFY2(qAbs(h->maximum() - width) < width / 100, qPrintable(QString::number(h->maximum())));

    // Scrolled to its far end the line still shows, and the short one does not.
    h->setValue(h->maximum());
    image = pane->viewport()->grab().toImage();
    QCOMPARE(inked(image, QRect(0, 4, image.width(), row), base), 0);
    QVERIFY(inked(image, QRect(0, 4 + row, image.width(), row), base) > 0);
}

void TestConsolePane::mouseSelectionCopies_data()
{
    QTest::addColumn<qint64>("pressLine");
    QTest::addColumn<int>("pressColumn");
    QTest::addColumn<qint64>("releaseLine");
    QTest::addColumn<int>("releaseColumn");
    QTest::addColumn<int>("how"); // 0 drag, 1 click then shift+click, 2 double-click
    QTest::addColumn<QString>("text");
    QTest::newRow("within a line") << qint64(1) << 2 << qint64(1) << 9 << 0 << "pha 1 b";
    QTest::newRow("over lines") << qint64(1) << 10 << qint64(3) << 4 << 0
                                << "ta\nalpha 2 beta\nalph";
    QTest::newRow("dragged upward")
        << qint64(3) << 4 << qint64(1) << 10 << 0 << "ta\nalpha 2 beta\nalph";
    QTest::newRow("shift-click") << qint64(0) << 6 << qint64(2) << 5 << 1
                                 << "0 beta\nalpha 1 beta\nalpha";
    QTest::newRow("double-click a word") << qint64(2) << 8 << qint64(2) << 8 << 2 << "beta";
    QTest::newRow("click, no drag") << qint64(2) << 3 << qint64(2) << 3 << 0 << "";
}

void TestConsolePane::mouseSelectionCopies()
{
    QFETCH(qint64, pressLine);
    QFETCH(int, pressColumn);
    QFETCH(qint64, releaseLine);
    QFETCH(int, releaseColumn);
    QFETCH(int, how);
    QFETCH(QString, text);
    open(100);
    data->add(5, "alpha %1 beta");
    pane->linesChanged(true);
    QWidget *area = pane->viewport();
    const QPoint from = pointAt(pressLine, pressColumn);
    const QPoint to = pointAt(releaseLine, releaseColumn);
    if (how == 0) {
        QTest::mousePress(area, Qt::LeftButton, {}, from);
        QTest::mouseMove(area, (from + to) / 2);
        QTest::mouseMove(area, to);
        QTest::mouseRelease(area, Qt::LeftButton, {}, to);
    } else if (how == 1) {
        QTest::mouseClick(area, Qt::LeftButton, {}, from);
        QTest::mouseClick(area, Qt::LeftButton, Qt::ShiftModifier, to);
    } else {
        QTest::mouseDClick(area, Qt::LeftButton, {}, from);
    }
    QCOMPARE(pane->hasSelection(), !text.isEmpty());
    QCOMPARE(pane->selectedText(), text);

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             text.isEmpty() ? QStringLiteral("before") : text);

    // New lines leave the selection where it was.
    data->add(20);
    pane->linesChanged(true);
    QCOMPARE(pane->selectedText(), text);
}

static QList<QAbstractEventDispatcher::TimerInfo> timersOf(QObject *object)
{
    return QAbstractEventDispatcher::instance()->registeredTimers(object);
}

void TestConsolePane::dragPastTheEdgeScrolls()
{
    open(1000);
    data->add(100);
    pane->linesChanged(false);
    pane->verticalScrollBar()->setValue(20);
    pane->viewport()->grab();
    QVERIFY(timersOf(pane).isEmpty());
    QWidget *area = pane->viewport();
    QTest::mousePress(area, Qt::LeftButton, {}, pointAt(22, 3));
    QTest::mouseMove(area, pointAt(25, 3));
    QVERIFY(timersOf(pane).isEmpty());

    // Below the pane a timer scrolls a line a tick, the selection with it.
    const QPoint below(area->width() - 5, area->height() + 10);
    QTest::mouseMove(area, below);
    QCOMPARE(timersOf(pane).size(), 1);
    const qint64 top = pane->topLine();
    for (int tick = 0; tick < 3; ++tick) {
        QTimerEvent event(timersOf(pane).first().timerId);
        QApplication::sendEvent(pane, &event);
    }
    QCOMPARE(pane->topLine(), top + 3);
    QStringList lines = pane->selectedText().split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("e 22"));
    QCOMPARE(lines.last(), QStringLiteral("line %1").arg(top + 3 + rows()));

    // Back inside it stops; above it scrolls up.
    QTest::mouseMove(area, pointAt(pane->topLine() + 1, 0));
    QVERIFY(timersOf(pane).isEmpty());
    QTest::mouseMove(area, QPoint(area->width() - 5, -10));
    QCOMPARE(timersOf(pane).size(), 1);
    for (int tick = 0; tick < 6; ++tick) {
        QTimerEvent event(timersOf(pane).first().timerId);
        QApplication::sendEvent(pane, &event);
    }
    QCOMPARE(pane->topLine(), top - 3);
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(area->width() - 5, -10));
    QVERIFY(timersOf(pane).isEmpty());
    // From the row just above the pane's top.
    QCOMPARE(pane->selectedText(),
             QStringLiteral("\nline 17\nline 18\nline 19\nline 20\nline 21\nlin"));
}

void TestConsolePane::selectAllCopiesEveryLine()
{
    open(1000);
    data->lines.append("one\n\ttwo\n\nfour", 0, 4);
    data->add(3);
    pane->linesChanged(true);
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("one\n\ttwo\n\nfour\nline 4\nline 5\nline 6"));
    QCOMPARE(QGuiApplication::clipboard()->text(), data->lines.text());
}

// A window's own Ctrl+A / Ctrl+C do not take the keys from the focused pane.
void TestConsolePane::keysWinOverWindowShortcuts()
{
    data = new CountedLines(100);
    data->add(3);
    QWidget window;
    auto *console = new ConsolePane(&window);
    console->setLines(&data->lines);
    int triggered = 0;
    for (QKeySequence::StandardKey key : {QKeySequence::Copy, QKeySequence::SelectAll}) {
        auto *action = new QAction(&window);
        action->setShortcut(key);
        connect(action, &QAction::triggered, &window, [&] { ++triggered; });
        window.addAction(action);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    console->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(console->hasFocus(), time_limit(5000));
    QTest::keyClick(console, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(console, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(triggered, 0);
    QCOMPARE(QGuiApplication::clipboard()->text(), data->lines.text());
}

void TestConsolePane::selectionFollowsDroppedLines()
{
    open(10);
    data->add(10);
    pane->linesChanged(false);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pointAt(2, 2));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(5, 3));
    QCOMPARE(pane->selectedText(), QStringLiteral("ne 2\nline 3\nline 4\nlin"));
    data->add(4); // lines 0..3 go
    pane->linesChanged(false);
    QCOMPARE(pane->selectedText(), QStringLiteral("line 4\nlin"));
    data->add(4); // the rest of it goes
    pane->linesChanged(false);
    QVERIFY(!pane->hasSelection());
    QCOMPARE(pane->selectedText(), QString());
}

void TestConsolePane::clearingResetsScrollBars()
{
    open(1000);
    data->add(200, "a rather long line, longer than the pane is wide, number %1 of them");
    pane->linesChanged(true);
    pane->viewport()->grab();
    QVERIFY(pane->verticalScrollBar()->maximum() > 0);
    QVERIFY(pane->horizontalScrollBar()->maximum() > 0);
    pane->horizontalScrollBar()->setValue(30);
    pane->selectAll();

    data->lines.clear();
    pane->linesChanged(true);
    QCOMPARE(pane->verticalScrollBar()->maximum(), 0);
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(pane->topLine(), data->lines.firstLine());
    QVERIFY(!pane->hasSelection());

    // Short lines after the clear need no horizontal scrolling.
    data->add(3);
    pane->linesChanged(true);
    pane->viewport()->grab();
    QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
    QCOMPARE(pane->topLine(), data->lines.firstLine());
}

void TestConsolePane::keysScroll_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("top"); // from 50 of 100 lines, 10 rows
    QTest::newRow("down") << int(Qt::Key_Down) << 0 << qint64(51);
    QTest::newRow("up") << int(Qt::Key_Up) << 0 << qint64(49);
    QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << qint64(60);
    QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << qint64(40);
    QTest::newRow("ctrl+home") << int(Qt::Key_Home) << int(Qt::ControlModifier) << qint64(0);
    QTest::newRow("ctrl+end") << int(Qt::Key_End) << int(Qt::ControlModifier) << qint64(90);
}

void TestConsolePane::keysScroll()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, top);
    open(1000);
    data->add(100);
    pane->linesChanged(false);
    pane->verticalScrollBar()->setValue(50);
    QTest::keyClick(pane, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(pane->topLine(), top);
}

void TestConsolePane::shiftKeysExtendSelection_data()
{
    QTest::addColumn<qint64>("clickLine"); // -1: no click
    QTest::addColumn<int>("clickColumn");
    QTest::addColumn<QList<int>>("keys"); // key | modifiers
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("top"); // -1: not looked at
    const int shift = int(Qt::ShiftModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    // 30 lines "alpha N beta", 10 rows, the end in sight (top 20).
    QTest::newRow("right twice") << qint64(21) << 2
                                 << QList<int>{Qt::Key_Right | shift, Qt::Key_Right | shift} << "ph"
                                 << qint64(20);
    QTest::newRow("left over a line break")
        << qint64(22) << 1 << QList<int>{Qt::Key_Left | shift, Qt::Key_Left | shift} << "\na"
        << qint64(-1);
    QTest::newRow("down keeps the column")
        << qint64(21) << 3 << QList<int>{Qt::Key_Down | shift} << "ha 21 beta\nalp" << qint64(-1);
    QTest::newRow("down, then back up")
        << qint64(21) << 3 << QList<int>{Qt::Key_Down | shift, Qt::Key_Up | shift} << ""
        << qint64(-1);
    QTest::newRow("end") << qint64(21) << 6 << QList<int>{Qt::Key_End | shift} << "21 beta"
                         << qint64(-1);
    QTest::newRow("home") << qint64(21) << 6 << QList<int>{Qt::Key_Home | shift} << "alpha "
                          << qint64(-1);
    QTest::newRow("next word") << qint64(21) << 0 << QList<int>{Qt::Key_Right | ctrlShift}
                               << "alpha " << qint64(-1);
    QTest::newRow("previous word")
        << qint64(21) << 13 << QList<int>{Qt::Key_Left | ctrlShift} << "beta" << qint64(-1);
    QTest::newRow("page up scrolls with it")
        << qint64(25) << 0 << QList<int>{Qt::Key_PageUp | shift}
        << "alpha 15 beta\nalpha 16 beta\nalpha 17 beta\nalpha 18 beta\nalpha 19 beta\n"
           "alpha 20 beta\nalpha 21 beta\nalpha 22 beta\nalpha 23 beta\nalpha 24 beta\n"
        << qint64(15);
    QTest::newRow("up from the top row scrolls a line")
        << qint64(20) << 0 << QList<int>{Qt::Key_Up | shift} << "alpha 19 beta\n"
        << qint64(19);
    QTest::newRow("down on the last line goes to its end")
        << qint64(29) << 2 << QList<int>{Qt::Key_Down | shift} << "pha 29 beta" << qint64(20);
    QTest::newRow("to the end of the text")
        << qint64(28) << 9 << QList<int>{Qt::Key_End | ctrlShift} << "beta\nalpha 29 beta"
        << qint64(20);
    QTest::newRow("to the start of the text")
        << qint64(1) << 5 << QList<int>{Qt::Key_Home | ctrlShift} << "alpha 0 beta\nalpha"
        << qint64(0);
    QTest::newRow("no click: from the top line in sight")
        << qint64(-1) << 0 << QList<int>{Qt::Key_Down | shift} << "alpha 20 beta\n"
        << qint64(20);
}

// Shift with the arrow, page and home/end keys extends the selection from
// the last click, as in a read-only plain text edit, and brings its end
// into sight.
void TestConsolePane::shiftKeysExtendSelection()
{
    QFETCH(qint64, clickLine);
    QFETCH(int, clickColumn);
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    QFETCH(qint64, top);
    open(1000);
    data->add(30, "alpha %1 beta");
    pane->linesChanged(true);
    QCOMPARE(pane->topLine(), qint64(20));
    if (clickLine >= 0) {
        if (clickLine < pane->topLine())
            pane->verticalScrollBar()->setValue(int(clickLine));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pointAt(clickLine, clickColumn));
    }
    for (int key : keys)
        QTest::keyClick(pane, Qt::Key(key & ~int(Qt::KeyboardModifierMask)),
                        Qt::KeyboardModifiers(key & int(Qt::KeyboardModifierMask)));
    QCOMPARE(pane->selectedText(), text);
    if (top >= 0)
        QCOMPARE(pane->topLine(), top);
    QTest::keyClick(pane, Qt::Key_C, Qt::ControlModifier);
    if (!text.isEmpty())
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

// A pane that follows its end shows the newest line after every change,
// while the scroll bars come (a long line, lines that fill the pane) and
// the pane is resized; one scrolled up by the reader stays where it is.
void TestConsolePane::followsWhileScrollBarsComeAndGo()
{
    data = new CountedLines(1000);
    pane = new ConsolePane;
    pane->setFont(fixedFont());
    pane->resize(300, 8 * rowHeight(pane->font()));
    pane->setLines(&data->lines);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    const char *const shapes[] = {"line %1", "line %1",
                                  "a line far longer than the pane is wide, number %1", "line %1"};
    for (const char *shape : shapes) {
        data->add(5, shape);
        pane->linesChanged(true);
        pane->viewport()->repaint();
        QCoreApplication::processEvents(); // the scroll bars show or hide
        QVERIFY2(follow_console_newest_in_sight(pane), shape);
    }
    QVERIFY(pane->horizontalScrollBar()->isVisible());
    QVERIFY(pane->verticalScrollBar()->isVisible());
    pane->resize(300, 5 * rowHeight(pane->font()));
    QCoreApplication::processEvents();
    QVERIFY(follow_console_newest_in_sight(pane));
    data->add(3);
    pane->linesChanged(true);
    QVERIFY(follow_console_newest_in_sight(pane));

    pane->verticalScrollBar()->setValue(2);
    pane->resize(300, 7 * rowHeight(pane->font()));
    data->add(3);
    pane->linesChanged(true);
    QCOMPARE(pane->topLine(), data->lines.firstLine() + 2);
}

void TestConsolePane::contextMenu()
{
    open(100);
    data->add(3);
    pane->linesChanged(true);
    for (bool selected : {false, true}) {
        if (selected)
            pane->selectAll();
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                                pane->viewport()->mapToGlobal(QPoint(10, 10)));
        QApplication::sendEvent(pane->viewport(), &event);
        QMenu *menu = pane->findChild<QMenu *>();
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("&Copy"));
        QCOMPARE(actions[0]->isEnabled(), selected);
        QCOMPARE(actions[0]->shortcut(), QKeySequence(QKeySequence::Copy));
        QVERIFY(actions[1]->isSeparator());
        QCOMPARE(actions[2]->text(), QStringLiteral("Select All"));
        if (selected) {
            actions[0]->trigger();
            QCOMPARE(QGuiApplication::clipboard()->text(), data->lines.text());
        } else {
            actions[2]->trigger();
            QVERIFY(pane->hasSelection());
        }
        menu->close();
        QTRY_VERIFY_WITH_TIMEOUT(!pane->findChild<QMenu *>(), time_limit(5000));
    }
}

void TestConsolePane::paintsTextAndSelection_data()
{
    QTest::addColumn<QColor>("base");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<QColor>("highlight");
    QTest::newRow("light") << QColor(Qt::white) << QColor(Qt::black) << QColor(0, 0, 200);
    QTest::newRow("dark") << QColor(30, 30, 30) << QColor(220, 220, 220) << QColor(200, 120, 0);
}

void TestConsolePane::paintsTextAndSelection()
{
    QFETCH(QColor, base);
    QFETCH(QColor, text);
    QFETCH(QColor, highlight);
    open(100);
    data->add(6, "\tline %1 text");
    pane->linesChanged(true);
    pane->viewport()->grab(); // painted once in the old palette
    QPalette palette = pane->palette();
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, base);
    pane->setPalette(palette);
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pointAt(2, 1));
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::ShiftModifier, pointAt(3, 7));

    const QImage image = pane->viewport()->grab().toImage();
    const int row = rowHeight(pane->font());
    auto band = [&](int line) { return QRect(0, 4 + line * row, image.width(), row); };
    for (int line = 0; line < 6; ++line) {
        const bool selected = line == 2 || line == 3;
        QVERIFY2(inked(image, band(line), base.rgb()) > 0, qPrintable(QString::number(line)));
        QCOMPARE(pixelsOf(image, band(line), highlight.rgb()) > 0, selected);
        if (!selected)
            QVERIFY(pixelsOf(image, band(line), text.rgb()) > 0);
    }
    // Text starts at the first tab stop.
    QCOMPARE(inked(image, QRect(0, 4, 4 + 79, row), base.rgb()), 0);
    QCOMPARE(pixelsOf(image, QRect(0, 4 + 6 * row, image.width(), 2 * row), base.rgb()),
             image.width() * 2 * row);
}

void TestConsolePane::looksLikePlainTextEdit_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("height");
    QTest::newRow("8 pt") << 8 << 200;
    QTest::newRow("10 pt") << 10 << 333;
    QTest::newRow("14 pt") << 14 << 150;
}

void TestConsolePane::looksLikePlainTextEdit()
{
    QFETCH(int, points);
    QFETCH(int, height);
    data = new CountedLines(1000);
    data->add(2, "Hg\tline %1");
    pane = new ConsolePane;
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    for (QAbstractScrollArea *w :
         {static_cast<QAbstractScrollArea *>(pane), static_cast<QAbstractScrollArea *>(&edit)}) {
        w->setFont(fixedFont(points));
        w->resize(300, height);
        w->show();
    }
    pane->setLines(&data->lines);
    edit.setPlainText(data->lines.text());
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QCOMPARE(pane->focusPolicy(), edit.focusPolicy());
    QCOMPARE(pane->viewport()->grab().toImage(), edit.viewport()->grab().toImage());

    data->add(500);
    pane->linesChanged(true);
    edit.setPlainText(data->lines.text());
    QVERIFY(qAbs(pane->verticalScrollBar()->pageStep() - edit.verticalScrollBar()->pageStep()) <=
            1);
    QVERIFY(qAbs(pane->verticalScrollBar()->maximum() - edit.verticalScrollBar()->maximum()) <= 1);

    // A long line with tabs, scrolled far along it, shows the same way.
    data->lines.clear();
    data->add(1, QByteArray("%1 ").append(QByteArray("ab\tc\t\tdef\t").repeated(500)).constData());
    pane->linesChanged(true);
    edit.setPlainText(data->lines.text());
    pane->viewport()->grab();
    QVERIFY(edit.horizontalScrollBar()->maximum() > 10000);
    QVERIFY2(qAbs(pane->horizontalScrollBar()->maximum() - edit.horizontalScrollBar()->maximum()) <=
                 1,
             qPrintable(QStringLiteral("%1 %2")
                            .arg(pane->horizontalScrollBar()->maximum())
                            .arg(edit.horizontalScrollBar()->maximum())));
    for (int offset : {1234, 9999}) {
        pane->horizontalScrollBar()->setValue(offset);
        edit.horizontalScrollBar()->setValue(offset);
        QCOMPARE(pane->viewport()->grab().toImage(), edit.viewport()->grab().toImage());
    }
}

// Paint after paint while lines come, the newest one grows and the tab stops
// change: what was laid out before is shown again only where it still is.
void TestConsolePane::paintsLikePlainTextEditWhileFollowing()
{
    data = new CountedLines(100);
    pane = new ConsolePane;
    QPlainTextEdit edit;
    edit.setReadOnly(true);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setMaximumBlockCount(100);
    for (QAbstractScrollArea *w :
         {static_cast<QAbstractScrollArea *>(pane), static_cast<QAbstractScrollArea *>(&edit)}) {
        w->setFont(fixedFont(10));
        w->resize(300, 200);
        w->show();
    }
    pane->setLines(&data->lines);
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    for (int step = 0; step < 12; ++step) {
        data->add(step % 3, "a\tline %1");
        const QByteArray more = QByteArray("+\t").repeated(step % 2 + 1);
        if (data->lines.isEmpty())
            data->add(1);
        data->lines.extendLast(more.constData(), int(more.size()));
        if (step == 7) {
            pane->setTabStopDistance(33);
            edit.setTabStopDistance(33);
        }
        pane->linesChanged(true);
        edit.setPlainText(data->lines.text());
        // The same top line in both (their last pages can differ by a line).
        edit.verticalScrollBar()->setValue(pane->verticalScrollBar()->value());
        QCOMPARE(pane->viewport()->grab().toImage(), edit.viewport()->grab().toImage());
    }
}

// What a widget paints, event by event.
// The pixels of the pane's viewport as the window holds them, not painted
// afresh as grab() would.
static QImage shownViewport(ConsolePane *pane)
{
    const QPoint at = pane->viewport()->mapTo(pane->window(), QPoint(0, 0));
    return pane->screen()
        ->grabWindow(pane->window()->winId(), at.x(), at.y(), pane->viewport()->width(),
                     pane->viewport()->height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void TestConsolePane::newLinesRepaintOnlyTheirRows_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("added");
    QTest::addColumn<bool>("extend"); // the newest line grows too
    QTest::addColumn<int>("rows");    // rows painted at most; -1 every row (or scrolled in)
    // 10 rows in sight.
    QTest::newRow("one line, following") << 100 << 30 << 1 << false << 2;
    QTest::newRow("three lines, following") << 100 << 30 << 3 << false << 4;
    QTest::newRow("newest line grows") << 100 << 30 << 0 << true << 1;
    QTest::newRow("grows and a line comes") << 100 << 30 << 1 << true << 2;
    QTest::newRow("oldest lines dropped") << 20 << 20 << 2 << false << 3;
    QTest::newRow("page not full") << 100 << 3 << 2 << false << 3;
    QTest::newRow("page fills from the top") << 100 << 8 << 4 << false << 5;
    QTest::newRow("more than a page") << 100 << 30 << 12 << false << -1;
}

// A pane that follows the end moves what it showed up by the rows that
// came and paints only those (and the newest line before them, which may
// have grown); the pixels are those of a full repaint.
void TestConsolePane::newLinesRepaintOnlyTheirRows()
{
    QFETCH(int, limit);
    QFETCH(int, before);
    QFETCH(int, added);
    QFETCH(bool, extend);
    QFETCH(int, rows);
    open(limit);
    data->add(before, "line %1\tx");
    pane->linesChanged(true);
    // Nothing waits to be painted.
    pane->repaint();
    PaintCounter paints;
    pane->viewport()->installEventFilter(&paints);

    if (extend)
        data->lines.extendLast(" and more", 9);
    data->add(added, "line %1\tx");
    pane->linesChanged(true);
    QTRY_VERIFY_WITH_TIMEOUT(paints.count > 0, time_limit(5000));
    const int row = rowHeight(pane->font());
    const QRect bounds = paints.painted.boundingRect();
    if (rows < 0)
        QVERIFY2(bounds.height() >= pane->viewport()->height() - row,
                 qPrintable(QString::number(bounds.height())));
    else
        QVERIFY2(bounds.height() <= rows * row + 4, qPrintable(QString::number(bounds.height())));
    QCOMPARE(shownViewport(pane),
             pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

// A hidden pane takes lines without setting its scroll bars; shown, it
// stands where it would have stood.
void TestConsolePane::hiddenPaneCatchesUpWhenShown()
{
    open(100);
    data->add(30);
    pane->linesChanged(true);
    QScrollBar *v = pane->verticalScrollBar();
    QCOMPARE(v->maximum(), 20);
    pane->hide();
    data->calls = 0;
    data->add(25);
    pane->linesChanged(true);
    QCOMPARE(v->maximum(), 20);
    QCOMPARE(data->calls, 0);
    // Asked where it stands, it answers for the lines it holds.
    QCOMPARE(pane->topLine(), qint64(45));
    data->add(5);
    pane->linesChanged(true);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    QCOMPARE(v->maximum(), 50);
    QCOMPARE(v->value(), 50);
    QCOMPARE(pane->topLine(), qint64(50));
}

void TestConsolePane::flushRepaintsOnlyWhatChanged_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("before");
    QTest::addColumn<bool>("handleMoves");
    QTest::newRow("at the line limit") << 100 << 200 << false;
    QTest::newRow("growing, a line moves the handle") << 100000 << 30 << true;
    QTest::newRow("growing, lines move no pixel") << 1000000 << 50000 << false;
}

// New lines in a pane that follows its end repaint their rows; the scroll
// bars, and the frame around the viewport under them, repaint only when what
// a bar shows moves.
void TestConsolePane::flushRepaintsOnlyWhatChanged()
{
    QFETCH(int, limit);
    QFETCH(int, before);
    QFETCH(bool, handleMoves);
    open(limit);
    data->add(before);
    pane->linesChanged(true);
    pane->repaint();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    PaintCounter viewport, vertical, horizontal, frame;
    pane->viewport()->installEventFilter(&viewport);
    pane->verticalScrollBar()->installEventFilter(&vertical);
    pane->horizontalScrollBar()->installEventFilter(&horizontal);
    pane->installEventFilter(&frame);
    for (int flush = 1; flush <= 5; ++flush) {
        data->add(3);
        pane->linesChanged(true);
        QTRY_VERIFY_WITH_TIMEOUT(viewport.count >= flush, time_limit(5000));
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(horizontal.count, 0);
    if (handleMoves) {
        QVERIFY(vertical.count > 0);
    } else {
        QCOMPARE(vertical.count, 0);
        QCOMPARE(frame.count, 0);
    }
}

QTEST_MAIN(TestConsolePane)
#include "tst_consolepane.moc"

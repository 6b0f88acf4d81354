/*
 * Exercises MessageView: its tree of message classes, the page and banner that follow the
 * selection, the colours that show how old a message is, the rate requests it sends and its ACK
 * log. Some tests build a bare view and call its handlers directly; others open it in a real
 * window through InspectWindowRig and feed raw bytes, so that the data also passes through the
 * window's parsers. Time is driven by hand in two ways: forged timer events move the ageing count,
 * and a fake clock behind MonotonicTimer moves the intervals in milliseconds. The theme, the clock
 * source and the saved settings are shared by the whole run, so init() and cleanup() put them back
 * around each test.
 */
#include "InspectionRecording.h"
#include "KeobinParser.h"
#include "MainWindow.h"
#include "MessageView.h"
#include "MonotonicTimer.h"
#include "NmeaParser.h"
#include "PtyPair.h"
#include "SimulatedReceiver.h"
#include "SimulatedStream.h"
#include "appearance.h"
#include "inspect_window_rig.h"
#include "keobin_reader.h"
#include "nmea_reader.h"
#include "screenshot_appearance.h"
#include "time_limits.h"
#include "timer_turns.h"

#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTime>
#include <QTreeWidget>
#include <QTest>
#include <memory>

namespace {

// Milliseconds. Nothing advances it but the tests themselves, so an interval ends exactly when a
// test says so, for example at 3001 and not at 3000.
qint64 fakeNow = 0;
qint64 fakeClock()
{
    return fakeNow;
}

// Looks the tree up by its object name. If that name changes, the lookup gives null and the
// helpers built on this one dereference it.
QTreeWidget *treeOf(MessageView &view)
{
    return view.findChild<QTreeWidget *>(QStringLiteral("treeWidget"));
}

// The item whose banner path is path ("NMEA > GSA > BDS").
QTreeWidgetItem *itemAt(MessageView &view, const QString &path)
{
    // The iterator walks depth first and also visits items in collapsed branches, so a path is
    // found whether or not its parents are expanded.
    QTreeWidgetItemIterator it(treeOf(view));
    for (; *it; ++it)
        if (MessageView::itemPath(*it) == path)
            return *it;
    // Callers that use a fixed path pass the result straight on, so a misspelt path ends in a null
    // dereference, not in a failed comparison. treeItems() checks it first because its paths come
    // from a table.
    return nullptr;
}

// Both columns of an item carry the colour separately, so a test that cares about the whole row
// has to ask for column 0 and column 1.
QColor colourOf(QTreeWidgetItem *item, int column = 0)
{
    return item->foreground(column).color();
}

// The age is -1 until the item's message has come for the first time, 0 when it has just come, and
// goes up by one with each ageing pass.
int ageOf(QTreeWidgetItem *item)
{
    return item->data(0, MessageView::AgeRole).toInt();
}

// A double click as the mouse makes it: a click, then the second press.
void doubleClick(QWidget *widget, const QPoint &pt)
{
    // Qt's item views report a double click only for the item they last saw pressed. Without this
    // first click the second event would be handled as a plain press and no double click would be
    // signalled.
    QTest::mouseClick(widget, Qt::LeftButton, {}, pt);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pt);
}

// Runs one turn of the view's periodic work at once, without waiting for real time to pass.
void tick(MessageView &view)
{
    // A timer event carries nothing but a timer id, so one made with the view's own id reaches the
    // same code as a real one. sendEvent() delivers it before returning, so a test can look at the
    // result on the next line.
    QTimerEvent event(view.ageTimerId());
    QCoreApplication::sendEvent(&view, &event);
}

// Five ticks hold exactly one ageing pass, whatever the shared tick count.
void agePass(MessageView &view)
{
    // One tick in five runs a pass. Wherever the shared count stands, five ticks in a row cross
    // that point once, but which of the five it is stays unknown; a test that needs to know calls
    // tickToAgeingPass() first.
    for (int i = 0; i < 5; ++i)
        tick(view);
}

// Ticks until an ageing pass has just run, so that the test knows where the
// next ones fall: the count they follow is shared by every view of the run,
// and the view's own timer moves it too. False when no pass came in five.
bool tickToAgeingPass(MessageView &view)
{
    // The message sets the age of GGA to 0, so the first tick after which it reads 1 is the one
    // that ran the pass. On success the next four ticks run no pass and the fifth does.
    view.onNmeaGGA(nmea_gga());
    QTreeWidgetItem *gga = itemAt(view, QStringLiteral("NMEA > GGA"));
    for (int i = 0; i < 5; ++i) {
        tick(view);
        if (ageOf(gga) == 1)
            return true;
    }
    return false;
}

// The colour of a freshly received item depends on the theme, while the stale colour is gray in
// both. Any theme name other than "light" is taken as dark.
QColor receivedColourOf(const QString &theme)
{
    return theme == QLatin1String("light") ? QColor(Qt::black) : QColor(Qt::white);
}

// Loads the icon through QIcon at 16 by 16, the size the view's indicator has. It returns an image
// because QPixmap has no equality operator, whereas two QImages compare by their pixels.
QImage iconImage(const char *path)
{
    return QIcon(QString::fromLatin1(path)).pixmap(16, 16).toImage();
}

} // namespace

// Reaches the page-writing hooks that the pages' code uses.
class PageWriterProbe : public MessageView
{
public:
    using MessageView::pageChanged;
    using MessageView::setPageWriter;
};

// Qt Test runs each private slot as a test. A slot ending in _data is not a test itself but fills
// the rows for the slot of the same name, which then runs once per row, with init() before and
// cleanup() after each of them. The helpers stay outside the slots section so that they are not
// run as tests.
class TestMessageView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void treeShape();
    void treeItems_data();
    void treeItems();
    void pageAndBannerFollowSelection_data();
    void pageAndBannerFollowSelection();
    void pagesHoldTheirWidgets();
    void cellItemOutOfRange_data();
    void cellItemOutOfRange();
    void numberedLabelsCounts();
    void setupTableShapesTheTable();
    void splitterRestoredOnReopening();
    void pagesAreWrittenWhenShownAndThrottled();

    void highlightingThroughTheWindowsParser_data();
    void highlightingThroughTheWindowsParser();
    void ageingTurnsStaleAtTheThirdPass();
    void ageLabel();
    void ackIndicatorHiddenAfterThreeSeconds();

    void rateRequests_data();
    void rateRequests();
    void noMenuAndNoSend_data();
    void noMenuAndNoSend();
    void rateRequestReachesTheReceiver();

    void ackRows();
    void ackRowsAreCapped();

    void nameLists_data();
    void nameLists();
    void systemFlags_data();
    void systemFlags();

    void recordingListsWhatItMade();
    void looksFinished();

private:
    // Owns the window, and is empty in tests that build a bare MessageView.
    std::unique_ptr<InspectWindowRig> rig;
    // Borrowed from the rig and valid only while the rig lives, so cleanup() clears both together.
    MainWindow *window = nullptr;
    MessageView *openInWindow();
    // Needs openInWindow() to have run in the same test, as there is no rig to feed before that.
    void feed(const QByteArray &bytes) { rig->feed(bytes); }
    QPoint centreOf(MessageView &view, QTreeWidgetItem *item);

    nmea_reader nmeaReader;
    keobin_reader keobinReader;
};

void TestMessageView::initTestCase()
{
    // A default-constructed QSettings finds its storage through these two names, so they must be
    // set before the first one is made below.
    QCoreApplication::setOrganizationName(QStringLiteral("Pemrix"));
    QCoreApplication::setApplicationName(QStringLiteral("Orbalyx3"));
    // The tests compare visible texts such as "Turn on" or "Coming soon" literally, so the
    // language is fixed to English.
    QSettings().setValue(QStringLiteral("Language"), QStringLiteral("en"));
}

void TestMessageView::init()
{
    // Tests for the dark theme and the screenshots change this global, and the expected colours of
    // the other tests are those of the light theme. It has to be set before a view is built, since
    // the idle colours are already there when the view opens.
    appTheme = QStringLiteral("light");
    nmea_reader_clear(nmeaReader);
    keobin_reader_clear(keobinReader);
}

void TestMessageView::cleanup()
{
    // The source belongs to the MonotonicTimer class, not to a view, so a test that installed
    // fakeClock would otherwise leave the following tests with a clock that stands still.
    MonotonicTimer::setSource(nullptr);
    rig.reset();
    window = nullptr;
    // Closing a view stores its splitter sizes, so this comes after the rig is gone; otherwise
    // something saved while the window goes down could reach the next test.
    QSettings().remove(QStringLiteral("MessageView"));
}

// A fresh window (with empty settings) and the view opened by its factory.
MessageView *TestMessageView::openInWindow()
{
    // The rig must exist before anything is fed or opened. Callers test the returned view with
    // QVERIFY, so that a failure to open it is reported instead of being dereferenced.
    rig = std::make_unique<InspectWindowRig>();
    window = rig->window;
    return rig->open<MessageView>(8);
}

// Gives a point in the coordinates of the tree's viewport, which is what both the simulated clicks
// and customContextMenuRequested() expect.
QPoint TestMessageView::centreOf(MessageView &view, QTreeWidgetItem *item)
{
    QTreeWidget *tree = treeOf(view);
    // Scrolling comes first because the rectangle is relative to the visible part of the tree.
    // Measured before the scroll, the point would belong to the old position, or lie outside the
    // viewport for an item far down.
    tree->scrollToItem(item);
    return tree->visualItemRect(item).center();
}

// ------------------------------------------------------------------ tree

void TestMessageView::treeShape()
{
    MessageView view;
    QTreeWidget *tree = treeOf(view);
    const QStringList classes = {"NMEA", "NAV", "NAV2", "TIM", "RXM", "ACK", "MSG", "MON", "AID"};
    // Direct children only. They make 54, and with the 9 classes and the 8 sub-items of GSA, GSV
    // and MEASX (3 + 3 + 2) the tree has the 71 items counted below.
    const QList<int> children = {9, 15, 7, 2, 3, 2, 10, 4, 2};
    QCOMPARE(tree->topLevelItemCount(), classes.size());
    for (int i = 0; i < classes.size(); ++i) {
        QCOMPARE(tree->topLevelItem(i)->text(0), classes[i]);
        QCOMPARE(tree->topLevelItem(i)->childCount(), children[i]);
    }
    // Depth first, the items carry the pages 0 to 70 in order.
    int page = 0;
    // The position in this walk is the page number itself, so inserting an item in the middle of
    // the tree moves every later page and the stacked widget has to follow.
    for (QTreeWidgetItemIterator it(tree); *it; ++it, ++page) {
        QCOMPARE((*it)->data(0, MessageView::PageRole).toInt(), page);
        QCOMPARE(view.pageItem(page), *it);
        // findItemByPage() searches the given item and what lies below it. Under NMEA are pages 0
        // to 15: the class, its 9 messages and the 6 sub-items of GSA and GSV. From page 16, which
        // is NAV, the search has to come back empty.
        QCOMPARE(view.findItemByPage(tree->topLevelItem(0), page) != nullptr, page < 16);
    }
    QCOMPARE(page, 71);
    QCOMPARE(view.pageItem(71), nullptr);
}

// Column 1 shows the class and message bytes in hex, and the id role repeats the last byte shown:
// 0x02 for "4E 02", but 0x4E for the class item. A sub-item shows no text there and carries the id
// of its parent message, as GLN does with the 0x02 of GSA, which is how it can still ask for that
// message.
void TestMessageView::treeItems_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("column1");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("childCount");
    QTest::newRow("NMEA") << "NMEA" << 0 << "4E" << 0x4E << 9;
    QTest::newRow("GGA") << "NMEA > GGA" << 1 << "4E 00" << 0x00 << 0;
    QTest::newRow("GSA") << "NMEA > GSA" << 3 << "4E 02" << 0x02 << 3;
    QTest::newRow("GSA GLN") << "NMEA > GSA > GLN" << 6 << "" << 0x02 << 0;
    QTest::newRow("GSV GPS") << "NMEA > GSV > GPS" << 8 << "" << 0x03 << 0;
    QTest::newRow("RMC") << "NMEA > RMC" << 11 << "4E 04" << 0x04 << 0;
    QTest::newRow("DHV") << "NMEA > DHV" << 14 << "4E 13" << 0x13 << 0;
    QTest::newRow("GST") << "NMEA > GST" << 15 << "4E 07" << 0x07 << 0;
    QTest::newRow("NAV") << "NAV" << 16 << "01" << 0x01 << 15;
    QTest::newRow("NAV PV") << "NAV > PV" << 20 << "01 03" << 0x03 << 0;
    QTest::newRow("NAV SVT") << "NAV > SVT" << 31 << "01 33" << 0x33 << 0;
    QTest::newRow("NAV2 TIME-UTC") << "NAV2 > TIME-UTC" << 37 << "11 05" << 0x05 << 0;
    QTest::newRow("NAV2 TP") << "NAV2 > TP" << 39 << "11 08" << 0x08 << 0;
    QTest::newRow("TIM DTSYS") << "TIM > DTSYS" << 42 << "02 30" << 0x30 << 0;
    QTest::newRow("MEASX") << "RXM > MEASX" << 44 << "03 10" << 0x10 << 2;
    QTest::newRow("MEASX 1") << "RXM > MEASX > 1" << 46 << "" << 0x10 << 0;
    QTest::newRow("SENSOR") << "RXM > SENSOR" << 48 << "03 07" << 0x07 << 0;
    QTest::newRow("ACK ACK") << "ACK > ACK" << 51 << "05 01" << 0x01 << 0;
    QTest::newRow("MSG SFGLN") << "MSG > SFGLN" << 62 << "08 22" << 0x22 << 0;
    QTest::newRow("MON CWI") << "MON > CWI" << 67 << "0A 00" << 0x00 << 0;
    QTest::newRow("AID HUI") << "AID > HUI" << 70 << "0B 03" << 0x03 << 0;
}

void TestMessageView::treeItems()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    QFETCH(QString, column1);
    QFETCH(int, id);
    QFETCH(int, childCount);
    MessageView view;
    QTreeWidgetItem *item = itemAt(view, path);
    QVERIFY(item);
    QCOMPARE(item->data(0, MessageView::PageRole).toInt(), page);
    QCOMPARE(item->text(1), column1);
    QCOMPARE(item->data(0, MessageView::IdRole).toInt(), id);
    QCOMPARE(item->childCount(), childCount);
    QCOMPARE(item->data(0, MessageView::NameRole).toString(), item->text(0));
    // The mark for a message that has not come yet, which differs from 0, the age of one that has
    // just come.
    QCOMPARE(item->data(0, MessageView::AgeRole).toInt(), -1);
    // Class and message items are 16 pixels high; sub-items keep the default.
    const bool subItem = item->parent() && item->parent()->parent();
    QCOMPARE(item->sizeHint(0), subItem ? QSize(-1, -1) : QSize(0, 16));
}

void TestMessageView::pageAndBannerFollowSelection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("pageObject");
    QTest::newRow("NMEA") << "NMEA" << 0 << "pageNmea";
    QTest::newRow("GSA") << "NMEA > GSA" << 3 << "pageGSA";
    QTest::newRow("GSA GLN") << "NMEA > GSA > GLN" << 6 << "pageGSA_GLN";
    QTest::newRow("NAV PV") << "NAV > PV" << 20 << "pageNavPv";
    QTest::newRow("MEASX 1") << "RXM > MEASX > 1" << 46 << "pageRxmMeasX1";
    QTest::newRow("ACK NACK") << "ACK > NACK" << 50 << "pageAckNAck";
    QTest::newRow("MON CWI") << "MON > CWI" << 67 << "pageMonHw0";
    QTest::newRow("AID HUI") << "AID > HUI" << 70 << "pageAidHui";
}

// Checks that one selection moves banner and page together, starting from the state the form
// leaves: a placeholder banner and the page of NAV2 TP on top.
void TestMessageView::pageAndBannerFollowSelection()
{
    QFETCH(QString, path);
    QFETCH(int, page);
    QFETCH(QString, pageObject);
    MessageView view;
    auto *banner = view.findChild<QLabel *>(QStringLiteral("labelBanner"));
    auto *stack = view.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QCOMPARE(banner->text(), QStringLiteral("BANNER"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("pageNav2Tp"));
    treeOf(view)->setCurrentItem(itemAt(view, path));
    QCOMPARE(banner->text(), path);
    QCOMPARE(stack->currentIndex(), page);
    QCOMPARE(stack->currentWidget()->objectName(), pageObject);
    // An item whose page is out of range changes the banner only.
    QTreeWidgetItem *nav = itemAt(view, QStringLiteral("NAV"));
    // The pages end at 70, so 71 is the first number without one. No row of the table selects NAV,
    // so the selection below is a real change of the current item and the view does react to it.
    nav->setData(0, MessageView::PageRole, 71);
    treeOf(view)->setCurrentItem(nav);
    QCOMPARE(banner->text(), QStringLiteral("NAV"));
    QCOMPARE(stack->currentIndex(), page);
}

// Guards the wiring between the form and the page code: widget p of the stack must be
// pages.page[p], because the tree's page number is used as an index into both.
void TestMessageView::pagesHoldTheirWidgets()
{
    MessageView view;
    auto *stack = view.findChild<QStackedWidget *>(QStringLiteral("stackedWidget"));
    QCOMPARE(stack->count(), 71);
    QCOMPARE(view.findChildren<QTableWidget *>().size(), 72);
    const MessagePages &pages = view.pageWidgets();
    for (int p = 0; p < 71; ++p)
        QCOMPARE(stack->widget(p), pages.page[p]);
    QCOMPARE(pages.tableWidgetNavPv->parentWidget(), stack->widget(20));
    QCOMPARE(pages.tableWidgetAckAck->parentWidget(), stack->widget(51));
    QCOMPARE(pages.tableWidgetMonCwiJam->objectName(), QStringLiteral("tableWidgetMonCwiJam"));
    // The form makes it 120 pixels high; the page fits it to its rows.
    QCOMPARE(pages.tableWidgetNavClock->maximumHeight(),
             pages.tableWidgetNavClock->minimumHeight());
    QCOMPARE(pages.label_12->parentWidget(), stack->widget(17));
    QCOMPARE(pages.label_8->text(), QStringLiteral("Coming soon"));
    QCOMPARE(pages.label_13->text(), QStringLiteral("NAV2 Messages"));
    QVERIFY(pages.labelNmeaGSV_BDS->text().isEmpty());
    QCOMPARE(pages.widgetMeasXBds->statusTip(), QStringLiteral("BDS satellites. Left-0, Right-1."));
    QCOMPARE(view.windowTitle(), QStringLiteral("Message View"));
    QCOMPARE(view.minimumSizeHint(), QSize(0, 0));
}

void TestMessageView::cellItemOutOfRange_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("real");
    // The table has the two columns A and B, so column 2 is the first one outside. With no rows
    // even cell 0, 0 is outside.
    QTest::newRow("inside") << 3 << 2 << 1 << true;
    QTest::newRow("row -1") << 3 << -1 << 0 << false;
    QTest::newRow("row = count") << 3 << 3 << 0 << false;
    QTest::newRow("column -1") << 3 << 0 << -1 << false;
    QTest::newRow("column = count") << 3 << 0 << 2 << false;
    QTest::newRow("no rows") << 0 << 0 << 0 << false;
}

void TestMessageView::cellItemOutOfRange()
{
    QFETCH(int, rows);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(bool, real);
    MessageView view;
    QTableWidget table;
    // numberedLabels() is asked for at least one label and the list is then cut to the wanted
    // length. For the row without rows this gives an empty list and never calls it with 0.
    view.setupTable(&table, numberedLabels(qMax(rows, 1)).mid(0, rows), {"A", "B"}, 2);
    // Any position outside the table leads to the same spare item, never to null, so page code can
    // write to a cell without checking the range. Its address, taken here, is what the later
    // results are compared with.
    QTableWidgetItem *dummy = view.cellItem(&table, -1, -1);
    QTableWidgetItem *item = view.cellItem(&table, row, column);
    // QTableWidget::item() returns null outside the table, so the second half of the condition
    // keeps a null result from counting as a match.
    QCOMPARE(item == table.item(row, column) && item, real);
    QCOMPARE(item == dummy, !real);
    // A write to the dummy cell shows nowhere.
    item->setText(QStringLiteral("x"));
    // For a position outside the table the list must be empty, since a single hit fails the check.
    // For a real cell the one permitted hit is the item just written.
    for (QTableWidgetItem *i : table.findItems(QStringLiteral("x"), Qt::MatchExactly))
        QVERIFY(real && i == item);
}

void TestMessageView::numberedLabelsCounts()
{
    QCOMPARE(numberedLabels(1), QStringList{"1"});
    const QStringList twelve = numberedLabels(12);
    QCOMPARE(twelve.size(), 12);
    QCOMPARE(twelve.first(), QStringLiteral("1"));
    QCOMPARE(twelve.at(8), QStringLiteral("9"));
    QCOMPARE(twelve.last(), QStringLiteral("12"));
}

void TestMessageView::setupTableShapesTheTable()
{
    MessageView view;
    QTableWidget table;
    view.setupTable(&table, {"A", "B", "C"}, {"Value"}, 4);
    QCOMPARE(table.rowCount(), 3);
    QCOMPARE(table.columnCount(), 1);
    QCOMPARE(table.verticalHeaderItem(2)->text(), QStringLiteral("C"));
    QCOMPARE(table.horizontalHeaderItem(0)->text(), QStringLiteral("Value"));
    QCOMPARE(table.columnWidth(0), 120);
    QVERIFY(table.alternatingRowColors());
    QCOMPARE(table.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.tableRowHeight(), view.fontMetrics().height() + 5);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(table.rowHeight(r), view.tableRowHeight());
        QTableWidgetItem *item = table.item(r, 0);
        QVERIFY(item);
        QCOMPARE(item->data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignHCenter | Qt::AlignVCenter));
        QVERIFY(!(item->flags() & Qt::ItemIsEditable));
        QVERIFY(item->flags() & Qt::ItemIsSelectable);
    }
    // Without rows no column width is set.
    QTableWidget empty;
    // Read from the untouched table, so that the comparison holds whatever default width the style
    // in use gives.
    const int defaultWidth = empty.horizontalHeader()->defaultSectionSize();
    view.setupTable(&empty, {}, {"Time", "ClassId"}, 2);
    QCOMPARE(empty.columnWidth(1), defaultWidth);
}

// The first view has to be closed and destroyed before the second is built, because the sizes
// travel between them through the settings and not in memory. Both get the same window size, as
// the stored sizes only fit a splitter of equal width.
void TestMessageView::splitterRestoredOnReopening()
{
    QList<int> sizes;
    {
        MessageView view;
        view.resize(964, 560);
        view.show();
        auto *splitter = view.findChild<QSplitter *>(QStringLiteral("splitter"));
        splitter->setSizes({300, 600});
        // Read back instead of assuming 300 and 600, because a splitter scales the requested sizes
        // to the room it has.
        sizes = splitter->sizes();
        view.close();
    }
    MessageView view;
    view.resize(964, 560);
    view.show();
    QCOMPARE(view.findChild<QSplitter *>(QStringLiteral("splitter"))->sizes(), sizes);
}

void TestMessageView::pagesAreWrittenWhenShownAndThrottled()
{
    // The clock is installed before the view is built, so that every moment the view notes comes
    // from the same source. It then moves only where the test adds to it; the delayed write
    // further down is reached by letting the event loop run.
    fakeNow = 5000000;
    MonotonicTimer::setSource(fakeClock);
    PageWriterProbe view;
    int pv = 0;
    int timeUtc = 0;
    // Replaces the writers of two pages by counters, so that each write can be counted without
    // looking at the tables.
    view.setPageWriter(20, [&] { ++pv; });
    view.setPageWriter(21, [&] { ++timeUtc; });
    // A page off screen keeps its copy until the user switches to it.
    view.pageChanged(20);
    QCOMPARE(pv, 0);
    treeOf(view)->setCurrentItem(itemAt(view, "NAV > PV"));
    QCOMPARE(pv, 1);
    // A page that did not change is not written again.
    treeOf(view)->setCurrentItem(itemAt(view, "NAV > TIMEUTC"));
    treeOf(view)->setCurrentItem(itemAt(view, "NAV > PV"));
    QCOMPARE(timeUtc, 0);
    QCOMPARE(pv, 1);
    // On screen, the first change after a quiet interval is written at once,
    // those within it together when it ends.
    fakeNow += MessageView::WriteIntervalMs;
    view.pageChanged(20);
    QCOMPARE(pv, 2);
    // Still inside the interval that the last write opened, which needs WriteIntervalMs to be
    // greater than 30. The two changes that follow must therefore wait and end up in one write,
    // taking the count from 2 to 3 and not to 4.
    fakeNow += 30;
    view.pageChanged(20);
    view.pageChanged(20);
    QCOMPARE(pv, 2);
    QTRY_COMPARE_WITH_TIMEOUT(pv, 3, time_limit(5000));
    // Lets other timers that are already due run first, so that a second, superfluous write would
    // show up in the count below.
    QVERIFY(let_earlier_timers_fire());
    QCOMPARE(pv, 3);
    // The refresh writes a pending change at once.
    view.pageChanged(20);
    // The clock has not moved since the last write, so this change is held back as well and the
    // refresh has something pending. The second refresh finds nothing pending and leaves the count
    // at 4.
    QCOMPARE(pv, 3);
    view.refreshPage();
    QCOMPARE(pv, 4);
    view.refreshPage();
    QCOMPARE(pv, 4);
    QCOMPARE(timeUtc, 0);
}

// ---------------------------------------------------------- highlighting

void TestMessageView::highlightingThroughTheWindowsParser_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("idle");
    QTest::addColumn<QColor>("received");
    // Idle is a different gray in each theme. In the dark one it also differs from the stale
    // colour, so there the test can tell a message that has gone stale from one that has not come
    // yet.
    QTest::newRow("light") << "light" << QColor(Qt::gray) << QColor(Qt::black);
    QTest::newRow("dark") << "dark" << QColor(Qt::darkGray) << QColor(Qt::white);
}

void TestMessageView::highlightingThroughTheWindowsParser()
{
    QFETCH(QString, theme);
    QFETCH(QColor, idle);
    QFETCH(QColor, received);
    appTheme = theme;
    MessageView *view = openInWindow();
    QVERIFY(view);
    for (QTreeWidgetItemIterator it(treeOf(*view)); *it; ++it) {
        QCOMPARE(colourOf(*it, 0), idle);
        QCOMPARE(colourOf(*it, 1), idle);
    }

    // The talker GN stands for several systems together, so the system comes from the last field:
    // the 4 leads to the BDS sub-item. A message lights its own item and every item above it, but
    // none beside it.
    feed(SimulatedStream::nmeaSentence("GNGSA,A,3,03,06,14,,,,,,,,,,1.3,0.9,0.9,4"));
    for (const char *path : {"NMEA > GSA > BDS", "NMEA > GSA", "NMEA"}) {
        QCOMPARE(colourOf(itemAt(*view, path), 0), received);
        QCOMPARE(colourOf(itemAt(*view, path), 1), received);
        QCOMPARE(ageOf(itemAt(*view, path)), 0);
    }
    for (const char *path : {"NMEA > GSA > GPS", "NMEA > GSA > GLN", "NMEA > GGA", "NAV"})
        QCOMPARE(colourOf(itemAt(*view, path)), idle);

    // A real ACK frame lights its page and the class; the NACK page stays.
    feed(SimulatedStream::keobinFrame(0x05, 0x01, InspectionRecording::ackPayload(0x06, 0x01)));
    QCOMPARE(colourOf(itemAt(*view, "ACK > ACK")), received);
    QCOMPARE(colourOf(itemAt(*view, "ACK")), received);
    QCOMPARE(colourOf(itemAt(*view, "ACK > NACK")), idle);

    // The stale colour is gray in both themes.
    agePass(*view);
    agePass(*view);
    QCOMPARE(colourOf(itemAt(*view, "ACK > ACK")), received);
    agePass(*view);
    QCOMPARE(colourOf(itemAt(*view, "ACK > ACK")), QColor(Qt::gray));
    QCOMPARE(colourOf(itemAt(*view, "ACK > NACK")), idle);
    QCOMPARE(ageOf(itemAt(*view, "ACK > NACK")), -1);
}

void TestMessageView::ageingTurnsStaleAtTheThirdPass()
{
    MessageView view;
    QTreeWidgetItem *gga = itemAt(view, "NMEA > GGA");
    QTreeWidgetItem *nmea = itemAt(view, "NMEA");
    view.onNmeaGGA(nmea_gga());
    QCOMPARE(colourOf(gga), QColor(Qt::black));
    QCOMPARE(colourOf(itemAt(view, "NMEA > GLL")), QColor(Qt::gray));
    for (int pass = 1; pass <= 5; ++pass) {
        agePass(view);
        QCOMPARE(ageOf(gga), pass);
        QCOMPARE(ageOf(nmea), pass);
        // The colour changes when the age reaches 3, and the count goes on beyond that. The class
        // item ages in step with its message because the same message lit both.
        QCOMPARE(colourOf(gga), pass >= 3 ? QColor(Qt::gray) : QColor(Qt::black));
        QCOMPARE(colourOf(gga, 1), colourOf(gga));
    }
    // A message within two seconds keeps the item lit.
    view.onNmeaGGA(nmea_gga());
    // Each round takes the age to 2 and then back to 0, so 3 is not reached although eight passes
    // run in all.
    for (int pass = 0; pass < 4; ++pass) {
        agePass(view);
        agePass(view);
        view.onNmeaGGA(nmea_gga());
        QCOMPARE(colourOf(gga), QColor(Qt::black));
    }
    // Pages no item has are ignored.
    view.markReceived(71);
    view.markReceived(-1);
}

void TestMessageView::ageLabel()
{
    MessageView view;
    auto *label = view.findChild<QLabel *>(QStringLiteral("labelTimestamp"));
    // Without a current item the label keeps its text.
    label->setText(QStringLiteral("keep"));
    tick(view);
    QCOMPARE(label->text(), QStringLiteral("keep"));

    // GLL has not been received, so its age is -1 and the label is cleared, unlike above, where
    // nothing is selected and the text is left alone.
    treeOf(view)->setCurrentItem(itemAt(view, "NMEA > GLL"));
    tick(view);
    QCOMPARE(label->text(), QString());

    // Received just after a pass: the label counts the passes since.
    QVERIFY(tickToAgeingPass(view));
    view.onNmeaGLL(nmea_gll());
    tick(view);
    QCOMPARE(label->text(), QStringLiteral("0s"));
    agePass(view);
    agePass(view);
    agePass(view);
    tick(view);
    QCOMPARE(label->text(), QStringLiteral("3s"));
}

void TestMessageView::ackIndicatorHiddenAfterThreeSeconds()
{
    fakeNow = 1000000;
    // Set before the view is built, because the first three seconds are counted from the view's
    // start, before any answer has come.
    MonotonicTimer::setSource(fakeClock);
    MessageView view;
    // isVisible() is false for every child of a hidden window, so without this the checks below
    // could not tell when the indicator itself is hidden.
    view.show();
    auto *indicator = view.findChild<QLabel *>(QStringLiteral("labelAck"));
    QCOMPARE(indicator->statusTip(), QStringLiteral("Indicator of ACK or NACK"));
    // The limit is inclusive: at 3000 ms the indicator is still there and at 3001 ms it is gone.
    // It is hidden by the periodic tick, so moving the clock alone has no effect.
    fakeNow += 3000;
    tick(view);
    QVERIFY(indicator->isVisible());
    fakeNow += 1;
    tick(view);
    QVERIFY(!indicator->isVisible());

    view.onAckAck(AckAck{0x06, 0x01, {0, 0}});
    QCOMPARE(indicator->pixmap().toImage(), iconImage(":/gfx/valid.png"));
    QCOMPARE(indicator->pixmap().size(), QSize(16, 16));
    tick(view);
    QVERIFY(indicator->isVisible());
    // A NACK 2 s later replaces the icon and extends the time.
    fakeNow += 2000;
    view.onAckNAck(AckNAck{0x4E, 0x13, {0, 0}});
    QCOMPARE(indicator->pixmap().toImage(), iconImage(":/gfx/invalid.png"));
    // This is 5000 ms after the ACK but 3000 ms after the NACK. The indicator can only be visible
    // still if the second answer started the time anew.
    fakeNow += 3000;
    tick(view);
    QVERIFY(indicator->isVisible());
    fakeNow += 1;
    tick(view);
    QVERIFY(!indicator->isVisible());
}

// ----------------------------------------------------------- rate control

void TestMessageView::rateRequests_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("request"); // a menu entry, or "double click"
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("GGA on") << "NMEA > GGA"
                            << "Turn on" << QByteArray::fromHex("bace040006014e00010052000701");
    QTest::newRow("GSA off") << "NMEA > GSA"
                             << "Turn off" << QByteArray::fromHex("bace040006014e02000052020601");
    QTest::newRow("GSV once") << "NMEA > GSV"
                              << "Single shot"
                              << QByteArray::fromHex("bace040006014e03ffff52030501");
    QTest::newRow("MEASX menu") << "RXM > MEASX"
                                << "Turn on" << QByteArray::fromHex("bace040006010310010007100701");
    QTest::newRow("NAV PV double click")
        << "NAV > PV"
        << "double click" << QByteArray::fromHex("bace040006010103ffff05030501");
    QTest::newRow("MEASX double click")
        << "RXM > MEASX"
        << "double click" << QByteArray::fromHex("bace040006010310ffff07100501");
    // The sub-items expect exactly the frame of MEASX itself, since they stand for parts of one
    // message and have no id of their own to ask for.
    QTest::newRow("MEASX 0 double click")
        << "RXM > MEASX > 0"
        << "double click" << QByteArray::fromHex("bace040006010310ffff07100501");
    QTest::newRow("MEASX 1 double click")
        << "RXM > MEASX > 1"
        << "double click" << QByteArray::fromHex("bace040006010310ffff07100501");
    QTest::newRow("GSA GPS double click")
        << "NMEA > GSA > GPS"
        << "double click" << QByteArray::fromHex("bace040006014e02ffff52020501");
    // This expected frame comes from makeCfgMsgFrame(), so the row checks the class, id and rate
    // that the view picks. The encoding is pinned by the hex rows above.
    QTest::newRow("AID HUI double click") << "AID > HUI"
                                          << "double click" << makeCfgMsgFrame(0x0B, 0x03, 0xFFFF);
}

void TestMessageView::rateRequests()
{
    QFETCH(QString, path);
    QFETCH(QString, request);
    QFETCH(QByteArray, frame);
    MessageView view;
    view.resize(964, 800);
    view.show();
    // The item positions are only reliable once the window is laid out and on screen, so this has
    // to come before the point is worked out.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    treeOf(view)->expandAll();
    QSignalSpy sent(&view, &MessageView::sendMessage);
    QTreeWidgetItem *item = itemAt(view, path);
    const QPoint pt = centreOf(view, item);
    if (request == QLatin1String("double click")) {
        doubleClick(treeOf(view)->viewport(), pt);
    } else {
        // Emitting the signal directly stands in for a right click. The menu may appear a little
        // later, so the test waits for it, and the menu must not block, or the lines after this
        // one would not be reached.
        Q_EMIT treeOf(view)->customContextMenuRequested(pt);
        QMenu *menu = view.treeContextMenu();
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), time_limit(5000));
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        QCOMPARE(actions[0]->text(), QStringLiteral("Turn on"));
        QCOMPARE(actions[1]->text(), QStringLiteral("Turn off"));
        QCOMPARE(actions[2]->text(), QStringLiteral("Single shot"));
        for (QAction *a : actions)
            if (a->text() == request)
                a->trigger();
        menu->hide();
    }
    // Exactly one request per action: a frame sent twice fails here even if its bytes are right.
    // The 14 bytes checked below are 2 of sync, 2 of length, 2 of class and id, 4 of payload and 4
    // of checksum.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toByteArray(), frame);
    QCOMPARE(frame.size(), 14);
}

void TestMessageView::noMenuAndNoSend_data()
{
    QTest::addColumn<QString>("path"); // empty: below the last item
    QTest::newRow("class item") << "NAV";
    QTest::newRow("ACK item") << "ACK > NACK";
    QTest::newRow("ACK class") << "ACK";
    QTest::newRow("GSV sub-item") << "NMEA > GSV > GLN";
    QTest::newRow("MEASX sub-item") << "RXM > MEASX > 1";
    QTest::newRow("empty space") << "";
}

void TestMessageView::noMenuAndNoSend()
{
    QFETCH(QString, path);
    MessageView view;
    view.resize(964, 800);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTreeWidget *tree = treeOf(view);
    tree->expandAll();
    QSignalSpy sent(&view, &MessageView::sendMessage);
    // Collapsing leaves just the nine class rows, so there is free space below the last one, AID,
    // for the point chosen next.
    if (path.isEmpty())
        tree->collapseAll();
    const QPoint pt = path.isEmpty()
                          ? QPoint(10, tree->visualItemRect(tree->topLevelItem(8)).bottom() + 20)
                          : centreOf(view, itemAt(view, path));
    // Guards the test itself: the point must hit an item exactly when a path was given. Otherwise
    // the empty-space row could pass by accident on an item that happens to have no menu.
    QVERIFY(path.isEmpty() == (tree->itemAt(pt) == nullptr));
    Q_EMIT tree->customContextMenuRequested(pt);
    // The menu may open with a delay, so pending events are handled before its absence is taken as
    // a result.
    QCoreApplication::processEvents();
    QVERIFY(!view.treeContextMenu()->isVisible());
    QVERIFY(view.treeContextMenu()->actions().isEmpty());
    // Sub-items still ask for their message; the others send nothing.
    const bool sends = path.contains(QLatin1String("MEASX")) || path.contains("GSV > ");
    doubleClick(tree->viewport(), pt);
    QCOMPARE(sent.size(), sends ? 1 : 0);
    // The GSA and GSV group items send nothing on a double click.
    tree->expandAll();
    sent.clear();
    doubleClick(tree->viewport(), centreOf(view, itemAt(view, "NMEA > GSA")));
    doubleClick(tree->viewport(), centreOf(view, itemAt(view, "NMEA > GSV")));
    QCOMPARE(sent.size(), 0);
}

// Follows a request along its whole way: from the view's slot through the window to the serial
// port, and out at the other end of the pseudo-terminal.
void TestMessageView::rateRequestReachesTheReceiver()
{
    PtyPair pty;
    SimulatedReceiver receiver;
    QVERIFY(pty.start());
    QVERIFY(receiver.attachPty(pty.peerEnd()));
    MessageView *view = openInWindow();
    QVERIFY(view);
    // Counts what the window passes on to the receiver, so the dropped request and the sent one
    // can be told apart: the count stays 0 until the port is open and then goes to 1.
    QSignalSpy written(window, &ShellWindow::broadcastSendToReceiver);
    // Without an open port the request is built and dropped.
    QMetaObject::invokeMethod(view, "on_treeWidget_itemDoubleClicked",
                              Q_ARG(QTreeWidgetItem *, itemAt(*view, "NAV > PV")), Q_ARG(int, 0));
    QCOMPARE(written.size(), 0);

    // Choosing the port from the menu opens it.
    QAction port(pty.appEnd());
    port.setData(pty.appEnd());
    QVERIFY(QMetaObject::invokeMethod(window, "onSerialPortSelected", Q_ARG(QAction *, &port)));
    QVERIFY(window->serialPortObject()->isOpen());
    QMetaObject::invokeMethod(view, "on_treeWidget_itemDoubleClicked",
                              Q_ARG(QTreeWidgetItem *, itemAt(*view, "NAV > PV")), Q_ARG(int, 0));
    const QByteArray frame = QByteArray::fromHex("bace040006010103ffff05030501");
    // Waits for as many bytes as the frame has, because serial data may arrive in pieces. The
    // comparison that follows covers everything received, so an extra byte in front would fail
    // too.
    QVERIFY(receiver.waitForReceived(frame.size()));
    QCOMPARE(receiver.received(), frame);
    QCOMPARE(written.size(), 1);
}

// -------------------------------------------------------------- ACK log

void TestMessageView::ackRows()
{
    MessageView *view = openInWindow();
    QVERIFY(view);
    QTableWidget *acks = view->pageWidgets().tableWidgetAckAck;
    QTableWidget *nacks = view->pageWidgets().tableWidgetAckNAck;
    QCOMPARE(acks->rowCount(), 0);
    QCOMPARE(acks->columnCount(), 3);
    QCOMPARE(acks->horizontalHeaderItem(2)->text(), QStringLiteral("SubClassId"));

    const QTime before = QTime::currentTime();
    feed(SimulatedStream::keobinFrame(0x05, 0x01, InspectionRecording::ackPayload(0x06, 0x01)));
    feed(SimulatedStream::keobinFrame(0x05, 0x01, InspectionRecording::ackPayload(0x0B, 0x01)));
    // The NACK is fed last because the indicator checked at the end shows the latest answer. Fed
    // earlier, it would be replaced by the icon for ACK.
    feed(SimulatedStream::keobinFrame(0x05, 0x00, InspectionRecording::ackPayload(0x4E, 0x13)));
    const QTime after = QTime::currentTime();
    QCOMPARE(acks->rowCount(), 2);
    QCOMPARE(nacks->rowCount(), 1);
    const QStringList expected[] = {{"0x06", "0x01"}, {"0x0B", "0x01"}};
    for (int r = 0; r < 2; ++r) {
        const QTime at = QTime::fromString(acks->item(r, 0)->text(), QStringLiteral("hh:mm:ss"));
        QVERIFY2(at.isValid(), qPrintable(acks->item(r, 0)->text()));
        // The cell holds whole seconds, so the lower bound is cut to the full second too. With a
        // start at 12:00:05.700 the cell reads 12:00:05, which would otherwise seem to lie before
        // the start.
        QVERIFY(at >= before.addMSecs(-before.msec()) && at <= after);
        QCOMPARE(acks->item(r, 1)->text(), expected[r][0]);
        QCOMPARE(acks->item(r, 2)->text(), expected[r][1]);
        QCOMPARE(acks->rowHeight(r), view->tableRowHeight());
        for (int c = 0; c < 3; ++c) {
            // These cells are enabled and nothing more, so unlike the cells that setupTable()
            // makes they can be neither selected nor edited.
            QCOMPARE(acks->item(r, c)->flags(), Qt::ItemIsEnabled);
            QCOMPARE(acks->item(r, c)->textAlignment(), int(Qt::AlignCenter));
        }
    }
    QCOMPARE(nacks->item(0, 1)->text(), QStringLiteral("0x4E"));
    QCOMPARE(nacks->item(0, 2)->text(), QStringLiteral("0x13"));
    auto *indicator = view->findChild<QLabel *>(QStringLiteral("labelAck"));
    QCOMPARE(indicator->pixmap().toImage(), iconImage(":/gfx/invalid.png"));
    QVERIFY(indicator->text().isEmpty());
}

void TestMessageView::ackRowsAreCapped()
{
    MessageView view;
    QTableWidget *acks = view.pageWidgets().tableWidgetAckAck;
    // Spreads the running number over both bytes, low byte first, so that each row can be
    // recognised: 0x0102 becomes 0x02 and 0x01. This needs AckRowLimit + 1 to fit in 16 bits, as
    // the high byte is masked here but not in the check at the end.
    for (int i = 0; i < MessageView::AckRowLimit + 2; ++i)
        view.onAckAck(AckAck{uint8_t(i & 0xFF), uint8_t((i >> 8) & 0xFF), {0, 0}});
    QCOMPARE(acks->rowCount(), int(MessageView::AckRowLimit));
    // The two oldest went; the newest is last.
    QCOMPARE(acks->item(0, 1)->text(), QStringLiteral("0x02"));
    const int last = MessageView::AckRowLimit + 1;
    QCOMPARE(acks->item(acks->rowCount() - 1, 1)->text(), QString::asprintf("0x%02X", last & 0xFF));
    QCOMPARE(acks->item(acks->rowCount() - 1, 2)->text(), QString::asprintf("0x%02X", last >> 8));
}

// ------------------------------------------------------------ name lists

void TestMessageView::nameLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("fix 7") << "fixMode" << 7 << "7(3D)";
    QTest::newRow("fix 8") << "fixMode" << 8 << "8(GNSS+DR)";
    QTest::newRow("fix 9") << "fixMode" << 9 << "9(Unkown)";
    QTest::newRow("fix 255") << "fixMode" << 255 << "255(Unkown)";
    QTest::newRow("fix -1") << "fixMode" << -1 << "-1(Unkown)";
    QTest::newRow("tow 0") << "towFlag" << 0 << "0(Invalid)";
    QTest::newRow("wn 2") << "wnFlag" << 2 << "2(From SVs)";
    QTest::newRow("source 4") << "timeSource" << 4 << "4(IRNSS)";
    QTest::newRow("source 5") << "timeSource" << 5 << "5(Unkown)";
    QTest::newRow("date 3") << "dateValid" << 3 << "3(Reliable)";
    QTest::newRow("base 1") << "timeBase" << 1 << "1(GNSS)";
    QTest::newRow("ref 2") << "refTimeSystem" << 2 << "2(GLN)";
    QTest::newRow("utc 1") << "utcFlag" << 1 << "1(Unknown)";
    QTest::newRow("utc 4") << "utcFlag" << 4 << "4(Unkown)";
    QTest::newRow("valid 4") << "timeValid" << 4 << "4(?)";
    QTest::newRow("valid 6") << "timeValid" << 6 << "6(?)";
    QTest::newRow("valid 7") << "timeValid" << 7 << "7(Sate(checked))";
    QTest::newRow("pps 1") << "ppsValid" << 1 << "1(Not satisfied)";
    QTest::newRow("ambi 1") << "msAmbiguity" << 1 << "1(<10ms)";
    QTest::newRow("gnss 3") << "gnssShort" << 3 << "3(GAL)";
    QTest::newRow("gnss 4") << "gnssShort" << 4 << "4(Unkown)";
}

void TestMessageView::nameLists()
{
    QFETCH(QString, list);
    QFETCH(int, value);
    QFETCH(QString, text);
    const QMap<QString, const QStringList *> lists = {
        {"fixMode", &fixModeNames},
        {"towFlag", &towFlagNames},
        {"wnFlag", &wnFlagNames},
        {"timeSource", &timeSourceNames},
        {"dateValid", &dateValidNames},
        {"timeBase", &timeBaseNames},
        {"refTimeSystem", &refTimeSystemNames},
        {"utcFlag", &utcFlagNames},
        {"timeValid", &timeValidNames},
        {"ppsValid", &ppsValidNames},
        {"msAmbiguity", &msAmbiguityNames},
        {"gnssShort", &gnssShortNames},
    };
    // A row must name one of the keys above: an unknown key makes value() return a null pointer,
    // which is dereferenced here.
    const QStringList &names = *lists.value(list);
    QCOMPARE(MessageView::enumText(names, value), text);
    // Takes the name out of the expected text, from the first bracket up to the last character. In
    // "7(Sate(checked))" this leaves "Sate(checked)", so brackets inside a name survive.
    const QString name = text.mid(text.indexOf('(') + 1).chopped(1);
    QCOMPARE(MessageView::nameAt(names, value), name);
}

// Bits 0 to 6 each have a name, joined in bit order. Bit 7 has none but stays in the number: 133
// is 128 + 4 + 1 and gives GPS and GLN, while 128 alone gives empty brackets.
void TestMessageView::systemFlags_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "0()";
    QTest::newRow("1") << 1 << "1(GPS)";
    QTest::newRow("3") << 3 << "3(GPS+BDS)";
    QTest::newRow("127") << 127 << "127(GPS+BDS+GLN+GAL+QZS+SBS+IRN)";
    QTest::newRow("128") << 128 << "128()";
    QTest::newRow("133") << 133 << "133(GPS+GLN)";
    QTest::newRow("255") << 255 << "255(GPS+BDS+GLN+GAL+QZS+SBS+IRN)";
}

void TestMessageView::systemFlags()
{
    QFETCH(int, mask);
    QFETCH(QString, text);
    QCOMPARE(MessageView::systemFlagsText(mask), text);
}

// ----------------------------------------------------- generated recording

// The recording's list matches its bytes, and the window's parsers take
// every message of it.
void TestMessageView::recordingListsWhatItMade()
{
    // Ten epochs a second, so 110 of them run from second 0 to second 10.9. That is just long
    // enough to hold the second ACK, at second 10.
    InspectionRecording recording(10);
    const QByteArray stream = recording.epochs(110);
    for (const InspectionRecording::Message &m : recording.messages())
        QCOMPARE(stream.mid(m.offset, m.bytes.size()), m.bytes);
    QCOMPARE(recording.messages("NAV-PV").size(), 110);
    QCOMPARE(recording.messages("ACK-ACK").size(), 2);  // seconds 0 and 10
    QCOMPARE(recording.messages("ACK-NACK").size(), 1); // second 5
    QCOMPARE(recording.messages("GSA").size(), 4 * 110);

    MessageView *view = openInWindow();
    QVERIFY(view);
    QList<NavPv> pvs;
    // Connected before the feed, since the parsers signal each message as it is taken. The lambdas
    // refer to local variables, so nothing may be fed to this window after the function has
    // returned; cleanup() then destroys it.
    connect(window->findChild<KeobinParser *>(), &KeobinParser::broadcastNavPv, this,
            [&](const NavPv &pv) { pvs.append(pv); });
    int ggas = 0;
    connect(window->findChild<NmeaParser *>(), &NmeaParser::broadcastNmeaGGA, this,
            [&](const nmea_gga &) { ++ggas; });
    feed(stream);
    QCOMPARE(ggas, 110);
    QCOMPARE(pvs.size(), 110);
    // The record's fields read what was written at the payload offsets.
    const NavPv &pv = pvs.at(37);
    QCOMPARE(quint32(pv.RunTime), quint32(1000 + 37 * 100));
    QCOMPARE(int(pv.PosValid), 7);
    QCOMPARE(float(pv.HAcc), 4.0f);
    QCOMPARE(double(pv.Longitude), 121.4737 + 0.00001 * 3.7);
    QCOMPARE(view->pageWidgets().tableWidgetAckNAck->rowCount(), 1);
    QCOMPARE(view->pageWidgets().tableWidgetAckAck->rowCount(), 2);
    for (const char *path : {"NMEA > GSV > GLN", "NMEA > DHV", "NAV > PV", "ACK > NACK"})
        QCOMPARE(colourOf(itemAt(*view, path)), QColor(Qt::black));
    // A message the recording does not contain, as a check that the lit items above were not
    // simply all lit.
    QCOMPARE(colourOf(itemAt(*view, "NAV > SUV")), QColor(Qt::gray));
}

// The view in the window with the recording replayed: received, stale and
// idle items, the banner, the ACK page and icon, and the rate menu. With
// ORBALYX_SCREENSHOT_DIR set (scripts/view-screenshots.sh, under Xvfb) it
// saves the window and the screen in the theme and language of
// ORBALYX_THEME and ORBALYX_LANGUAGE, replaying ORBALYX_SAMPLE first.
void TestMessageView::looksFinished()
{
    // Must come before the window is opened, because it may change the theme and language that the
    // view is built with.
    const QString dir = applyScreenshotAppearance();
    // The window's own settings start empty; the appearance stays.
    MessageView *view = openInWindow();
    QVERIFY(view);
    window->resize(1300, 800);
    window->findChild<QMdiArea *>()->activeSubWindow()->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QByteArray stream;
    const QByteArray samplePath = qgetenv("ORBALYX_SAMPLE");
    if (!samplePath.isEmpty()) {
        QFile f(QString::fromLocal8Bit(samplePath));
        QVERIFY2(f.open(QIODevice::ReadOnly), samplePath.constData());
        stream = f.readAll();
    }
    InspectionRecording recording(1);
    stream += recording.epochs(12);
    // Fed in pieces, so a message is often cut at a piece boundary and the parser has to join it.
    // Handling events in between lets the window draw and its own timers run, which may also move
    // the ageing count.
    for (qsizetype at = 0; at < stream.size(); at += 4096) {
        feed(stream.mid(at, 4096));
        QCoreApplication::processEvents();
    }
    // Then only GGA and NAV-PV for three seconds: the rest turns stale.
    for (int second = 0; second < 3; ++second) {
        for (const InspectionRecording::Message &m : recording.messages())
            if (m.epoch == 0 && (m.name == "GGA" || m.name == "NAV-PV"))
                feed(m.bytes);
        agePass(*view);
    }
    // Sent after the passes so that the ACK item and its icon are fresh in the picture.
    feed(SimulatedStream::keobinFrame(0x05, 0x01, InspectionRecording::ackPayload(0x06, 0x01)));
    QTreeWidget *tree = treeOf(*view);
    tree->expandAll();
    tree->setCurrentItem(itemAt(*view, "ACK > ACK"));
    // Brings the label for the selected item up to date. Should this tick happen to run an ageing
    // pass, GGA only reaches age 2 and is still lit for the check below.
    tick(*view);
    QCOMPARE(colourOf(itemAt(*view, "NMEA > GGA")), receivedColourOf(appTheme));
    QCOMPARE(colourOf(itemAt(*view, "NMEA > RMC")), QColor(Qt::gray));
    QVERIFY(view->findChild<QLabel *>(QStringLiteral("labelAck"))->isVisible());
    QCOMPARE(view->findChild<QLabel *>(QStringLiteral("labelBanner"))->text(),
             QStringLiteral("ACK > ACK"));
    Q_EMIT tree->customContextMenuRequested(centreOf(*view, itemAt(*view, "NMEA > GSV")));
    QTRY_VERIFY_WITH_TIMEOUT(view->treeContextMenu()->isVisible(), time_limit(5000));
    QVERIFY(let_earlier_timers_fire(100));

    const QImage img = window->grab().toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 3)
        for (int x = 0; x < img.width(); x += 3)
            colours.insert(img.pixel(x, y));
    // Samples every third pixel in both directions. More than eight colours tells a drawn window
    // from a blank or evenly filled one, without tying the test to exact pixels.
    QVERIFY(colours.size() > 8);
    if (!dir.isEmpty()) {
        const QString base =
            QStringLiteral("%1-%2-MessageView-states").arg(appTheme, screenshotLanguage());
        img.save(QDir(dir).filePath(base + QStringLiteral(".png")));
        if (qEnvironmentVariableIsSet("ORBALYX_SCREEN_GRAB"))
            QCOMPARE(QProcess::execute(QStringLiteral("import"),
                                       {QStringLiteral("-window"), QStringLiteral("root"),
                                        QDir(dir).filePath(base + QStringLiteral("-screen.png"))}),
                     0);
    }
    view->treeContextMenu()->hide();
}

// Creates the application object that the widgets need and runs the test slots. The class is
// declared in a source file, so the moc output has to be included after it, or its meta-object
// would not be linked.
QTEST_MAIN(TestMessageView)
#include "tst_messageview.moc"

/*
 * Builds a tree of message classes and messages beside a stack of pages, lights a tree item when
 * its message arrives and writes the page on show at a limited rate. The page number joins it all:
 * the tree's build order gives it out, and it indexes the stacked widget, the items, the writers
 * and the dirty and lit marks. New data marks a page dirty through pageChanged, which writes a
 * visible page at once or by timer, while a hidden page is written when its item is selected. A
 * second timer ages the lit items, greys them and updates the labels.
 */
#include "MessageView.h"
#include "ui_MessageView.h"

#include "appearance.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QTimerEvent>
#include <QTreeWidget>
#include <algorithm>
#include <iterator>

namespace {

// Ticks of the ageing timer, counted across every view of the run, so a
// reopened view keeps the phase of the once-a-second pass.
unsigned tickCount = 0;

// The order of these tables matters as much as their contents: each entry takes the next page
// number as the tree is built. Inserting an entry moves every later page by one, so the stacked
// pages, the page constants and the page number in the constructor must move with it.
const MessageEntry nmeaEntries[] = {
    {0x00, "GGA"}, {0x01, "GLL"}, {0x02, "GSA"}, {0x03, "GSV"}, {0x04, "RMC"},
    {0x05, "VTG"}, {0x08, "ZDA"}, {0x13, "DHV"}, {0x07, "GST"},
};
const MessageEntry navEntries[] = {
    {0x00, "STATUS"}, {0x01, "DOP"},    {0x02, "SOL"},     {0x03, "PV"},      {0x10, "TIMEUTC"},
    {0x11, "CLOCK"},  {0x13, "CLOCKB"}, {0x20, "GPSINFO"}, {0x21, "BDSINFO"}, {0x22, "GLNINFO"},
    {0x06, "IMUATT"}, {0x30, "PT"},     {0x31, "SUV"},     {0x32, "SATINFO"}, {0x33, "SVT"},
};
const MessageEntry nav2Entries[] = {
    {0x01, "DOP"},      {0x02, "SOL"}, {0x03, "PVH"}, {0x04, "SAT"},
    {0x05, "TIME-UTC"}, {0x07, "CLK"}, {0x08, "TP"},
};
const MessageEntry timEntries[] = {{0x00, "TP"}, {0x30, "DTSYS"}};
const MessageEntry rxmEntries[] = {{0x10, "MEASX"}, {0x11, "SVPOS"}, {0x07, "SENSOR"}};
const MessageEntry ackEntries[] = {{0x00, "NACK"}, {0x01, "ACK"}};
const MessageEntry msgEntries[] = {
    {0x00, "BDSUTC"}, {0x01, "BDSION"}, {0x02, "BDSEPH"}, {0x05, "GPSUTC"}, {0x06, "GPSION"},
    {0x07, "GPSEPH"}, {0x08, "GLNEPH"}, {0x20, "SFGPS"},  {0x21, "SFBDS"},  {0x22, "SFGLN"},
};
const MessageEntry monEntries[] = {{0x04, "VER"}, {0x09, "HW"}, {0x0A, "VER1"}, {0x00, "CWI"}};
const MessageEntry aidEntries[] = {{0x01, "INI"}, {0x03, "HUI"}};

// One class row of the tree with its messages. The entries are pointed to, not copied, so they
// must outlive the tree build; here they are static arrays.
struct class_def
{
    const char *name;
    unsigned value;
    const MessageEntry *entries;
    int count;
};

// N is deduced from the array, so the count follows when an entry is added to a table.
template <int N>
constexpr class_def classDef(const char *name, unsigned value, const MessageEntry (&entries)[N])
{
    return {name, value, entries, N};
}

const class_def keobinClasses[] = {
    classDef("NAV", 0x01, navEntries), classDef("NAV2", 0x11, nav2Entries),
    classDef("TIM", 0x02, timEntries), classDef("RXM", 0x03, rxmEntries),
    classDef("ACK", 0x05, ackEntries), classDef("MSG", 0x08, msgEntries),
    classDef("MON", 0x0A, monEntries), classDef("AID", 0x0B, aidEntries),
};

// Pages whose items have sub-items: NMEA GSA and GSV per constellation,
// RXM-MEASX per antenna.
enum
{
    // Numbers from a walk of the tree, parents before children. NMEA is 0, GGA 1 and GLL 2, so GSA
    // is 3; its three systems take 4 to 6, which makes GSV 7. RXM itself is 43, so its first
    // message is 44.
    PageGsa = 3,
    PageGsv = 7,
    PageMeasX = 44
};

// Any theme name other than "light" gets the dark colours.
bool lightTheme()
{
    return appTheme == QLatin1String("light");
}

QColor idleColour()
{
    return lightTheme() ? QColor(Qt::gray) : QColor(Qt::darkGray);
}

QColor receivedColour()
{
    return lightTheme() ? QColor(Qt::black) : QColor(Qt::white);
}

// In the light theme this equals the idle colour, so a stale item looks like one that never
// received anything; only its age tells them apart.
QColor staleColour()
{
    return QColor(Qt::gray);
}

// Colours and ages of several items change at once; the tree's model would
// announce every role of every item, each a repaint request. Quiet while
// they change, the tree is repainted once afterwards.
class TreeBatch
{
public:
    // blockSignals returns the earlier state, which the destructor puts back, so a batch inside
    // another does not unblock the model too early. Do not add, remove or move items within a
    // batch: the view would not hear of it.
    explicit TreeBatch(QTreeWidget *tree) : tree(tree), blocked(tree->model()->blockSignals(true))
    {
    }
    ~TreeBatch()
    {
        tree->model()->blockSignals(blocked);
        tree->viewport()->update();
    }

private:
    QTreeWidget *tree;
    bool blocked;
};

} // namespace

MessagePageState::~MessagePageState() = default;

QStringList numberedLabels(int n)
{
    QStringList labels;
    labels.reserve(n);
    for (int i = 1; i <= n; ++i)
        labels.append(QString::number(i));
    return labels;
}

// The order counts: the pages must exist before one is selected or set up, and rowHeight must be
// known before setupPages, because the tables take their row heights from it.
MessageView::MessageView(QWidget *parent) : QWidget(parent), ui(new Ui::MessageView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    message_pages_build(ui->stackedWidget, pages);
    // Counted through the tree, page 39 is NAV2 TP.
    ui->stackedWidget->setCurrentIndex(39);
    rowHeight = fontMetrics().height() + 5;
    treeMenu = new QMenu(this);
    ui->labelAck->setStatusTip(tr("Indicator of ACK or NACK"));
    // Started here so that timerEvent has a valid time to compare; the ACK label can therefore
    // show during the first three seconds as well.
    ackElapsed.restart();
    setWindowIcon(QIcon(QStringLiteral(":/gfx/treeview.png")));
    setWindowTitle(tr("Message View"));
    buildMessageTree();
    setupPages();
    // Five of these ticks make the one-second step by which the items age.
    timerId = startTimer(200, Qt::CoarseTimer);
    pages.widgetMeasXGps->setStatusTip(tr("GPS satellites. Left-0, Right-1."));
    pages.widgetMeasXBds->setStatusTip(tr("BDS satellites. Left-0, Right-1."));
    const QByteArray splitterState =
        settings.value(QStringLiteral("MessageView/SplitterSizes")).toByteArray();
    // Nothing is stored before the first close; the splitter then keeps the layout it was built
    // with.
    if (!splitterState.isEmpty())
        ui->splitter->restoreState(splitterState);
}

MessageView::~MessageView()
{
    // This frees only the struct of pointers; the widgets are children of the view and go with it.
    delete ui;
}

// ------------------------------------------------------------------ tree

void MessageView::buildMessageTree()
{
    QTreeWidget *tree = ui->treeWidget;
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setFont(font());
    qDebug() << "MessageView Tree Widget Font" << tree->font() << font();
    tree->setHeaderHidden(true);
    tree->setColumnCount(2);
    const QFontMetrics metrics(tree->font());
    tree->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("XXX-XXX-XXXXXXXX")));
    tree->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("XX XX ")));
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QTreeWidget::customContextMenuRequested, this,
            &MessageView::onPopupTreeWidgetMenu);

    // Counts through the whole build and is passed by reference, so each item made, class, message
    // or sub-item, takes one number.
    unsigned pageCounter = 0;
    QTreeWidgetItem *nmea = addClassItem(tree, QStringLiteral("NMEA"), 0x4E, pageCounter);
    for (const MessageEntry &entry : nmeaEntries) {
        QTreeWidgetItem *item =
            addPageItem(nmea, QString::fromLatin1(entry.name), int(entry.id), pageCounter);
        const int page = item->data(0, PageRole).toInt();
        // The sub-items must be added right here, before the next message, to get the numbers
        // directly after their parent: 4 to 6 under GSA, 8 to 10 under GSV.
        if (page == PageGsa || page == PageGsv)
            for (const char *system : {"GPS", "BDS", "GLN"})
                addPageItem(item, QString::fromLatin1(system), int(entry.id), pageCounter);
    }
    for (const class_def &cls : keobinClasses) {
        QTreeWidgetItem *item =
            addClassItem(tree, QString::fromLatin1(cls.name), cls.value, pageCounter);
        addMessageItems(item, cls.entries, cls.count, pageCounter);
    }
    // Catches tables and pages that no longer agree in number, in debug builds only. Elsewhere the
    // bounds checks on itemOfPage keep surplus items from being stored past its end.
    Q_ASSERT(pageCounter == MessagePageCount);
    // An age that was never set reads as 0, which means just received, so every item needs its -1
    // before the first message or ageing pass.
    clearAllHighlights();
}

// The id stored here is read back by addPageItem for the messages' second column, so the class
// item must be complete before its messages are added.
QTreeWidgetItem *MessageView::addClassItem(QTreeWidget *tree, const QString &name, unsigned value,
                                           unsigned &pageCounter)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, name);
    item->setText(1, QString::asprintf("%02X", value));
    item->setData(0, PageRole, int(pageCounter));
    item->setData(0, IdRole, int(value));
    item->setData(0, NameRole, name);
    item->setSizeHint(0, QSize(0, 16));
    if (pageCounter < MessagePageCount)
        itemOfPage[pageCounter] = item;
    ++pageCounter;
    tree->addTopLevelItem(item);
    return item;
}

void MessageView::addMessageItems(QTreeWidgetItem *classItem, const MessageEntry *entries,
                                  int count, unsigned &pageCounter)
{
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *item = addPageItem(classItem, QString::fromLatin1(entries[i].name),
                                            int(entries[i].id), pageCounter);
        // Recognised by page number, not by name: page 44 gets its two antennas as 45 and 46.
        if (item->data(0, PageRole).toInt() == PageMeasX)
            for (const char *antenna : {"0", "1"})
                addPageItem(item, QString::fromLatin1(antenna), int(entries[i].id), pageCounter);
    }
}

// A message item (under a class item) shows class and id in column 1 and
// takes the fixed row height; a sub-item under a message item shows neither.
QTreeWidgetItem *MessageView::addPageItem(QTreeWidgetItem *parent, const QString &name, int id,
                                          unsigned &pageCounter)
{
    auto *item = new QTreeWidgetItem(parent);
    item->setText(0, name);
    item->setData(0, PageRole, int(pageCounter));
    item->setData(0, IdRole, id);
    item->setData(0, NameRole, name);
    // A parent without a parent of its own is a class item, so this item is a message. SOL under
    // NAV shows "01 02".
    if (!parent->parent()) {
        item->setText(
            1, QString::asprintf("%02X %02X", parent->data(0, IdRole).toUInt(), unsigned(id)));
        item->setSizeHint(0, QSize(0, 16));
    }
    if (pageCounter < MessagePageCount)
        itemOfPage[pageCounter] = item;
    ++pageCounter;
    return item;
}

// Recurses up to the class item and joins the names on the way back, for example "NMEA > GSA >
// GPS".
QString MessageView::itemPath(QTreeWidgetItem *item)
{
    const QString name = item->data(0, NameRole).toString();
    if (QTreeWidgetItem *parent = item->parent())
        return QStringLiteral("%1 > ").arg(itemPath(parent)) + name;
    return name;
}

void MessageView::on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!current)
        return;
    ui->labelBanner->setText(itemPath(current));
    const int page = current->data(0, PageRole).toInt();
    if (page >= 0 && page < MessagePageCount) {
        ui->stackedWidget->setCurrentIndex(page);
        // While hidden, the page was only marked dirty, so it may show old values until this
        // write; a clean page costs nothing.
        writePage(page);
    }
}

// ----------------------------------------------------------------- pages

void MessageView::setupTable(QTableWidget *table, const QStringList &rowLabels,
                             const QStringList &columnLabels, int alignment)
{
    table->setFont(font());
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft);
    table->setRowCount(int(rowLabels.size()));
    table->setColumnCount(int(columnLabels.size()));
    table->setVerticalHeaderLabels(rowLabels);
    table->setHorizontalHeaderLabels(columnLabels);
    table->setAlternatingRowColors(true);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    for (int r = 0; r < rows; ++r) {
        table->setRowHeight(r, rowHeight);
        for (int c = 0; c < columns; ++c) {
            table->setColumnWidth(c, 120);
            auto *item = new QTableWidgetItem;
            item->setData(Qt::TextAlignmentRole, alignment | Qt::AlignVCenter);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(r, c, item);
        }
    }
}

// Columns only grow, so they do not jump back and forth as values change length.
void MessageView::fitColumns(QTableWidget *table)
{
    const QFontMetrics metrics(table->font());
    const QFontMetrics headerMetrics(table->horizontalHeader()->font());
    // A text of n characters is never wider than n of the widest glyph, so
    // most cells are known to fit without shaping their text.
    const int widest = metrics.maxWidth();
    for (int c = 0; c < table->columnCount(); ++c) {
        const int width = table->columnWidth(c);
        const QTableWidgetItem *label = table->horizontalHeaderItem(c);
        int need = label ? headerMetrics.horizontalAdvance(label->text()) + 8 : 0;
        for (int r = 0; r < table->rowCount(); ++r) {
            const QTableWidgetItem *item = table->item(r, c);
            if (!item)
                continue;
            // The delegate knows where an icon goes (its hint still leaves
            // a centred text elided by a few pixels); text alone is measured
            // directly, which is much cheaper.
            if (item->data(Qt::DecorationRole).isValid()) {
                need = std::max(need,
                                table->sizeHintForIndex(table->model()->index(r, c)).width() + 12);
            } else {
                const QString text = item->text();
                // With a widest glyph of 12 pixels and a column of 120, a text of 8 characters
                // needs at most 104 and is skipped, while one of 11 could need 140 and is
                // measured.
                if (text.size() * widest + 8 > width)
                    need = std::max(need, metrics.horizontalAdvance(text) + 8);
            }
        }
        if (need > width)
            table->setColumnWidth(c, need);
    }
}

// The sum holds only if the rows have the height setupTable gave them. With a header of 24, three
// rows of 20 and a frame of 1, the table becomes 86 pixels high.
void MessageView::fitHeight(QTableWidget *table, int rows)
{
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rows * rowHeight +
                          2 * table->frameWidth());
}

void MessageView::setupPages()
{
    setupNmeaPages();
    setupNavPages();
    setupNavSatPages();
    setupNav2Pages();
    setupTimPages();
    setupRxmPages();
    setupAckPages();
    setupMsgPages();
    setupMonPages();
    setupAidPages();
}

// Never returns null: a position outside the table, or a cell without an item, yields the shared
// dummy cell. Page code can write without checking, and what lands there is not shown. Do not read
// values from it or hand it to a table.
QTableWidgetItem *MessageView::cellItem(QTableWidget *table, int row, int column)
{
    if (row >= 0 && column >= 0 && row < table->rowCount() && column < table->columnCount())
        if (QTableWidgetItem *item = table->item(row, column))
            return item;
    return &dummyCell;
}

// Relies on records filling the table from the top with a text in their first column. If 12 rows
// were filled and 9 are now, a call with 9 empties rows 9 to 11 and stops at row 12, so a long
// table is not walked to its end.
void MessageView::emptyRecordRows(QTableWidget *table, int from)
{
    const int rows = table->rowCount();
    const int columns = table->columnCount();
    for (int r = qMax(from, 0); r < rows; ++r) {
        QTableWidgetItem *first = table->item(r, 0);
        if (!first || first->text().isEmpty())
            break;
        for (int c = 0; c < columns; ++c)
            cellItem(table, r, c)->setText(QString());
    }
}

void MessageView::widenColumnsToFit(QTableWidget *table, const QStringList &samples, int iconColumn)
{
    // Applies the style first; otherwise a font set by a style sheet might not be in the metrics
    // yet.
    table->ensurePolished();
    const QFontMetrics metrics(table->font());
    QStyle *style = table->style();
    // showGrid counts as 0 or 1. With a focus margin of 2 and the grid shown, this gives 2 * 3 + 2
    // = 8 pixels.
    const int padding = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) +
                        2 * table->showGrid();
    const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, table) + 4;
    for (int c = 0; c < table->columnCount(); ++c) {
        int needed = table->horizontalHeader()->sectionSizeHint(c);
        // A column with no sample, or an empty one, is fitted to its header alone.
        if (c < samples.size() && !samples.at(c).isEmpty())
            needed = qMax(needed, metrics.horizontalAdvance(samples.at(c)) + padding +
                                      (c == iconColumn ? icon : 0));
        if (needed > table->columnWidth(c))
            table->setColumnWidth(c, needed);
    }
}

void MessageView::fitOneRowTable(QTableWidget *table)
{
    table->ensurePolished();
    // The fixed height leaves no room for a scroll bar, which would cover the only row.
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setFixedHeight(table->horizontalHeader()->sizeHint().height() + rowHeight +
                          2 * table->frameWidth());
}

// Surplus texts run past the last column into the dummy cell and are dropped; cells beyond the
// last text keep what they had.
void MessageView::setRowTexts(QTableWidget *table, int row, std::initializer_list<QString> texts)
{
    int column = 0;
    for (const QString &text : texts)
        cellItem(table, row, column++)->setText(text);
}

void MessageView::setColumnTexts(QTableWidget *table, int column,
                                 std::initializer_list<QString> texts, int firstRow)
{
    int row = firstRow;
    for (const QString &text : texts)
        cellItem(table, row++, column)->setText(text);
}

void MessageView::setPageWriter(int page, std::function<void()> writer)
{
    // The page indexes the array directly, so it must lie from 0 to MessagePageCount - 1. A second
    // call for a page replaces its writer.
    pageWriter[page] = std::move(writer);
}

// Many changes within one interval end in a single write: the first starts the timer, and later
// ones only set the mark. The page must be a valid index here too.
void MessageView::pageChanged(int page)
{
    pageDirty[page] = true;
    if (page != ui->stackedWidget->currentIndex() || writeTimer.isActive())
        return;
    // Before the first write the clock is not valid, and the full interval is assumed so that the
    // write happens at once. Otherwise the timer gets the remainder: with an interval of 100 and
    // 30 ms gone, it would run for 70.
    const qint64 since = lastWrite.isValid() ? lastWrite.elapsed() : qint64(WriteIntervalMs);
    if (since >= WriteIntervalMs)
        writePage(page);
    else
        writeTimer.start(int(WriteIntervalMs - since), this);
}

void MessageView::writePage(int page)
{
    if (page < 0 || page >= MessagePageCount || !pageDirty[page])
        return;
    pageDirty[page] = false;
    if (pageWriter[page])
        pageWriter[page]();
    // One clock serves all pages and restarts after the writer has run, so a slow writer still
    // leaves a full interval before the next timed write.
    lastWrite.restart();
}

// Skips the wait for the interval, but a page that is not dirty is still left alone.
void MessageView::refreshPage()
{
    writeTimer.stop();
    writePage(ui->stackedWidget->currentIndex());
}

// ----------------------------------------------------------- highlighting

QTreeWidgetItem *MessageView::findItemByPage(QTreeWidgetItem *item, int page) const
{
    if (item->data(0, PageRole).toInt() == page)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem *found = findItemByPage(item->child(i), page))
            return found;
    return nullptr;
}

QTreeWidgetItem *MessageView::pageItem(int page) const
{
    return page >= 0 && page < MessagePageCount ? itemOfPage[page] : nullptr;
}

// Every page has exactly one item, made with the tree, so the item is looked
// up by its page instead of searching the tree. Until the next ageing pass a
// page marked again finds its item and ancestors still lit at age 0, so at
// 10 Hz only the first message of a second touches the tree.
void MessageView::markReceived(int page)
{
    QTreeWidgetItem *item = pageItem(page);
    if (!item)
        return;
    // Items lit under the old theme have the wrong colour, so the marks are dropped and
    // highlightItem compares colours again.
    if (litTheme != appTheme) {
        std::fill(std::begin(pageLit), std::end(pageLit), false);
        litTheme = appTheme;
    }
    if (pageLit[page])
        return;
    // Created only after the early returns, since its destructor repaints the tree even if nothing
    // changed.
    TreeBatch batch(ui->treeWidget);
    highlightItem(item);
    pageLit[page] = true;
}

void MessageView::setItemColour(QTreeWidgetItem *item, const QColor &colour)
{
    const QBrush brush(colour);
    item->setForeground(0, brush);
    item->setForeground(1, brush);
}

// Lights the item and all its ancestors: a message on page 4 also lights GSA and NMEA, so activity
// shows in a collapsed tree.
void MessageView::highlightItem(QTreeWidgetItem *item)
{
    const QColor colour = receivedColour();
    for (; item; item = item->parent()) {
        // The class item is often lit already by a sibling's message.
        if (item->data(0, AgeRole).toInt() == 0 && item->foreground(0).color() == colour)
            continue;
        setItemColour(item, colour);
        item->setData(0, AgeRole, 0);
    }
}

// Age -1 stands for nothing received; the ageing pass leaves it as it is.
void MessageView::clearHighlight(QTreeWidgetItem *item)
{
    setItemColour(item, idleColour());
    item->setData(0, AgeRole, -1);
    for (int i = 0; i < item->childCount(); ++i)
        clearHighlight(item->child(i));
}

void MessageView::clearAllHighlights()
{
    // If a mark stayed set, markReceived would return early and the item would remain idle until
    // the next pass.
    std::fill(std::begin(pageLit), std::end(pageLit), false);
    for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i)
        clearHighlight(ui->treeWidget->topLevelItem(i));
}

void MessageView::ageHighlights(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const int age = item->data(0, AgeRole).toInt();
    if (age >= 0) {
        item->setData(0, AgeRole, age + 1);
        const QColor stale = staleColour();
        // Tests the age from before the increment. The passes see 0, 1 and 2, so an item turns
        // grey on the third pass after its last message, roughly two to three seconds later.
        if (age > 1 && item->foreground(0).color() != stale)
            setItemColour(item, stale);
    }
    for (int i = 0; i < item->childCount(); ++i)
        ageHighlights(item->child(i));
}

void MessageView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == writeTimer.timerId()) {
        // A basic timer repeats until it is stopped. The page written next is the one on show now,
        // which may not be the one that started the timer.
        writeTimer.stop();
        writePage(ui->stackedWidget->currentIndex());
        return;
    }
    if (event->timerId() != timerId)
        return;
    if (QTreeWidgetItem *current = ui->treeWidget->currentItem()) {
        const int age = current->data(0, AgeRole).toInt();
        ui->labelTimestamp->setText(age < 0 ? QString() : QString::asprintf("%ds", age));
    }
    const unsigned n = tickCount++;
    if (n % 5 == 0) {
        // Ages are about to rise, so the next message of each page must light its items again;
        // with the marks left set, a steadily received message would turn grey.
        std::fill(std::begin(pageLit), std::end(pageLit), false);
        TreeBatch batch(ui->treeWidget);
        for (int i = 0; i < ui->treeWidget->topLevelItemCount(); ++i)
            ageHighlights(ui->treeWidget->topLevelItem(i));
    }
    // Checked on each tick, so the label goes out up to about 200 ms after its three seconds are
    // over.
    ui->labelAck->setVisible(ackElapsed.elapsed() <= 3000);
}

void MessageView::closeEvent(QCloseEvent *event)
{
    // The constructor reads this same key; change both together.
    settings.setValue(QStringLiteral("MessageView/SplitterSizes"), ui->splitter->saveState());
    event->accept();
}

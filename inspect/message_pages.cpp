/*
 * Builds the message view's stack of pages from a constant table. Each row describes one page: its
 * object name, its layout and up to three widgets, each tied by a member pointer to the
 * MessagePages field that receives it. The builder walks the rows once, creates each page with its
 * widgets, stores their addresses through those member pointers and appends the page to the stack.
 * Row order therefore also fixes the order of the flat list of tables.
 */
#include "message_pages.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// One widget of a page. The kind tells which of the three member pointers is set; the other two
// are null and must not be applied to a MessagePages.
struct page_item
{
    enum Kind
    {
        // Must stay the first enumerator: items left out of a row's braces are zero-initialised,
        // so their kind reads as None and ends the page's list.
        None,
        Table,
        Label,
        Plain
    } kind;
    const char *name;
    const char *text; // a label's source text, translated when the page is made
    QTableWidget *MessagePages::*table;
    QLabel *MessagePages::*label;
    QWidget *MessagePages::*plain;
    int fixedHeight; // 0: free
};

// One row of the page table. Inserting a row shifts the index of each page after it, and the
// PageNav numbers in the header must still match.
struct page_def
{
    const char *name;
    bool grid; // one widget per grid row instead of a vertical box
    // Filled from the front without gaps, since the builder stops at the first None; a fourth
    // widget needs a larger array.
    page_item items[3];
};

constexpr page_item table(QTableWidget *MessagePages::*m, const char *name, int fixedHeight = 0)
{
    return {page_item::Table, name, nullptr, m, nullptr, nullptr, fixedHeight};
}

// A null text leaves the label blank when built, as on the three GSV pages that have a table.
constexpr page_item label(QLabel *MessagePages::*m, const char *name, const char *text)
{
    return {page_item::Label, name, text, nullptr, m, nullptr, 0};
}

constexpr page_item plain(QWidget *MessagePages::*m, const char *name)
{
    return {page_item::Plain, name, nullptr, nullptr, nullptr, m, 0};
}

// The macros take a member's name once and use it both as pointer and as object name, so the two
// cannot drift apart. TABLE passes no height, so the row that fixes one calls table() directly.
#define TABLE(n) table(&MessagePages::n, #n)
#define LABEL(n, text) label(&MessagePages::n, #n, text)
#define PLAIN(n) plain(&MessagePages::n, #n)

// Page index = position in this table = the tree item's PageRole.
const page_def pageDefs[MessagePageCount] = {
    {"pageNmea", false, {LABEL(label_9, QT_TRANSLATE_NOOP("MessageView", "Nmea messages"))}},
    {"pageGGA", false, {TABLE(tableWidgetNmeaGGA)}},
    {"pageGLL", false, {TABLE(tableWidgetNmeaGLL)}},
    {"pageGSA", false, {LABEL(label_10, QT_TRANSLATE_NOOP("MessageView", "GSA messages"))}},
    {"pageGSA_GPS", false, {TABLE(tableWidgetNmeaGSA_GPS)}},
    {"pageGSA_BDS", false, {TABLE(tableWidgetNmeaGSA_BDS)}},
    {"pageGSA_GLN", false, {TABLE(tableWidgetNmeaGSA_GLN)}},
    {"pageGSV", false, {LABEL(label_11, QT_TRANSLATE_NOOP("MessageView", "GSV messages"))}},
    {"pageGSV_GPS", false, {LABEL(labelNmeaGSV_GPS, nullptr), TABLE(tableWidgetNmeaGSV_GPS)}},
    {"pageGSV_BDS", false, {LABEL(labelNmeaGSV_BDS, nullptr), TABLE(tableWidgetNmeaGSV_BDS)}},
    {"pageGSV_GLN", false, {LABEL(labelNmeaGSV_GLN, nullptr), TABLE(tableWidgetNmeaGSV_GLN)}},
    {"pageRMC", false, {TABLE(tableWidgetNmeaRMC)}},
    {"pageVTG", false, {TABLE(tableWidgetNmeaVTG)}},
    {"pageZDA", false, {TABLE(tableWidgetNmeaZDA)}},
    {"pageDHV", false, {TABLE(tableWidgetNmeaDHV)}},
    {"pageGST", false, {TABLE(tableWidgetNmeaGST)}},
    {"pageNav", false, {LABEL(label, QT_TRANSLATE_NOOP("MessageView", "NAV messages"))}},
    {"pageNavStatus",
     true,
     {TABLE(tableWidgetNavStatus),
      LABEL(label_12, QT_TRANSLATE_NOOP("MessageView",
                                        "[Almanac,Ephemeris]: 0-Unavailable, 1-Unhealthy, 2-Out "
                                        "of date, 3-Valid")),
      TABLE(tableWidgetNavStatus_2)}},
    {"pageNavDop", true, {TABLE(tableWidgetNavDop)}},
    {"pageNavSol", true, {TABLE(tableWidgetNavSol)}},
    {"pageNavPv", false, {TABLE(tableWidgetNavPv)}},
    {"pageNavTimeUtc", false, {TABLE(tableWidgetNavTimeUtc)}},
    {"pageNavClock",
     false,
     {table(&MessagePages::tableWidgetNavClock, "tableWidgetNavClock", 120),
      TABLE(tableWidgetNavClock_2)}},
    {"pageNavClockB", false, {TABLE(tableWidgetNavClockB)}},
    {"pageNavGpsInfo", false, {TABLE(tableWidgetNavGpsInfo), TABLE(tableWidgetNavGpsInfo_2)}},
    {"pageNavBdsInfo", false, {TABLE(tableWidgetNavBdsInfo), TABLE(tableWidgetNavBdsInfo_2)}},
    {"pageNavGlnInfo", false, {TABLE(tableWidgetNavGlnInfo), TABLE(tableWidgetNavGlnInfo_2)}},
    {"pageNavImuAtt", false, {TABLE(tableWidgetNavImuAtt)}},
    {"pageNavPt", false, {TABLE(tableWidgetNavPt)}},
    {"pageNavSuv", false, {TABLE(tableWidgetNavSuv)}},
    {"pageNavSatInfo", false, {TABLE(tableWidgetNavSatInfo), TABLE(tableWidgetNavSatInfo_2)}},
    {"pageNavSvt", true, {TABLE(tableWidgetNavSvt)}},
    {"pageNav2", false, {LABEL(label_13, QT_TRANSLATE_NOOP("MessageView", "NAV2 Messages"))}},
    {"pageNav2Dop", false, {TABLE(tableWidgetNav2Dop)}},
    {"pageNav2Sol", false, {TABLE(tableWidgetNav2Sol)}},
    {"pageNav2Pvh", false, {TABLE(tableWidgetNav2Pvh)}},
    {"pageNav2Sat", false, {TABLE(tableWidgetNav2Sat), TABLE(tableWidgetNav2SatInfo)}},
    {"pageNav2TimeUtc", false, {TABLE(tableWidgetNav2TimeUtc)}},
    {"pageNav2Clk", false, {TABLE(tableWidgetNav2Clk), TABLE(tableWidgetNav2ClkRepeat)}},
    {"pageNav2Tp", false, {TABLE(tableWidgetNav2Tp)}},
    {"pageTim", false, {LABEL(label_2, QT_TRANSLATE_NOOP("MessageView", "TIM messages"))}},
    {"pageTimTp", false, {TABLE(tableWidgetTimTp)}},
    {"pageTimDtSys", false, {TABLE(tableWidgetTimDtSys)}},
    {"pageRxm", false, {LABEL(label_3, QT_TRANSLATE_NOOP("MessageView", "RXM messages"))}},
    {"pageRxmMeasX", false, {PLAIN(widgetMeasXGps), PLAIN(widgetMeasXBds)}},
    {"pageRxmMeasX0", false, {TABLE(tableWidgetRxmMeasX0), TABLE(tableWidgetRxmMeasXRaw0)}},
    {"pageRxmMeasX1", false, {TABLE(tableWidgetRxmMeasX1), TABLE(tableWidgetRxmMeasXRaw1)}},
    {"pageRxmSvPos", false, {TABLE(tableWidgetRxmSvPos), TABLE(tableWidgetRxmSvPosRaw)}},
    {"pageRxmSensor", false, {TABLE(tableWidgetRxmSensor), TABLE(tableWidgetRxmSensor_Sensors)}},
    {"pageAck", false, {LABEL(label_4, QT_TRANSLATE_NOOP("MessageView", "ACK messages"))}},
    {"pageAckNAck", false, {TABLE(tableWidgetAckNAck)}},
    {"pageAckAck", false, {TABLE(tableWidgetAckAck)}},
    {"pageMsg", false, {LABEL(label_5, QT_TRANSLATE_NOOP("MessageView", "MSG messages"))}},
    {"pageMsgBdsUtc", false, {TABLE(tableWidgetMsgBdsUtc)}},
    {"pageMsgBdsIon", false, {TABLE(tableWidgetMsgBdsIon)}},
    {"pageMsgBdsEph", false, {TABLE(tableWidgetMsgBdsEph)}},
    {"pageMsgGpsUtc", false, {TABLE(tableWidgetMsgGpsUtc)}},
    {"pageMsgGpsIon", false, {TABLE(tableWidgetMsgGpsIon)}},
    {"pageMsgGpsEph", false, {TABLE(tableWidgetMsgGpsEph)}},
    {"pageMsgGlnEph", false, {TABLE(tableWidgetMsgGlnEph)}},
    {"pageMsgSfGps", true, {TABLE(tableWidgetMsgSfGps)}},
    {"pageMsgSfBds", true, {TABLE(tableWidgetMsgSfBds)}},
    {"pageMsgSfGln", true, {TABLE(tableWidgetMsgSfGln)}},
    {"pageMon", false, {LABEL(label_6, QT_TRANSLATE_NOOP("MessageView", "Mon messages"))}},
    {"pageMonVer", false, {TABLE(tableWidgetMonVer)}},
    {"pageMonHw", false, {TABLE(tableWidgetMonHw), TABLE(tableWidgetMonHwJam)}},
    {"pageMonVer1", false, {TABLE(tableWidgetMonVer1)}},
    {"pageMonHw0", false, {TABLE(tableWidgetMonCwi), TABLE(tableWidgetMonCwiJam)}},
    {"pageAid", false, {LABEL(label_7, QT_TRANSLATE_NOOP("MessageView", "AID messages"))}},
    {"pageAidIni", false, {TABLE(tableWidgetAidIni)}},
    {"pageAidHui", false, {LABEL(label_8, QT_TRANSLATE_NOOP("MessageView", "Coming soon"))}},
};

#undef TABLE
#undef LABEL
#undef PLAIN

} // namespace

// Expects an empty stack: pages are appended, so page p gets stack index p only when nothing was
// added before. Widget fields that no row names are left untouched, so a new field needs an item
// in the table before its pointer may be used.
void message_pages_build(QStackedWidget *stack, MessagePages &pages)
{
    // Runs on across pages, while row starts again at 0 on each.
    int tableIndex = 0;
    for (int p = 0; p < MessagePageCount; ++p) {
        const page_def &def = pageDefs[p];
        auto *page = new QWidget;
        page->setObjectName(QString::fromLatin1(def.name));
        QBoxLayout *box = nullptr;
        QGridLayout *grid = nullptr;
        if (def.grid)
            grid = new QGridLayout(page);
        else
            box = new QVBoxLayout(page);
        // Cleared by the first table or plain widget, so a page with a label above its table gets
        // no stretch and the table can take the spare height.
        bool onlyLabels = true;
        int row = 0;
        for (const page_item &item : def.items) {
            if (item.kind == page_item::None)
                break;
            QWidget *w = nullptr;
            switch (item.kind) {
            case page_item::Table: {
                auto *t = new QTableWidget(page);
                pages.*item.table = t;
                // No bound is checked here, so MessageTableCount must grow with each table item
                // added to the rows.
                pages.tables[tableIndex++] = t;
                w = t;
                onlyLabels = false;
                break;
            }
            case page_item::Label: {
                auto *l = new QLabel(page);
                // The text is looked up once, here, so a translator must be installed before the
                // build for the label to appear translated.
                if (item.text)
                    l->setText(QCoreApplication::translate("MessageView", item.text));
                pages.*item.label = l;
                w = l;
                break;
            }
            case page_item::Plain:
                w = new QWidget(page);
                pages.*item.plain = w;
                onlyLabels = false;
                break;
            case page_item::None:
                break;
            }
            w->setObjectName(QString::fromLatin1(item.name));
            // On the NavClock page this holds the first table at 120 pixels and leaves the
            // remaining height to the second.
            if (item.fixedHeight > 0)
                w->setFixedHeight(item.fixedHeight);
            if (grid)
                grid->addWidget(w, row++, 0);
            else
                box->addWidget(w);
        }
        // A page of one label shows it at the top.
        if (onlyLabels && box)
            box->addStretch(1);
        pages.page[p] = page;
        // The stack becomes the parent of the page, which already owns its widgets, so the
        // pointers in pages are borrowed and turn invalid once the stack is deleted.
        stack->addWidget(page);
    }
    // Too few table items would leave the end of tables unset; release builds normally compile
    // this check out.
    Q_ASSERT(tableIndex == MessageTableCount);
}

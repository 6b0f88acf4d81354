#ifndef MESSAGEVIEW_H
#define MESSAGEVIEW_H

// The message tree: every NMEA sentence and KEOBIN message the program
// decodes, each on a page of tables that shows the last one received field
// by field, coloured by whether it is arriving, with a menu that turns its
// output on, off or once at the receiver, and the log of the receiver's
// acknowledgements.
//
// The sources are split by message class: MessageView.cpp holds the frame
// (tree, pages, highlighting, page writing), MessageViewRate.cpp the rate
// requests, message_names.cpp the name lists, and MessageView<Class>.cpp the
// pages, display slots and view-factory connections of one class each.

#include "MonotonicTimer.h"
#include "keobin_records.h"
#include "message_pages.h"
#include "nmea_sentences.h"
#include "sv_caches.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTableWidgetItem>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>

class QMenu;
class QPainter;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class MessageView;
}

// The message ids of one class in tree order; names up to 11 characters.
struct MessageEntry
{
    quint32 id;
    char name[12];
};

// The KEOBIN CFG-MSG frame that sets the output rate of message (cls, id):
// 14 bytes, the low 8 bits of class and id and the low 16 bits of rate.
QByteArray makeCfgMsgFrame(int cls, int id, int rate);

// The texts "1" to "n".
QStringList numberedLabels(int n);

// The name lists of enumerated KEOBIN fields, indexed by the field's value.
extern const QString unknownName;
extern const QStringList fixModeNames;
extern const QStringList towFlagNames;
extern const QStringList wnFlagNames;
extern const QStringList timeSourceNames;
extern const QStringList dateValidNames;
extern const QStringList timeBaseNames;
extern const QStringList refTimeSystemNames;
extern const QStringList utcFlagNames;
extern const QStringList timeValidNames;
extern const QStringList ppsValidNames;
extern const QStringList msAmbiguityNames;
extern const QStringList gnssShortNames;

// What one message class's pages keep between writes (the latest records);
// each class's source file derives its own, makes it in its setup function
// (navState = std::make_unique<NavPages>()) and reaches it with a
// static_cast. A display slot marks its page, stores its copy there and calls
// pageChanged; the writer that the setup registered with setPageWriter puts
// the copy into the cells.
struct MessagePageState
{
    virtual ~MessagePageState();
};

class MessageView : public QWidget
{
    Q_OBJECT

public:
    enum Role
    {
        PageRole = Qt::UserRole,
        IdRole = Qt::UserRole + 1,
        AgeRole = Qt::UserRole + 2,
        NameRole = Qt::UserRole + 3
    };
    enum
    {
        AckRowLimit = 10000, // rows kept per acknowledgement table
        WriteIntervalMs = 100
    };

    explicit MessageView(QWidget *parent = nullptr);
    ~MessageView() override;

    QSize minimumSizeHint() const override { return QSize(0, 0); }

    static QString nameAt(const QStringList &list, int index);
    static QString enumText(const QStringList &list, int value);
    static QString systemFlagsText(int mask);
    // A sentence field's bytes as "%.*s" formats them; empty for a null span.
    static QString tokenText(nmea_token token);

    QTableWidgetItem *cellItem(QTableWidget *table, int row, int column);
    void setupTable(QTableWidget *table, const QStringList &rowLabels,
                    const QStringList &columnLabels, int alignment);
    // Widens the columns whose header or cell texts (with their icons) are
    // wider than the column in the table's font; never narrows one. The
    // pages' widths suit the usual fonts; this keeps the others unclipped.
    void fitColumns(QTableWidget *table);
    // Fixes the table's height to its header and rows rows, frame included.
    void fitHeight(QTableWidget *table, int rows);
    static QString itemPath(QTreeWidgetItem *item);
    int tableRowHeight() const { return rowHeight; }
    // A NAV2 time-system id (low 8 bits) as "0x%x(name)"; no name above 4.
    static QString nav2SystemName(unsigned id);
    // Widens the columns whose width would clip their header label or the
    // widest text they take (samples, one per column, may be empty; the icon
    // column also holds a small icon); never narrows a column.
    void widenColumnsToFit(QTableWidget *table, const QStringList &samples, int iconColumn = -1);
    // Fixes a one-row table's height to its column header, the row and the
    // frame, so the row shows whole in any font and style; a horizontal
    // scroll bar would cover the row, so it has none.
    void fitOneRowTable(QTableWidget *table);
    // Texts along one row from column 0, or down one column from firstRow.
    void setRowTexts(QTableWidget *table, int row, std::initializer_list<QString> texts);
    void setColumnTexts(QTableWidget *table, int column, std::initializer_list<QString> texts,
                        int firstRow = 0);

    void markReceived(int page);
    QTreeWidgetItem *findItemByPage(QTreeWidgetItem *item, int page) const;
    QTreeWidgetItem *pageItem(int page) const;

    // Writes the page on screen now when its copy changed since it was last
    // written; the view does so by itself at most every WriteIntervalMs.
    void refreshPage();
    // The 200 ms ageing timer, for tests that deliver its events by hand.
    int ageTimerId() const { return timerId; }

    const MessagePages &pageWidgets() const { return pages; }
    QMenu *treeContextMenu() const { return treeMenu; }

Q_SIGNALS:
    void sendMessage(QByteArray msg);

public Q_SLOTS:
    // NMEA (MessageViewNmea.cpp)
    void onNmeaGGA(const nmea_gga &msg);
    void onNmeaGLL(const nmea_gll &msg);
    void onNmeaGSA(const nmea_gsa &msg, int constell);
    void onNmeaGSV(const nmea_gsv &msg, int constell);
    void onNmeaRMC(const nmea_rmc &msg);
    void onNmeaVTG(const nmea_vtg &msg);
    void onNmeaZDA(const nmea_zda &msg);
    void onNmeaDHV(const nmea_dhv &msg);
    void onNmeaGST(const nmea_gst &msg);
    // NAV (MessageViewNav.cpp)
    void onNavStatus(const NavStatus &msg);
    void onNavDop(const NavDop &msg);
    void onNavSol(const NavSol &msg);
    void onNavPv(const NavPv &msg);
    void onNavTimeUtc(const NavTimeUtc &msg);
    void onNavClock(const NavClock &msg, int n);
    void onNavClockB(const nav_clockb &msg);
    void onNavGpsInfo(const NavGnssInfo &msg);
    void onNavBdsInfo(const NavGnssInfo &msg);
    void onNavGlnInfo(const NavGnssInfo &msg);
    void onNavImuAtt(const nav_imu_att &msg);
    void onNavPt(const nav_pt &msg);
    void onNavSuv(const nav_suv &msg);
    void onNavSatInfo(const nav_satinfo &msg);
    void onNavSvt(const nav_svt &msg);
    // NAV2 (MessageViewNav2.cpp)
    void onNav2Dop(const nav2_dop &msg);
    void onNav2Sol(const nav2_sol &msg);
    void onNav2Pvh(const nav2_pvh &msg);
    void onNav2Sat(const nav2_sat &msg);
    void onNav2TimeUtc(const nav2_timeutc &msg);
    void onNav2Clk(const nav2_clock &msg);
    void onNav2Tp(const nav2_tp &msg);
    // TIM (MessageViewTim.cpp)
    void onTimTp(const TimTp &msg);
    void onTimDtSys(const tim_dtsys &msg);
    // RXM (MessageViewRxm.cpp)
    void onRxmMeasX(const RxmMeasX &msg);
    void onRxmSvPos(const RxmSvPos &msg);
    void onRxmSensor(const rxm_sensor &msg);

public:
    // The antenna C/N0 comparison (MessageViewMeasX.cpp): one measurement
    // stored under its system, satellite and antenna (0, or anything else
    // for antenna 1), and the expiry of reports more than 2 s old.
    static void storeMeasX(measx_sates &table, int antenna, uchar cn0, uchar trkStat, uchar gnssid,
                           uchar svid);
    static void expireMeasX(measx_sates &table);
    const measx_sates &measXTable() const;
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // ACK (MessageViewAck.cpp)
    void onAckNAck(const AckNAck &nack);
    void onAckAck(const AckAck &ack);
    // MSG (MessageViewMsg.cpp)
    void onMsgBdsUtc(const MsgGnssUtc &msg);
    void onMsgBdsIon(const MsgGnssIon &msg);
    void onMsgBdsEph(const MsgBdsEph &msg);
    void onMsgGpsUtc(const MsgGnssUtc &msg);
    void onMsgGpsIon(const MsgGnssIon &msg);
    void onMsgGpsEph(const MsgGpsEph &msg);
    void onMsgGlnEph(const MsgGlnEph &msg);
    void onMsgSfGps(const msg_sfgps &msg);
    void onMsgSfBds(const msg_sfbds &msg);
    void onMsgSfGln(const msg_sfgln &msg);
    // MON (MessageViewMon.cpp)
    void onMonVer(const MonVer &msg);
    void onMonHw(const MonHw &msg);
    void onMonVer1(const mon_ver1 &msg);
    void onMonCwi(const mon_cwi &msg);
    // AID (MessageViewAid.cpp)
    void onAidIni(const AidIni &msg);

protected:
    // Page writing: a display slot keeps a copy of what its page shows and
    // calls pageChanged; the page's writer puts the copy into the cells when
    // the page is on screen, at once for the first change after a quiet
    // WriteIntervalMs and otherwise at most every WriteIntervalMs, and when
    // the user switches to the page.
    void setPageWriter(int page, std::function<void()> writer);
    void pageChanged(int page);
    void writePage(int page);

    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void on_treeWidget_currentItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void onPopupTreeWidgetMenu(QPoint pt);
    void setSingleShot();
    void setTurnOn();
    void setTurnOff();
    void on_treeWidget_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void drawMeasXSates(QPainter *painter, uchar gnssid, int total_width, int total_height);
    void drawSate(QPainter *painter, uchar gnssid, uchar svid, msate sv0, msate sv1, int barw,
                  int barh);

private:
    void buildMessageTree();
    QTreeWidgetItem *addClassItem(QTreeWidget *tree, const QString &name, unsigned value,
                                  unsigned &pageCounter);
    void addMessageItems(QTreeWidgetItem *classItem, const MessageEntry *entries, int count,
                         unsigned &pageCounter);
    QTreeWidgetItem *addPageItem(QTreeWidgetItem *parent, const QString &name, int id,
                                 unsigned &pageCounter);
    void setupPages();
    // One per message class, each in its class's source file.
    void setupNmeaPages();
    void setupNavPages();
    void setupNav2Pages();
    void setupTimPages();
    void setupRxmPages();
    void setupAckPages();
    void setupMsgPages();
    void setupMonPages();
    void setupAidPages();
    // The NAV satellite pages (MessageViewNavSat.cpp).
    void setupNavSatPages();
    void setupInfoTables(QTableWidget *header, QTableWidget *channels);
    void fillInfoTables(QTableWidget *header, QTableWidget *channels, const NavGnssInfo &info);
    // A record table holds its records from row 0 down, each with a text in
    // column 0. Empties the rows from row `from` to the last one that a
    // write had filled.
    void emptyRecordRows(QTableWidget *table, int from);

    void highlightItem(QTreeWidgetItem *item);
    void clearHighlight(QTreeWidgetItem *item);
    void clearAllHighlights();
    void ageHighlights(QTreeWidgetItem *item);
    void setItemColour(QTreeWidgetItem *item, const QColor &colour);

    void setMessageRate(int key, int rate);
    void appendAckRow(QTableWidget *table, const uint8_t *payload, const char *icon);

    Ui::MessageView *ui;
    QTableWidgetItem dummyCell;
    int timerId = 0;
    QMenu *treeMenu = nullptr;
    std::unique_ptr<MessagePageState> nmeaState;
    std::unique_ptr<MessagePageState> navState;
    std::unique_ptr<MessagePageState> nav2State;
    std::unique_ptr<MessagePageState> timState;
    std::unique_ptr<MessagePageState> rxmState;
    std::unique_ptr<MessagePageState> msgState;
    std::unique_ptr<MessagePageState> monState;
    std::unique_ptr<MessagePageState> aidState;
    std::unique_ptr<MessagePageState> navSatState;
    MonotonicTimer ackElapsed;
    int rowHeight = 0;
    QSettings settings;

    MessagePages pages;
    QTreeWidgetItem *itemOfPage[MessagePageCount] = {};
    bool pageLit[MessagePageCount] = {}; // lit at age 0 since the last ageing pass
    QString litTheme;
    std::function<void()> pageWriter[MessagePageCount];
    bool pageDirty[MessagePageCount] = {};
    MonotonicTimer lastWrite;
    QBasicTimer writeTimer;
};

#endif // MESSAGEVIEW_H

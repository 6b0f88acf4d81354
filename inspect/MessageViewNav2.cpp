/*
 * Shows the last received NAV2 message of each kind, with one state object shared by the slots and
 * the page writers. setupNav2Pages creates that object, builds the tables and registers the
 * writers; a slot then copies its message into the object and reports the page as changed, and the
 * writer formats whatever is stored at that time. Column widths are set from sample texts during
 * setup, so the writers here do not refit their columns. Setup has to precede the first slot call,
 * because the state is dereferenced without a check.
 */
#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "gnss_numbering.h"
#include "view_row.h"

#include <QHeaderView>
#include <QTableWidget>

// The NAV2 pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    // setPageWriter, markReceived and pageChanged must all be given the same number for one page;
    // a mismatch would mark or refresh a different page.
    PageNav2Dop = 33,
    PageNav2Sol = 34,
    PageNav2Pvh = 35,
    PageNav2Sat = 36,
    PageNav2TimeUtc = 37,
    PageNav2Clk = 38,
    PageNav2Tp = 39
};

// Held by the view through its base class. The records are value-initialised, so the counts in sat
// and clk are defined before a message arrives.
struct Nav2Pages : MessagePageState
{
    nav2_dop dop{};
    nav2_sol sol{};
    nav2_pvh pvh{};
    nav2_sat sat{};
    nav2_timeutc timeUtc{};
    nav2_clock clk{};
    nav2_tp tp{};
};

// Valid only for the pointer that setupNav2Pages filled: neither null nor the actual type is
// checked.
Nav2Pages &nav2Pages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<Nav2Pages &>(*state);
}

// Prints six decimals with the unit directly behind them: 1.5 with "m" gives "1.500000m". The
// parameter is a float, so a double passed here loses precision.
QString fixed(float value, const char *unit = "")
{
    return QString::asprintf("%f%s", double(value), unit);
}

// Upper-case digits without zero padding: 10 becomes 0xA and 255 becomes 0xFF.
QString hex(unsigned value)
{
    return QString::asprintf("0x%X", value);
}

// Labels of the NAV2-SOL and NAV2-PVH rows that both begin with.
const QStringList solutionHeadRows = {
    "tow",      "fixFlags", "velFlags", "timeSrc",  "system",   "numSvTotal", "numSvGps",
    "numSvBds", "numSvGln", "numSvGal", "numSvQzs", "numSvSbs", "numSvIrn",
};

// Writes rows 0 to 12 of NAV2-SOL or NAV2-PVH, which share payload bytes 0
// to 15.
template <typename Solution>
void writeSolutionHead(MessageView &view, QTableWidget *table, const Solution &m)
{
    // Fields are reached by name, so the template fits any record type that has these thirteen.
    // Their order has to follow solutionHeadRows, which labels the same rows.
    view.setColumnTexts(
        table, 0,
        {QString::asprintf("%ums", quint32(m.tow)), MessageView::enumText(fixModeNames, m.fixFlags),
         MessageView::enumText(fixModeNames, m.velFlags),
         MessageView::enumText(timeSourceNames, m.timeSrc), MessageView::systemFlagsText(m.system),
         QString::number(m.numSvTotal), QString::number(m.numSvGps), QString::number(m.numSvBds),
         QString::number(m.numSvGln), QString::number(m.numSvGal), QString::number(m.numSvQzs),
         QString::number(m.numSvSbs), QString::number(m.numSvIrn)});
}
} // namespace

// Only the low byte of id counts: 0x103 is treated as 3 and gives "0x3(GAL)". A code without a
// name keeps its number and gets empty brackets, so 7 gives "0x7()".
QString MessageView::nav2SystemName(unsigned id)
{
    static const char *const names[] = {"GPS+QZS+SBA", "BDS", "GLN", "GAL", "IRN"};
    const unsigned byte = id & 0xFF;
    // The test against 5 is the length of names and guards the lookup; a name added to the table
    // needs the bound raised as well.
    return QStringLiteral("0x%1(%2)")
        .arg(byte, 0, 16)
        .arg(QLatin1String(byte < 5 ? names[byte] : ""));
}

// The writers keep a reference into the object created first, so nav2State must not be replaced
// while they are registered. Labels and texts are paired by position alone and have to be edited
// together.
void MessageView::setupNav2Pages()
{
    nav2State = std::make_unique<Nav2Pages>();
    const Nav2Pages &s = nav2Pages(nav2State);
    // All of GPS, BDS, GLN and GAL, or an ECEF coordinate.
    const QString solutionWidest = QStringLiteral("15(GPS+BDS+GLN+GAL)");

    QTableWidget *dop = pages.tableWidgetNav2Dop;
    setupTable(dop, {"tow", "pDop", "hDop", "vDop", "nDop", "eDop", "tDop"}, {"Value"},
               Qt::AlignRight);
    setPageWriter(PageNav2Dop, [this, dop, &s] {
        const nav2_dop &m = s.dop;
        setColumnTexts(dop, 0,
                       {QString::asprintf("%ums", quint32(m.tow)), fixed(m.pDop), fixed(m.hDop),
                        fixed(m.vDop), fixed(m.nDop), fixed(m.eDop), fixed(m.tDop)});
    });

    QTableWidget *sol = pages.tableWidgetNav2Sol;
    setupTable(sol,
               solutionHeadRows + QStringList{"week", "towIntMs", "towSubMs", "ecefX", "ecefY",
                                              "ecefZ", "pAcc", "ecefVX", "ecefVY", "ecefVZ", "sAcc",
                                              "pDop"},
               {"Value"}, Qt::AlignRight);
    // Reserves the width for the longest expected text in advance, so the column need not be
    // measured again with each message.
    widenColumnsToFit(sol, {solutionWidest});
    setPageWriter(PageNav2Sol, [this, sol, &s] {
        const nav2_sol &m = s.sol;
        // Fills rows 0 to 12; the call below continues at row 13, which is the length of
        // solutionHeadRows. A label added to that list moves this start row here and on the PVH
        // page.
        writeSolutionHead(*this, sol, m);
        // The coordinates bypass fixed because its float parameter keeps only about seven digits:
        // 6378137.2 would turn into 6378137.0. pAcc and sAcc are shown as received, without the
        // square root used on the NAV pages.
        setColumnTexts(sol, 0,
                       {QString::number(quint16(m.week)), QString::number(quint32(m.towIntMs)),
                        QString::number(qint32(m.towSubMs)),
                        QString::asprintf("%f", double(m.ecefX)),
                        QString::asprintf("%f", double(m.ecefY)),
                        QString::asprintf("%f", double(m.ecefZ)), fixed(m.pAcc), fixed(m.ecefVX),
                        fixed(m.ecefVY), fixed(m.ecefVZ), fixed(m.sAcc), fixed(m.pDop)},
                       13);
    });

    QTableWidget *pvh = pages.tableWidgetNav2Pvh;
    setupTable(pvh,
               solutionHeadRows + QStringList{"longitude", "latitude", "height", "sepGeoid", "velE",
                                              "velN", "velU", "speed3d", "speed2d", "heading",
                                              "hAcc", "vAcc", "sAcc", "cAcc"},
               {"Value"}, Qt::AlignRight);
    widenColumnsToFit(pvh, {solutionWidest});
    setPageWriter(PageNav2Pvh, [this, pvh, &s] {
        const nav2_pvh &m = s.pvh;
        writeSolutionHead(*this, pvh, m);
        // The fourteen texts take rows 13 to 26. Here the east velocity comes before the north
        // one, the reverse of the NAV-PV page, so the two lists cannot be exchanged.
        setColumnTexts(pvh, 0,
                       {QString::asprintf("%.8f", double(m.longitude)),
                        QString::asprintf("%.8f", double(m.latitude)), fixed(m.height, "m"),
                        fixed(m.sepGeoid, "m"), fixed(m.velE, "m/s"), fixed(m.velN, "m/s"),
                        fixed(m.velU, "m/s"), fixed(m.speed3d, "m/s"), fixed(m.speed2d, "m/s"),
                        fixed(m.heading), fixed(m.hAcc, "m"), fixed(m.vAcc, "m"),
                        fixed(m.sAcc, "m/s"), fixed(m.cAcc)},
                       13);
    });

    QTableWidget *satHeader = pages.tableWidgetNav2Sat;
    QTableWidget *sats = pages.tableWidgetNav2SatInfo;
    setupTable(satHeader, {"Value"}, {"tow", "svNumView", "svNumUsed"}, Qt::AlignHCenter);
    fitOneRowTable(satHeader);
    setupTable(sats, numberedLabels(200),
               {"chn", "svid", "gnssid", "flagx", "quality", "cn0(dB-Hz)", "sigid", "elev", "azim",
                "prresi(m)"},
               Qt::AlignHCenter);
    for (int c = 0; c < sats->columnCount(); ++c)
        sats->setColumnWidth(c, 60);
    // One sample per column, in column order. 65535 and -3276.8 are the extremes that the 16-bit
    // azim and prresi texts can reach.
    widenColumnsToFit(sats, {"255", "255", "6(IRNSS)", "0xFF", "0xFF", "255", "19(QZSS L1 C/A)",
                             "255", "65535", "-3276.8"});
    setPageWriter(PageNav2Sat, [this, satHeader, sats, &s] {
        const nav2_sat &m = s.sat;
        setRowTexts(satHeader, 0,
                    {QString::asprintf("%ums", quint32(m.tow)), QString::number(m.svNumView),
                     QString::number(m.svNumUsed)});
        // The count comes from the message and is capped at the 200 table rows: 230 would fill
        // 200, while 12 fills rows 0 to 11. svNumUsed is only displayed and has no part in this.
        const int n = qMin(int(m.svNumView), sats->rowCount());
        for (int r = 0; r < n; ++r) {
            const nav2_sat_sv &sv = m.Svs[r];
            // prresi is read as signed tenths, so -15 is shown as -1.5, while azim is read as
            // unsigned.
            setRowTexts(
                sats, r,
                {QString::number(sv.chn), QString::number(sv.svid),
                 QString::asprintf("%u(%s)", unsigned(sv.gnssid),
                                   gnss_constellation_name(sv.gnssid)),
                 hex(sv.flagx), hex(sv.quality), QString::number(sv.cn0),
                 QString::asprintf("%u(%s)", unsigned(sv.sigid), gnss_signal_index_name(sv.sigid)),
                 QString::number(sv.elev), QString::number(quint16(sv.azim)),
                 QString::asprintf("%.1f", qint16(sv.prresi) / 10.0)});
        }
        // Receives the number of rows just written. Without this step, a message with fewer
        // satellites would leave the surplus rows of the previous one on the page.
        emptyRecordRows(sats, n);
    });

    QTableWidget *timeUtc = pages.tableWidgetNav2TimeUtc;
    setupTable(timeUtc,
               {"tow", "tAccNs", "subMs", "ms", "year", "month", "day", "hour", "minute", "second",
                "tFlagx", "utcSrc", "leapSec"},
               {"Value"}, Qt::AlignRight);
    // subMs is cast to a signed type and may show a minus sign; ms and year are cast to unsigned
    // ones.
    setPageWriter(PageNav2TimeUtc, [this, timeUtc, &s] {
        const nav2_timeutc &m = s.timeUtc;
        setColumnTexts(timeUtc, 0,
                       {QString::number(quint32(m.tow)), fixed(m.tAccNs),
                        QString::number(qint32(m.subMs)), QString::number(quint16(m.ms)),
                        QString::number(quint16(m.year)), QString::number(m.month),
                        QString::number(m.day), QString::number(m.hour), QString::number(m.minute),
                        QString::number(m.second), hex(m.tFlagx),
                        enumText(timeSourceNames, m.utcSrc), QString::number(m.leapSec)});
    });

    QTableWidget *clk = pages.tableWidgetNav2Clk;
    QTableWidget *systems = pages.tableWidgetNav2ClkRepeat;
    setupTable(clk, {"Value"}, {"tow", "dfuRadio", "fAcc", "tAcc", "tSrc", "numSyst"},
               Qt::AlignHCenter);
    fitOneRowTable(clk);
    // Code 0 yields "0x0(GPS+QZS+SBA)", the longest text nav2SystemName produces, so it serves as
    // the width sample for the three tables below.
    const QString longestSystem = nav2SystemName(0);
    // Samples are matched to columns by position; the fifth one belongs to tSrc.
    widenColumnsToFit(clk, {"", "", "", "", longestSystem});
    setupTable(systems, numberedLabels(12),
               {"tow", "rTowSubMs", "tAcc", "wn", "leapSec", "flagX", "dt2Utc", "tSysId"},
               Qt::AlignHCenter);
    widenColumnsToFit(systems, {"", "", "", "", "", "", "", longestSystem});
    setPageWriter(PageNav2Clk, [this, clk, systems, &s] {
        const nav2_clock &m = s.clk;
        setRowTexts(clk, 0,
                    {QString::number(quint32(m.tow)), fixed(m.dfuRadio), fixed(m.fAcc),
                     fixed(m.tAcc), nav2SystemName(m.tSrc), QString::number(m.numSyst)});
        // Capped at the table's 12 rows. The header row still shows numSyst as received, so it can
        // name more systems than are listed.
        const int n = qMin(int(m.numSyst), systems->rowCount());
        for (int r = 0; r < n; ++r) {
            const nav2_clock_sys &sys = m.Systems[r];
            // The record's own time system is its byte 20, the first of tSysId.
            setRowTexts(systems, r,
                        {QString::number(quint32(sys.tow)), QString::number(qint32(sys.rTowSubMs)),
                         fixed(sys.tAcc), QString::number(quint16(sys.wn)),
                         QString::number(sys.leapSec), hex(sys.flagX), fixed(sys.dt2Utc),
                         nav2SystemName(sys.tSysId[0])});
        }
        // Clears what an earlier message with more systems left below the rows just written.
        emptyRecordRows(systems, n);
    });

    QTableWidget *tp = pages.tableWidgetNav2Tp;
    setupTable(tp,
               {"tow", "dfuRadio", "fAcc", "tod", "todSubMs", "dn", "tAcc", "quanErr", "dt2Utc",
                "leapSec", "frgFlag", "tFlagX", "tSrc"},
               {"Value"}, Qt::AlignRight);
    widenColumnsToFit(tp, {longestSystem});
    setPageWriter(PageNav2Tp, [this, tp, &s] {
        const nav2_tp &m = s.tp;
        // Signed casts are used for todSubMs and quanErr, which can be negative, and unsigned ones
        // for tow, tod and dn.
        setColumnTexts(tp, 0,
                       {QString::number(quint32(m.tow)), fixed(m.dfuRadio), fixed(m.fAcc),
                        QString::number(quint32(m.tod)), QString::number(qint32(m.todSubMs)),
                        QString::number(quint32(m.dn)), fixed(m.tAcc),
                        QString::number(qint16(m.quanErr)), fixed(m.dt2Utc),
                        QString::number(m.leapSec), hex(m.frgFlag), hex(m.tFlagX),
                        nav2SystemName(m.tSrc)});
    });
}

// As in the slots that follow, the record is stored before pageChanged, so that a writer run from
// there finds the new values and not the previous ones.
void MessageView::onNav2Dop(const nav2_dop &msg)
{
    markReceived(PageNav2Dop);
    nav2Pages(nav2State).dop = msg;
    pageChanged(PageNav2Dop);
}

void MessageView::onNav2Sol(const nav2_sol &msg)
{
    markReceived(PageNav2Sol);
    nav2Pages(nav2State).sol = msg;
    pageChanged(PageNav2Sol);
}

void MessageView::onNav2Pvh(const nav2_pvh &msg)
{
    markReceived(PageNav2Pvh);
    nav2Pages(nav2State).pvh = msg;
    pageChanged(PageNav2Pvh);
}

// Copies the whole record, satellite array included, so the writer does not depend on the sender's
// buffer after the slot returns.
void MessageView::onNav2Sat(const nav2_sat &msg)
{
    markReceived(PageNav2Sat);
    nav2Pages(nav2State).sat = msg;
    pageChanged(PageNav2Sat);
}

void MessageView::onNav2TimeUtc(const nav2_timeutc &msg)
{
    markReceived(PageNav2TimeUtc);
    nav2Pages(nav2State).timeUtc = msg;
    pageChanged(PageNav2TimeUtc);
}

void MessageView::onNav2Clk(const nav2_clock &msg)
{
    markReceived(PageNav2Clk);
    nav2Pages(nav2State).clk = msg;
    pageChanged(PageNav2Clk);
}

void MessageView::onNav2Tp(const nav2_tp &msg)
{
    markReceived(PageNav2Tp);
    nav2Pages(nav2State).tp = msg;
    pageChanged(PageNav2Tp);
}

// Requires a live parser and view, and should run once per view, since repeated connections would
// deliver each message more than once. Qt drops the connections by itself when either object is
// destroyed.
void connectMessageViewNav2(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Dop, view, &MessageView::onNav2Dop);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Sol, view, &MessageView::onNav2Sol);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Pvh, view, &MessageView::onNav2Pvh);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Sat, view, &MessageView::onNav2Sat);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2TimeUtc, view,
                     &MessageView::onNav2TimeUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Clk, view, &MessageView::onNav2Clk);
    QObject::connect(w.keobin, &KeobinParser::broadcastNav2Tp, view, &MessageView::onNav2Tp);
}

/*
 * Turns MSG records into table text along two paths. A UTC or ionosphere slot overwrites one
 * stored copy, which its writer puts into a single value column; an ephemeris or subframe slot
 * stores into a satellite cache, which writeSvPage lays out in columns. Cells and row labels are
 * joined only by position, so the lists in cellsOf, utcCells and ionCells must keep the order of
 * the labels in setupMsgPages. That setup creates the state and must run before any slot.
 */
#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "TableBatch.h"
#include "cell_text.h"
#include "gnss_clock.h"
#include "view_row.h"

#include <QTableWidget>

// The MSG pages: their tables, display slots and view-factory connections.
// The UTC and ionosphere pages show the last message of their kind. The
// ephemeris and subframe pages show one column per satellite, from caches
// that every message of the kind updates and ages at once; the page on
// screen is written from its cache.

namespace {
// Each number is used three times, in setPageWriter, markReceived and pageChanged. A mismatch
// would light or rewrite another page.
enum
{
    PageMsgBdsUtc = 53,
    PageMsgBdsIon = 54,
    PageMsgBdsEph = 55,
    PageMsgGpsUtc = 56,
    PageMsgGpsIon = 57,
    PageMsgGpsEph = 58,
    PageMsgGlnEph = 59,
    PageMsgSfGps = 60,
    PageMsgSfBds = 61,
    PageMsgSfGln = 62
};

// An ephemeris stays 10 s; a subframe less than 2 s.
const int64_t ephKeepMs = 10000;
const int64_t subframeKeepMs = 1999;

// A satellite cache and how many columns of its table the last write
// filled, so a write empties only the columns that lost their satellite.
template <typename Record> struct sv_page
{
    sv_record_cache<Record> cache;
    // The writer updates this during a write, which is why the writers need the page state as
    // non-const.
    int filledColumns;
};

struct MsgPages : MessagePageState
{
    MsgGnssUtc bdsUtc = {};
    MsgGnssUtc gpsUtc = {};
    MsgGnssIon bdsIon = {};
    MsgGnssIon gpsIon = {};
    // The empty braces start filledColumns at 0, so the first write finds no old columns to empty.
    sv_page<MsgBdsEph> bdsEphCache = {};
    sv_page<MsgGpsEph> gpsEphCache = {};
    sv_page<MsgGlnEph> glnEphCache = {};
    sv_page<msg_sfgps> gpsSubframeCache = {};
    sv_page<msg_sfbds> bdsSubframeCache = {};
    sv_page<msg_sfgln> glnSubframeCache = {};
};

// Short names: the cell lists below read like the field tables.
QString u(unsigned v)
{
    return cell_u(v);
}

QString d(int v)
{
    return cell_d(v);
}

// The cells of one record, one per row of its table, in row order.
QStringList cellsOf(const MsgBdsEph &e)
{
    // These 28 cells stand in the order of the 28 labels of the BDS ephemeris table. A field added
    // or moved here needs the same change there, or values appear beside the wrong names.
    return {u(e.Sqra),   u(e.Es),   d(e.w),    d(e.M0),  d(e.i0),     d(e.Omega0), d(e.OmegaDot),
            d(e.DeltaN), d(e.IDOT), d(e.Cuc),  d(e.Cus), d(e.Crc),    d(e.Crs),    d(e.Cic),
            d(e.Cis),    u(e.Toe),  u(e.WN),   u(e.Toc), d(e.Af0),    d(e.Af1),    d(e.Af2),
            d(e.Tgd),    u(e.Iodc), u(e.Iode), u(e.Ura), u(e.Health), u(e.Svid),   u(e.Valid)};
}

QStringList cellsOf(const MsgGpsEph &e)
{
    // 27 cells, one fewer than for BDS because there is no Iode row. From Ura on, the rows
    // therefore sit one higher than in the BDS table.
    return {u(e.Sqra),   u(e.Es),   d(e.w),   d(e.M0),     d(e.i0),   d(e.Omega0), d(e.OmegaDot),
            d(e.DeltaN), d(e.IDOT), d(e.Cuc), d(e.Cus),    d(e.Crc),  d(e.Crs),    d(e.Cic),
            d(e.Cis),    u(e.Toe),  u(e.WN),  u(e.Toc),    d(e.Af0),  d(e.Af1),    d(e.Af2),
            d(e.Tgd),    u(e.Iodc), u(e.Ura), u(e.Health), u(e.Svid), u(e.Valid)};
}

QStringList cellsOf(const MsgGlnEph &e)
{
    // 31 cells, again matched to their labels by position alone.
    return {d(e.Taon),   d(e.X),      d(e.Y),  d(e.Z),  d(e.Dx),   d(e.Dy),  d(e.Dz),   d(e.Taoc),
            d(e.TaoGPS), d(e.Gamman), u(e.Tk), u(e.Nt), d(e.Ddx),  d(e.Ddy), d(e.Ddz),  d(e.Dtaon),
            u(e.Bn),     u(e.Tb),     u(e.M),  u(e.P),  u(e.Ft),   u(e.En),  u(e.P1),   u(e.P2),
            u(e.P3),     u(e.P4),     u(e.Ln), u(e.N4), u(e.Svid), u(e.Nl),  u(e.Valid)};
}

// GPS and BDS subframes: the frequency byte unsigned; GLONASS: signed.
QStringList cellsOf(const msg_sfgps &s)
{
    // The sign comes from the declared type of FreqId, since d() takes an int: the byte 0xF9 shows
    // as 249 when unsigned and as -7 when signed.
    QStringList cells = {u(s.Chn), u(s.SvId), u(s.SfId), d(s.FreqId)};
    // One cell per word after the four leading ones. The table must have been set up with the same
    // word count: 10 words need the 14 rows of subframeRows(10).
    for (const le_u32 &w : s.Subf)
        cells.append(cell_word(w));
    return cells;
}

QStringList cellsOf(const msg_sfgln &s)
{
    // The same layout with fewer words: 3 words give 7 cells, matching subframeRows(3).
    QStringList cells = {u(s.Chn), u(s.SvId), u(s.SfId), d(s.FreqId)};
    for (const le_u32 &w : s.Subf)
        cells.append(cell_word(w));
    return cells;
}

QStringList utcCells(const MsgGnssUtc &m)
{
    // Both systems share this list, but the labels differ: Res2 and Res3 stand under those names
    // on the BDS page and as "Tot" and "Wnt" on the GPS page.
    return {d(m.A0UTC), d(m.A1UTC), d(m.Dtls), d(m.Dtlf), d(m.Res2),
            d(m.Res3),  u(m.Wnlsf), u(m.Dn),   u(m.Valid)};
}

QStringList ionCells(const MsgGnssIon &m)
{
    // Used for both ionosphere pages, whose tables share one label list as well.
    return {d(m.Alpha0), d(m.Alpha1), d(m.Alpha2), d(m.Alpha3), d(m.Beta0),
            d(m.Beta1),  d(m.Beta2),  d(m.Beta3),  u(m.Valid)};
}

QStringList subframeRows(int words)
{
    QStringList rows = {QStringLiteral("Chn"), QStringLiteral("SvId"), QStringLiteral("SfId"),
                        QStringLiteral("FreqId")};
    // Words are numbered from 0, so 3 words end with "Subf2".
    for (int k = 0; k < words; ++k)
        rows.append(QStringLiteral("Subf%1").arg(k));
    return rows;
}

} // namespace

// The occupied slots into columns 0, 1, ... in order of satellite number;
// the columns that held satellites at the last write and hold none now are
// emptied.
template <typename Record>
static void writeSvPage(MessageView &view, QTableWidget *table, sv_page<Record> &page)
{
    // Lives until the function returns, so it spans both the filling and the emptying below.
    TableBatch batch({table});
    int column = 0;
    for (const SvRecordSlot<Record> &slot : page.cache) {
        // An empty slot does not advance the column, so satellites stand side by side from the
        // left: with only the fourth and eighth slots occupied, they take columns 0 and 1. A
        // satellite's column can therefore change from one write to the next.
        if (!slot.occupied)
            continue;
        const QStringList cells = cellsOf(slot.record);
        for (int r = 0; r < cells.size(); ++r)
            view.cellItem(table, r, column)->setText(cells.at(r));
        ++column;
    }
    // If the last write filled 5 columns and this one 3, columns 3 and 4 are emptied in every row.
    // Columns beyond those were never filled and are left alone.
    for (int c = column; c < page.filledColumns; ++c)
        for (int r = 0; r < table->rowCount(); ++r)
            view.cellItem(table, r, c)->setText(QString());
    // Remembered for the next write; without it, columns of satellites that have gone would keep
    // their old values.
    page.filledColumns = column;
}

// Nothing needs emptying here, because a page's list has the same length at each write and
// overwrites every cell. The table is passed in because a free function cannot reach the view's
// private pages.
static void writeValueColumn(MessageView &view, QTableWidget *table, const QStringList &cells)
{
    TableBatch batch({table});
    for (int r = 0; r < cells.size(); ++r)
        view.cellItem(table, r, 0)->setText(cells.at(r));
}

void MessageView::setupMsgPages()
{
    auto state = std::make_unique<MsgPages>();
    // The pointer is taken before the move. Moving the unique_ptr changes only the owner, not the
    // object's address, so the writers can capture msg by value and use it as long as msgState
    // keeps this object.
    MsgPages *msg = state.get();
    msgState = std::move(state);

    const QStringList value = {QStringLiteral("Value")};
    // writeSvPage does not check its column against the table, so the table needs a column for
    // every slot that can be occupied at once.
    const QStringList columns = numberedLabels(SvCacheSlots);
    // The last three rows are common to both UTC tables; only the two rows before them are named
    // differently.
    const QStringList utcTail = cell_labels({"Wnlsf", "Dn", "Valid"});
    setupTable(pages.tableWidgetMsgBdsUtc,
               cell_labels({"A0UTC", "A1UTC", "Dtls", "Dtlf", "Res2", "Res3"}) + utcTail, value,
               Qt::AlignRight);
    setupTable(pages.tableWidgetMsgGpsUtc,
               cell_labels({"A0UTC", "A1UTC", "Dtls", "Dtlf", "Tot", "Wnt"}) + utcTail, value,
               Qt::AlignRight);
    const QStringList ionRows = cell_labels(
        {"Alpha0", "Alpha1", "Alpha2", "Alpha3", "Beta0", "Beta1", "Beta2", "Beta3", "Valid"});
    setupTable(pages.tableWidgetMsgBdsIon, ionRows, value, Qt::AlignRight);
    setupTable(pages.tableWidgetMsgGpsIon, ionRows, value, Qt::AlignRight);
    // The order of these labels is the order of the cells in cellsOf for the same record. Nothing
    // checks this when the program is built or run.
    setupTable(
        pages.tableWidgetMsgBdsEph,
        cell_labels({"Sqra", "Es",  "w",    "M0",   "i0",  "Omega0", "OmegaDot", "DeltaN", "IDOT", "Cuc",
                "Cus",  "Crc", "Crs",  "Cic",  "Cis", "Toe",    "WN",       "Toc",    "Af0",  "Af1",
                "Af2",  "Tgd", "Iodc", "Iode", "Ura", "Health", "Svid",     "Valid"}),
        columns, Qt::AlignHCenter);
    setupTable(
        pages.tableWidgetMsgGpsEph,
        cell_labels({"Sqra", "Es",  "w",   "M0",  "i0",   "Omega0", "OmegaDot", "DeltaN", "IDOT",
                "Cuc",  "Cus", "Crc", "Crs", "Cic",  "Cis",    "Toe",      "WN",     "Toc",
                "Af0",  "Af1", "Af2", "Tgd", "Iodc", "Ura",    "Health",   "Svid",   "Valid"}),
        columns, Qt::AlignHCenter);
    setupTable(pages.tableWidgetMsgGlnEph,
               cell_labels({"Taon",   "X",      "Y",  "Z",  "Dx",   "Dy",  "Dz",   "Taoc",
                       "TaoGPS", "Gamman", "Tk", "Nt", "Ddx",  "Ddy", "Ddz",  "Dtaon",
                       "Bn",     "Tb",     "M",  "P",  "Ft",   "En",  "P1",   "P2",
                       "P3",     "P4",     "Ln", "N4", "Svid", "Nl",  "Valid"}),
               columns, Qt::AlignHCenter);
    // The number is the count of Subf words in the record: 10 for GPS and BDS, 3 for GLONASS.
    setupTable(pages.tableWidgetMsgSfGps, subframeRows(10), columns, Qt::AlignRight);
    setupTable(pages.tableWidgetMsgSfBds, subframeRows(10), columns, Qt::AlignRight);
    setupTable(pages.tableWidgetMsgSfGln, subframeRows(3), columns, Qt::AlignRight);

    // The lambdas read the state when they run, not now, so a write shows the newest record even
    // when several arrived since the last one.
    setPageWriter(PageMsgBdsUtc, [this, msg] {
        writeValueColumn(*this, pages.tableWidgetMsgBdsUtc, utcCells(msg->bdsUtc));
    });
    setPageWriter(PageMsgGpsUtc, [this, msg] {
        writeValueColumn(*this, pages.tableWidgetMsgGpsUtc, utcCells(msg->gpsUtc));
    });
    setPageWriter(PageMsgBdsIon, [this, msg] {
        writeValueColumn(*this, pages.tableWidgetMsgBdsIon, ionCells(msg->bdsIon));
    });
    setPageWriter(PageMsgGpsIon, [this, msg] {
        writeValueColumn(*this, pages.tableWidgetMsgGpsIon, ionCells(msg->gpsIon));
    });
    // Each satellite writer pairs one table with its own cache; filledColumns is kept with the
    // cache and describes that table, so the pair must not be mixed.
    setPageWriter(PageMsgBdsEph, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgBdsEph, msg->bdsEphCache);
    });
    setPageWriter(PageMsgGpsEph, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgGpsEph, msg->gpsEphCache);
    });
    setPageWriter(PageMsgGlnEph, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgGlnEph, msg->glnEphCache);
    });
    setPageWriter(PageMsgSfGps, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgSfGps, msg->gpsSubframeCache);
    });
    setPageWriter(PageMsgSfBds, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgSfBds, msg->bdsSubframeCache);
    });
    setPageWriter(PageMsgSfGln, [this, msg] {
        writeSvPage(*this, pages.tableWidgetMsgSfGln, msg->glnSubframeCache);
    });
}

namespace {
MsgPages &msgPages(const std::unique_ptr<MessagePageState> &state)
{
    // The cast holds because setupMsgPages stores a MsgPages in msgState. Before that call the
    // pointer is null and must not be dereferenced.
    return static_cast<MsgPages &>(*state);
}
} // namespace

void MessageView::onMsgBdsUtc(const MsgGnssUtc &msg)
{
    markReceived(PageMsgBdsUtc);
    // Stored before pageChanged, which may run the writer at once and would otherwise show the
    // previous message.
    msgPages(msgState).bdsUtc = msg;
    pageChanged(PageMsgBdsUtc);
}

void MessageView::onMsgBdsIon(const MsgGnssIon &msg)
{
    markReceived(PageMsgBdsIon);
    msgPages(msgState).bdsIon = msg;
    pageChanged(PageMsgBdsIon);
}

void MessageView::onMsgBdsEph(const MsgBdsEph &msg)
{
    markReceived(PageMsgBdsEph);
    // The satellite number selects the entry, so a new message replaces only that satellite's
    // record and the others keep their columns. The clock reading is passed along for the ageing.
    sv_cache_store(msgPages(msgState).bdsEphCache.cache, msg.Svid, msg, gnss_clock_now_ms(),
                   ephKeepMs);
    pageChanged(PageMsgBdsEph);
}

void MessageView::onMsgGpsUtc(const MsgGnssUtc &msg)
{
    markReceived(PageMsgGpsUtc);
    msgPages(msgState).gpsUtc = msg;
    pageChanged(PageMsgGpsUtc);
}

void MessageView::onMsgGpsIon(const MsgGnssIon &msg)
{
    markReceived(PageMsgGpsIon);
    msgPages(msgState).gpsIon = msg;
    pageChanged(PageMsgGpsIon);
}

void MessageView::onMsgGpsEph(const MsgGpsEph &msg)
{
    markReceived(PageMsgGpsEph);
    // GPS has a cache of its own, so a GPS and a BDS satellite with the same number do not
    // overwrite each other.
    sv_cache_store(msgPages(msgState).gpsEphCache.cache, msg.Svid, msg, gnss_clock_now_ms(),
                   ephKeepMs);
    pageChanged(PageMsgGpsEph);
}

void MessageView::onMsgGlnEph(const MsgGlnEph &msg)
{
    markReceived(PageMsgGlnEph);
    sv_cache_store(msgPages(msgState).glnEphCache.cache, msg.Svid, msg, gnss_clock_now_ms(),
                   ephKeepMs);
    pageChanged(PageMsgGlnEph);
}

void MessageView::onMsgSfGps(const msg_sfgps &msg)
{
    markReceived(PageMsgSfGps);
    // Entries go by satellite only, not by SfId, so a column shows the latest subframe of its
    // satellite whichever one it was.
    sv_cache_store(msgPages(msgState).gpsSubframeCache.cache, msg.SvId, msg, gnss_clock_now_ms(),
                   subframeKeepMs);
    pageChanged(PageMsgSfGps);
}

void MessageView::onMsgSfBds(const msg_sfbds &msg)
{
    markReceived(PageMsgSfBds);
    // The short keep time makes a column disappear soon after its subframes stop, where an
    // ephemeris would stay for 10000 ms.
    sv_cache_store(msgPages(msgState).bdsSubframeCache.cache, msg.SvId, msg, gnss_clock_now_ms(),
                   subframeKeepMs);
    pageChanged(PageMsgSfBds);
}

void MessageView::onMsgSfGln(const msg_sfgln &msg)
{
    markReceived(PageMsgSfGln);
    sv_cache_store(msgPages(msgState).glnSubframeCache.cache, msg.SvId, msg, gnss_clock_now_ms(),
                   subframeKeepMs);
    pageChanged(PageMsgSfGln);
}

// The last step for a message: it also needs its page number, a member in MsgPages, a table with
// its writer, and a slot. Without the connection here the slot is not called by the parser and the
// page never lights.
void connectMessageViewMsg(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsUtc, view, &MessageView::onMsgBdsUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsIon, view, &MessageView::onMsgBdsIon);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgBdsEph, view, &MessageView::onMsgBdsEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsUtc, view, &MessageView::onMsgGpsUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsIon, view, &MessageView::onMsgGpsIon);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGpsEph, view, &MessageView::onMsgGpsEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgGlnEph, view, &MessageView::onMsgGlnEph);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfGps, view, &MessageView::onMsgSfGps);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfBds, view, &MessageView::onMsgSfBds);
    QObject::connect(w.keobin, &KeobinParser::broadcastMsgSfGln, view, &MessageView::onMsgSfGln);
}

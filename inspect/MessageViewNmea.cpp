/*
 * Copies the fields of received NMEA sentences into per-page state, from which registered writers
 * fill the tables. setupNmeaPages must run before the slots, since it creates that state and ties
 * each page number to its table and its copy. On the single-column pages, the row table, the
 * slot's field list and the copy share one row order, which keepFields and writeFields walk by
 * index. GSV differs: several sentences together build one list, so its slot carries a row counter
 * from call to call. connectMessageViewNmea joins the parser's signals to the slots.
 */
#include "MessageView.h"
#include "message_view_wiring.h"

#include "NmeaParser.h"
#include "gnss_format.h"
#include "view_row.h"

#include <QLabel>
#include <QTableWidget>
#include <initializer_list>

// The NMEA pages: their tables, display slots and view-factory connections.
//
// A sentence's fields are spans into the parser's buffer, gone when the slot
// returns, so a page keeps the bytes of its last sentence's fields (and, for
// a meaning cell, the byte it names) and its writer turns them into texts.

namespace {
// The GSA and GSV slots add the constellation to the GPS page number, so each needs three
// consecutive values: GSV takes 8, 9 and 10, and PageRMC cannot start before 11.
enum
{
    PageGGA = 1,
    PageGLL = 2,
    PageGSA_GPS = 4, // then BDS and GLN
    PageGSV_GPS = 8, // then BDS and GLN
    PageRMC = 11,
    PageVTG = 12,
    PageZDA = 13,
    PageDHV = 14,
    PageGST = 15
};

enum
{
    // This sizes the arrays of field_copy, which keepFields fills without a bounds check. A row
    // table and field list longer than 19 entries need a larger value here.
    MaxRows = 19, // the GSA table's
    GsvRows = 20,
    GsvColumns = 4
};

// GSA and GSV have a page for GPS, BDS and GLN (constellations 0 to 2) only.
bool hasSystemPage(int constell)
{
    // The same range is the index range of the gsa and gsv arrays, so the slots test it before
    // they compute a page number or touch the state.
    return constell >= 0 && constell <= 2;
}

// One row of a single-column table: its label and, for a single-letter
// field shown with its meaning, the function that names the letter.
struct nmea_row
{
    const char *label;
    // A null pointer here makes writeFields show the field's text as received.
    const char *(*meaning)(char);
};

// Row order is the contract: the nth entry labels the nth token that onNmeaGGA passes to
// keepFields. Inserting a row here without inserting its token there would shift the labels
// against the values below it. The other row tables are tied to their slots in the same way.
const nmea_row ggaRows[] = {
    {"ID", nullptr},
    {"UtcTime", nullptr},
    {"Latitude", nullptr},
    {"LatitudeHemi", nullptr},
    {"Longitude", nullptr},
    {"LongitudeHemi", nullptr},
    {"FixQuality", gnss_fix_quality_name},
    {"SvNumInUse", nullptr},
    {"HDOP", nullptr},
    {"Altitude", nullptr},
    {"AltitudeUnits", nullptr},
    {"Sep", nullptr},
    {"SepUnits", nullptr},
};
const nmea_row gllRows[] = {
    {"ID", nullptr},
    {"Latitude", nullptr},
    {"LatitudeHemi", nullptr},
    {"Longitude", nullptr},
    {"LongitudeHemi", nullptr},
    {"UtcTime", nullptr},
    {"Valid", gnss_status_name},
    {"FixMode", gnss_fix_mode_name},
};
const nmea_row gsaRows[] = {
    {"ID", nullptr},      {"SMode", nullptr},  {"NavMode", gnss_nav_mode_name},
    {"SVID1", nullptr},   {"SVID2", nullptr},  {"SVID3", nullptr},
    {"SVID4", nullptr},   {"SVID5", nullptr},  {"SVID6", nullptr},
    {"SVID7", nullptr},   {"SVID8", nullptr},  {"SVID9", nullptr},
    {"SVID10", nullptr},  {"SVID11", nullptr}, {"SVID12", nullptr},
    {"PDOP", nullptr},    {"HDOP", nullptr},   {"VDOP", nullptr},
    {"SVSflag", nullptr},
};
const nmea_row rmcRows[] = {
    {"ID", nullptr},
    {"UtcTime", nullptr},
    {"Valid", gnss_status_name},
    {"Latitude", nullptr},
    {"LatitudeHemi", nullptr},
    {"Longitude", nullptr},
    {"LongitudeHemi", nullptr},
    {"SpeedKnot", nullptr},
    {"Bearing", nullptr},
    {"Date", nullptr},
    {"FixMode", gnss_fix_mode_name},
    {"NavStatus", nullptr},
};
const nmea_row vtgRows[] = {
    {"ID", nullptr}, {"CogT", nullptr},
    {"T", nullptr},  {"CogM", nullptr},
    {"M", nullptr},  {"SpeedKnot", nullptr},
    {"N", nullptr},  {"SpeedKph", nullptr},
    {"K", nullptr},  {"FixMode", gnss_fix_mode_name},
};
const nmea_row zdaRows[] = {
    {"ID", nullptr}, {"UtcTime", nullptr}, {"Day", nullptr}, {"Month", nullptr}, {"Year", nullptr},
};
const nmea_row dhvRows[] = {
    {"ID", nullptr},     {"UtcTime", nullptr}, {"Speed3D", nullptr}, {"SpeedX", nullptr},
    {"SpeedY", nullptr}, {"SpeedZ", nullptr},  {"GDSpeed", nullptr},
};
const nmea_row gstRows[] = {
    {"ID", nullptr},     {"PrRMS", nullptr},  {"StdLat", nullptr},
    {"StdLon", nullptr}, {"StdAlt", nullptr},
};

// The last sentence of a single-column page: each row's field bytes, and
// the byte at the start of its span (the delimiter after an empty field,
// NUL for a field past the sentence's end), which a meaning cell shows.
struct field_copy
{
    QByteArray text[MaxRows];
    char first[MaxRows] = {};
};

// What a GSV page shows, kept per system and updated by every sentence of
// that system as the steps of a group write the cells.
struct gsv_copy
{
    // It outlives a single sentence so that the second sentence of a group continues below the
    // rows of the first.
    int counter = 0; // the row the next satellite goes to
    QByteArray cell[GsvRows][GsvColumns];
    QByteArray address, total, inView;
};

struct NmeaPages : MessagePageState
{
    // The index into gsa and gsv is the constellation number that the parser's signal carries, in
    // the order GPS, BDS, GLN.
    field_copy gga, gll, gsa[3], rmc, vtg, zda, dhv, gst;
    gsv_copy gsv[3];
};

// The field's bytes up to its end or a NUL, as "%.*s" reads them; the
// array keeps its capacity, so a page's copy stops allocating after its
// first sentences.
void keepToken(QByteArray &out, nmea_token token)
{
    // Resizing a never-filled array would allocate every time.
    if (!out.isEmpty())
        out.resize(0);
    // qstrnlen stops at the first NUL but never reads beyond the span, so no terminator is
    // required. A null or empty span appends nothing and leaves the array empty.
    if (token.begin && token.end > token.begin)
        out.append(token.begin, int(qstrnlen(token.begin, uint(token.end - token.begin))));
}

// Tokens are stored by position, and rows beyond the end of the list keep what they held.
void keepFields(field_copy &copy, std::initializer_list<nmea_token> fields)
{
    int row = 0;
    for (const nmea_token &token : fields) {
        keepToken(copy.text[row], token);
        // The byte is read even when begin equals end, so a non-null begin must point at readable
        // memory.
        copy.first[row] = token.begin ? token.begin[0] : '\0';
        ++row;
    }
}

// N is deduced from the array, so the number of labels follows the row table without a separate
// count.
template <int N> QStringList rowLabels(const nmea_row (&rows)[N])
{
    QStringList labels;
    for (const nmea_row &row : rows)
        labels.append(QString::fromLatin1(row.label));
    return labels;
}

template <int N>
void writeFields(MessageView *view, QTableWidget *table, const nmea_row (&rows)[N],
                 const field_copy &copy)
{
    for (int r = 0; r < N; ++r) {
        // A meaning cell is built from the first byte alone: a field A shows as A, followed by the
        // name of that letter in brackets. Other cells decode the whole copy as UTF-8.
        const QString text = rows[r].meaning ? QString::asprintf("%c(%s)", copy.first[r],
                                                                 rows[r].meaning(copy.first[r]))
                                             : QString::fromUtf8(copy.text[r]);
        view->cellItem(table, r, 0)->setText(text);
    }
    view->fitColumns(table);
}

// Like its caller's state, the result is valid only after setupNmeaPages has assigned a NmeaPages
// object; the cast does not check this.
NmeaPages &nmeaPages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<NmeaPages &>(*state);
}
} // namespace

// Uses the same limits as keepToken, the span's end or the first NUL. The returned string owns its
// characters, so it can be kept after the parser's buffer changes; a missing or empty span gives a
// null string.
QString MessageView::tokenText(nmea_token token)
{
    if (!token.begin || token.end <= token.begin)
        return QString();
    return QString::fromUtf8(token.begin,
                             int(qstrnlen(token.begin, uint(token.end - token.begin))));
}

void MessageView::setupNmeaPages()
{
    // The state is created before any writer is registered, because the writers capture references
    // to the copies inside it.
    nmeaState = std::make_unique<NmeaPages>();
    NmeaPages &s = nmeaPages(nmeaState);
    const QStringList value = {QStringLiteral("Value")};
    const auto single = [&](int page, QTableWidget *table, const auto &rows, const field_copy &copy,
                            const QStringList &columns) {
        setupTable(table, rowLabels(rows), columns, Qt::AlignRight);
        fitColumns(table);
        // The table pointer is captured by value, while rows and copy are references to the static
        // row table and to a member of the page state. Both outlive this function; passing a local
        // array or copy to the helper would leave the writer with a dangling reference.
        setPageWriter(page, [this, table, &rows, &copy] { writeFields(this, table, rows, copy); });
    };
    single(PageGGA, pages.tableWidgetNmeaGGA, ggaRows, s.gga, value);
    single(PageGLL, pages.tableWidgetNmeaGLL, gllRows, s.gll, value);
    QTableWidget *const gsaTables[3] = {pages.tableWidgetNmeaGSA_GPS, pages.tableWidgetNmeaGSA_BDS,
                                        pages.tableWidgetNmeaGSA_GLN};
    // Page number, table and copy advance together, so i has to mean the same system in all three.
    for (int i = 0; i < 3; ++i)
        single(PageGSA_GPS + i, gsaTables[i], gsaRows, s.gsa[i], value);
    single(PageRMC, pages.tableWidgetNmeaRMC, rmcRows, s.rmc, value);
    single(PageVTG, pages.tableWidgetNmeaVTG, vtgRows, s.vtg, {QStringLiteral("ID")});
    single(PageZDA, pages.tableWidgetNmeaZDA, zdaRows, s.zda, value);
    single(PageDHV, pages.tableWidgetNmeaDHV, dhvRows, s.dhv, value);
    single(PageGST, pages.tableWidgetNmeaGST, gstRows, s.gst, value);

    QTableWidget *const gsvTables[3] = {pages.tableWidgetNmeaGSV_GPS, pages.tableWidgetNmeaGSV_BDS,
                                        pages.tableWidgetNmeaGSV_GLN};
    QLabel *const gsvLabels[3] = {pages.labelNmeaGSV_GPS, pages.labelNmeaGSV_BDS,
                                  pages.labelNmeaGSV_GLN};
    const QStringList gsvColumns = {QStringLiteral("PRN"), QStringLiteral("Elev"),
                                    QStringLiteral("Azim"), QStringLiteral("CN0")};
    for (int i = 0; i < 3; ++i) {
        QTableWidget *table = gsvTables[i];
        QLabel *label = gsvLabels[i];
        setupTable(table, numberedLabels(GsvRows), gsvColumns, Qt::AlignCenter);
        for (int c = 0; c < GsvColumns; ++c)
            table->setColumnWidth(c, 40);
        fitColumns(table);
        // The address field is the receiver's text: a tag in it is shown,
        // never rendered.
        label->setTextFormat(Qt::PlainText);
        const gsv_copy &copy = s.gsv[i];
        // table and label are locals of one loop pass and are captured by value. copy is a
        // reference, so capturing it refers to s.gsv[i] itself, which lives on after the loop.
        setPageWriter(PageGSV_GPS + i, [this, table, label, &copy] {
            // The three texts go to a single arg call, which replaces all the markers in one pass.
            // With chained calls, a %2 inside the address would be taken for a marker.
            label->setText(QStringLiteral("ID:\t\t%1\nNo.Sentences:\t%2\nNo.Satellites:\t%3")
                               .arg(QString::fromUtf8(copy.address), QString::fromUtf8(copy.total),
                                    QString::fromUtf8(copy.inView)));
            // All 20 rows are written, empty ones too, so cells that the slot has cleared also
            // lose their old text in the table.
            for (int r = 0; r < GsvRows; ++r)
                for (int c = 0; c < GsvColumns; ++c)
                    cellItem(table, r, c)->setText(QString::fromUtf8(copy.cell[r][c]));
            fitColumns(table);
        });
    }
}

void MessageView::onNmeaGGA(const nmea_gga &msg)
{
    markReceived(PageGGA);
    keepFields(nmeaPages(nmeaState).gga,
               {msg.address, msg.utc_time, msg.latitude, msg.ns, msg.longitude, msg.ew, msg.quality,
                msg.num_sv, msg.hdop, msg.altitude, msg.altitude_unit, msg.separation,
                msg.separation_unit});
    pageChanged(PageGGA);
}

void MessageView::onNmeaGLL(const nmea_gll &msg)
{
    markReceived(PageGLL);
    keepFields(nmeaPages(nmeaState).gll, {msg.address, msg.latitude, msg.ns, msg.longitude, msg.ew,
                                          msg.utc_time, msg.status, msg.mode});
    pageChanged(PageGLL);
}

void MessageView::onNmeaGSA(const nmea_gsa &msg, int constell)
{
    if (!hasSystemPage(constell))
        return;
    // With constellation 1 this marks page 5, and the fields go to gsa[1].
    markReceived(PageGSA_GPS + constell);
    const nmea_token *s = msg.sates;
    // The twelve satellite tokens land in rows 3 to 14, after address, selection mode and fix
    // type, which puts PDOP at row 15 and the system id in the last row, 18.
    keepFields(nmeaPages(nmeaState).gsa[constell],
               {msg.address, msg.selection_mode, msg.fix_type, s[0], s[1], s[2], s[3], s[4], s[5],
                s[6], s[7], s[8], s[9], s[10], s[11], msg.pdop, msg.hdop, msg.vdop, msg.system_id});
    pageChanged(PageGSA_GPS + constell);
}

void MessageView::onNmeaGSV(const nmea_gsv &msg, int constell)
{
    if (!hasSystemPage(constell))
        return;
    markReceived(PageGSV_GPS + constell);
    gsv_copy &copy = nmeaPages(nmeaState).gsv[constell];
    keepToken(copy.address, msg.address);
    keepToken(copy.total, msg.total_token);
    keepToken(copy.inView, msg.in_view);
    // Sentence 1 starts a new list at the top; a later one continues where the previous sentence
    // ended. The modulo brings the start back into the table: after five full sentences the
    // counter is 20, and a sixth starts at row 0.
    copy.counter = msg.number == 1 ? 0 : copy.counter % GsvRows;
    // The count comes with the message, so it is held between 0 and 4, the most satellites a GSV
    // sentence carries, before it limits the index into groups.
    const int groups = qBound(0, int(msg.group_count), 4);
    for (int g = 0; g < groups; ++g, ++copy.counter) {
        if (copy.counter >= GsvRows)
            continue; // past the table: the satellite is not shown
        const nmea_gsv_group &sat = msg.groups[g];
        QByteArray *row = copy.cell[copy.counter];
        keepToken(row[0], sat.svid);
        keepToken(row[1], sat.elevation);
        keepToken(row[2], sat.azimuth);
        keepToken(row[3], sat.cn0);
    }
    // Only the last sentence of a group clears the rows below it, so a longer earlier list stays
    // visible until the new one is complete. With 10 satellites in three sentences the counter
    // ends at 10, and rows 10 to 19 are emptied. A counter of 20 or more clears nothing.
    if (msg.number == msg.total)
        for (int r = copy.counter; r < GsvRows; ++r)
            for (QByteArray &cell : copy.cell[r])
                cell.resize(0);
    pageChanged(PageGSV_GPS + constell);
}

void MessageView::onNmeaRMC(const nmea_rmc &msg)
{
    markReceived(PageRMC);
    keepFields(nmeaPages(nmeaState).rmc,
               {msg.address, msg.utc_time, msg.status, msg.latitude, msg.ns, msg.longitude, msg.ew,
                msg.speed, msg.course, msg.date, msg.mode, msg.nav_status});
    pageChanged(PageRMC);
}

void MessageView::onNmeaVTG(const nmea_vtg &msg)
{
    markReceived(PageVTG);
    // Values and their unit letters alternate, and the letters are shown as received in the rows
    // T, M, N and K.
    keepFields(nmeaPages(nmeaState).vtg,
               {msg.address, msg.course_true, msg.true_flag, msg.course_magnetic, msg.magnetic_flag,
                msg.speed_knots, msg.knots_flag, msg.speed_kmh, msg.kmh_flag, msg.mode});
    pageChanged(PageVTG);
}

void MessageView::onNmeaZDA(const nmea_zda &msg)
{
    markReceived(PageZDA);
    keepFields(nmeaPages(nmeaState).zda, {msg.address, msg.utc_time, msg.day, msg.month, msg.year});
    pageChanged(PageZDA);
}

void MessageView::onNmeaDHV(const nmea_dhv &msg)
{
    markReceived(PageDHV);
    keepFields(nmeaPages(nmeaState).dhv, {msg.address, msg.utc_time, msg.speed_3d, msg.speed_x,
                                          msg.speed_y, msg.speed_z, msg.ground_speed});
    pageChanged(PageDHV);
}

void MessageView::onNmeaGST(const nmea_gst &msg)
{
    markReceived(PageGST);
    // Five tokens match the five entries of gstRows; the remaining elements of this copy are
    // neither filled nor shown.
    keepFields(nmeaPages(nmeaState).gst,
               {msg.address, msg.rms, msg.std_lat, msg.std_lon, msg.std_alt});
    pageChanged(PageGST);
}

// The slots need direct calls, because the tokens point into the parser's buffer. Qt's default
// connection type gives them when the signal is emitted in the view's own thread. Calling this
// twice for the same pair would run each slot twice per sentence, and the GSV counter would then
// advance twice for a continuing sentence. Qt drops the connections when the parser or the view is
// destroyed.
void connectMessageViewNmea(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGGA, view, &MessageView::onNmeaGGA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGLL, view, &MessageView::onNmeaGLL);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGSA, view, &MessageView::onNmeaGSA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGSV, view, &MessageView::onNmeaGSV);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaRMC, view, &MessageView::onNmeaRMC);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaVTG, view, &MessageView::onNmeaVTG);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaZDA, view, &MessageView::onNmeaZDA);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaDHV, view, &MessageView::onNmeaDHV);
    QObject::connect(w.nmea, &NmeaParser::broadcastNmeaGST, view, &MessageView::onNmeaGST);
}

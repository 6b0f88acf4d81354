/*
 * Shows the latest record of each MON message. A slot copies its record into MonPages and calls
 * pageChanged; the writer registered for that page in setupMonPages later formats the copy into
 * the table cells. setupMonPages has to run before any slot, because it creates the state that the
 * slots dereference.
 */
#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

#include <QTableWidget>
#include <cstring>

// The MON pages: their tables, display slots and view-factory connections.

namespace {
// One number ties a page together: setPageWriter, markReceived and pageChanged must all get the
// same one, or a message would light one page and write another.
enum
{
    PageMonVer = 64,
    PageMonHw = 65,
    PageMonVer1 = 66,
    PageMonCwi = 67
};

// The braces give every record defined contents, so a writer that runs before the first message
// has something valid to read.
struct MonPages : MessagePageState
{
    MonVer ver{};
    MonHw hw{};
    mon_ver1 ver1{};
    mon_cwi cwi{};
};

MonPages &monPages(const std::unique_ptr<MessagePageState> &state)
{
    // The cast holds because setupMonPages puts nothing but a MonPages into monState.
    return static_cast<MonPages &>(*state);
}

// The text at offset of a record of size bytes, up to its first zero byte:
// a field without one runs on into the next fields, but never past the
// record's end.
template <typename Record> QString recordText(const Record &record, size_t offset)
{
    const char *text = reinterpret_cast<const char *>(&record) + offset;
    // The offset must lie within the record, or this unsigned subtraction wraps. With a record of
    // 40 bytes and an offset of 16, at most 24 bytes are searched and shown.
    const size_t room = sizeof(Record) - offset;
    const void *zero = std::memchr(text, 0, room);
    const size_t length = zero ? size_t(static_cast<const char *>(zero) - text) : room;
    return QString::fromUtf8(text, qsizetype(length));
}

QString flagText(unsigned value, const char *set, const char *clear)
{
    // Any non-zero value counts as set and the number stays visible: 0 gives "Off(0)", 1 "On(1)"
    // and 3 "On(3)".
    return QString::asprintf("%s(%u)", value ? set : clear, value);
}
} // namespace

void MessageView::setupMonPages()
{
    monState = std::make_unique<MonPages>();
    // The writers capture this reference and so refer to the MonPages object itself, not to a
    // local. They stay valid after the setup returns as long as monState keeps this object.
    const MonPages &s = monPages(monState);

    QTableWidget *ver = pages.tableWidgetMonVer;
    setupTable(ver, {"SwVersion", "HwVersion"}, {"Value"}, Qt::AlignRight);
    // Only a sample for measuring the column width; it is never put into a cell.
    const QString versionText = QStringLiteral("XXXXXX.X.X.XXX-XXXXXXXX");
    widenColumnsToFit(ver, {versionText});
    setPageWriter(PageMonVer, [this, ver, &s] {
        setColumnTexts(ver, 0,
                       {recordText(s.ver, offsetof(MonVer, SwVersion)),
                        recordText(s.ver, offsetof(MonVer, HwVersion))});
    });

    QTableWidget *hw = pages.tableWidgetMonHw;
    QTableWidget *hwJams = pages.tableWidgetMonHwJam;
    setupTable(hw, {"Value"}, {"NoisePow0", "NoisePow1", "NoisePow2", "Ant", "RfchEn"},
               Qt::AlignRight);
    setupTable(hwJams, numberedLabels(8), {"FJam", "Status", "Ch", "ID"}, Qt::AlignRight);
    // Both tables belong to one page, so one writer fills them from the same copy.
    setPageWriter(PageMonHw, [this, hw, hwJams, &s] {
        const MonHw &m = s.hw;
        setRowTexts(hw, 0,
                    {QString::number(quint32(m.NoisePow0)), QString::number(quint32(m.NoisePow1)),
                     QString::number(quint32(m.NoisePow2)), QString::number(m.Ant),
                     QString::number(m.RfchEn)});
        // The record always has eight entries, matching the eight labels, so no row is ever left
        // over to empty.
        for (int r = 0; r < 8; ++r) {
            const mon_hw_jam &jam = m.Jams[r];
            setRowTexts(hwJams, r,
                        {QString::number(qint32(jam.FJam)), QString::number(jam.Status),
                         QString::number(jam.Ch), QString::number(jam.ID)});
        }
    });

    QTableWidget *ver1 = pages.tableWidgetMonVer1;
    setupTable(ver1, {"SwVersion", "HwVersion", "PN", "SN"}, {"Value"}, Qt::AlignRight);
    widenColumnsToFit(ver1, {versionText});
    setPageWriter(PageMonVer1, [this, ver1, &s] {
        const mon_ver1 &m = s.ver1;
        setColumnTexts(ver1, 0,
                       {QString::asprintf("%d.%d.%d.%d", m.SwVersion[0], m.SwVersion[1],
                                          m.SwVersion[2], m.SwVersion[3]),
                        recordText(m, offsetof(mon_ver1, HwVersion)), QString::number(qint32(m.PN)),
                        QString::number(qint32(m.SN))});
    });

    QTableWidget *cwi = pages.tableWidgetMonCwi;
    QTableWidget *cwiJams = pages.tableWidgetMonCwiJam;
    setupTable(cwi, {"Value"}, {"CwiEn", "JamNum", "Res", "DifMask"}, Qt::AlignRight);
    setupTable(cwiJams, numberedLabels(16),
               {"JamFreq(Hz)", "JamTrked", "DifPort", "NotchCh", "Jn0(dB-Hz)"}, Qt::AlignRight);
    setPageWriter(PageMonCwi, [this, cwi, cwiJams, &s] {
        const mon_cwi &m = s.cwi;
        setRowTexts(cwi, 0,
                    {flagText(m.CwiEn, "On", "Off"), QString::number(m.JamNum),
                     QString::number(m.Res),
                     QString::asprintf("0x%02X(%u)", unsigned(m.DifMask), unsigned(m.DifMask))});
        // JamNum comes from the message and is limited to the table's 16 rows: 20 writes 16 rows.
        // With 3, rows 0 to 2 are written and emptyRecordRows clears what an earlier, longer
        // record left from row 3 on.
        const int n = qMin(int(m.JamNum), cwiJams->rowCount());
        for (int r = 0; r < n; ++r) {
            const mon_cwi_jam &jam = m.Jams[r];
            setRowTexts(cwiJams, r,
                        {QString::number(quint32(jam.JamFreq)), flagText(jam.JamTrked, "Y", "N"),
                         QString::number(jam.DifPort), QString::number(jam.NotchCh),
                         QString::number(jam.Jn0)});
        }
        emptyRecordRows(cwiJams, n);
    });

    fitOneRowTable(hw);
    fitOneRowTable(cwi);
}

void MessageView::onMonVer(const MonVer &msg)
{
    markReceived(PageMonVer);
    // The copy must be in place before pageChanged, which may write the page at once.
    monPages(monState).ver = msg;
    pageChanged(PageMonVer);
}

void MessageView::onMonHw(const MonHw &msg)
{
    markReceived(PageMonHw);
    monPages(monState).hw = msg;
    pageChanged(PageMonHw);
}

void MessageView::onMonVer1(const mon_ver1 &msg)
{
    markReceived(PageMonVer1);
    monPages(monState).ver1 = msg;
    pageChanged(PageMonVer1);
}

void MessageView::onMonCwi(const mon_cwi &msg)
{
    markReceived(PageMonCwi);
    monPages(monState).cwi = msg;
    pageChanged(PageMonCwi);
}

void connectMessageViewMon(const view_wiring &w, MessageView *view)
{
    // With view as the receiver, Qt removes the connection when either object is destroyed.
    QObject::connect(w.keobin, &KeobinParser::broadcastMonVer, view, &MessageView::onMonVer);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonHw, view, &MessageView::onMonHw);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonVer1, view, &MessageView::onMonVer1);
    QObject::connect(w.keobin, &KeobinParser::broadcastMonCwi, view, &MessageView::onMonCwi);
}

/*
 * Keeps the latest satellite, time and held-position records and turns them into table texts.
 * setupNavSatPages creates the shared NavSatPages state, lays out the tables and registers one
 * writer per page, so it has to run before any slot does. A slot marks its page, copies a message
 * it can show into the state and then calls pageChanged, while the writers read nothing but that
 * state. The three channel-list pages share one layout and one fill routine. The time page keeps
 * three records side by side, chosen by time source.
 */
#include "MessageView.h"

#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>

// The NAV satellite pages: the per-constellation channel lists (GPSINFO,
// BDSINFO, GLNINFO), the all-constellation list (SATINFO), the time bases
// (SVT) and the held position (SUV). Their connections are the NAV class's.

namespace {
enum
{
    SvtColumns = 3 // GPS, BDS, GLN
};

// The records start zeroed, so a writer that runs before the first message reads zeros, not
// indeterminate values.
struct NavSatPages : MessagePageState
{
    NavGnssInfo gpsInfo{};
    NavGnssInfo bdsInfo{};
    NavGnssInfo glnInfo{};
    nav_suv suv{};
    nav_satinfo satInfo{};
    // One time base per column; a column shows nothing until its first.
    nav_svt svt[SvtColumns]{};
    bool svtReceived[SvtColumns]{};
};

// The cast is unchecked: the pointer must be non-null and hold a NavSatPages, which is so once
// setupNavSatPages has assigned navSatState.
NavSatPages &navSatPages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<NavSatPages &>(*state);
}

// Both icons are built on the first call and kept, so filling a list does not construct them again
// for each row, and the returned reference stays valid after the call.
const QIcon &inUseIcon(bool inUse)
{
    static const QIcon valid(QStringLiteral(":/gfx/valid.png"));
    static const QIcon invalid(QStringLiteral(":/gfx/invalid.png"));
    return inUse ? valid : invalid;
}

// The number stays visible beside its name: 4 gives 4(Old), 7 gives 7(New), and another value such
// as 5 gives 5(Invalid).
QString suvPosFlag(unsigned flag)
{
    const char *name = flag == 4 ? "Old" : flag == 7 ? "New" : "Invalid";
    return QString::asprintf("%u(%s)", flag, name);
}
} // namespace

// The column order here and the text lists in fillInfoTables must change together, and InUse has
// to stay column 3, where the icon is set.
void MessageView::setupInfoTables(QTableWidget *header, QTableWidget *channels)
{
    setupTable(header, {"Value"}, {"RunTime", "NumViewSv", "NumFixSv", "System", "Reserved"},
               Qt::AlignHCenter);
    header->setColumnWidth(4, 69);
    widenColumnsToFit(header, {});
    fitOneRowTable(header);
    setupTable(channels, numberedLabels(32),
               {"Chn", "Svid", "Flags", "InUse", "Quality", "CN0", "Elev", "Azim", "PrRes"},
               Qt::AlignHCenter);
    for (int c = 0; c < 9; ++c)
        channels->setColumnWidth(c, 40);
    channels->setColumnWidth(4, 50);
    channels->setColumnWidth(8, 120);
    // No data has arrived when the widths are chosen, so sample texts are given instead, one per
    // column in label order.
    widenColumnsToFit(channels,
                      {"255", "255", "0xFF", "Y", "0xFF", "255", "-90", "359", "-0.000000"}, 3);
}

void MessageView::fillInfoTables(QTableWidget *header, QTableWidget *channels,
                                 const NavGnssInfo &info)
{
    setRowTexts(header, 0,
                {QString::number(quint32(info.RunTime)), QString::number(info.NumViewSv),
                 QString::number(info.NumFixSv), QString::number(info.System),
                 QString::number(info.Reserved)});
    // The message's own count is capped by the table's rows: a NumViewSv of 40 with 32 rows fills
    // 32, and a count of 0 fills none.
    const int n = qMin(int(info.NumViewSv), channels->rowCount());
    for (int r = 0; r < n; ++r) {
        const nav_gnss_info_channel &ch = info.Channels[r];
        // Only bit 0 decides: flags 0x05 show Y and 0x04 show N.
        const bool inUse = ch.Flags & 0x01;
        setRowTexts(channels, r,
                    {QString::number(ch.Chn), QString::number(ch.Svid),
                     QString::asprintf("0x%02X", ch.Flags), QString(QLatin1Char(inUse ? 'Y' : 'N')),
                     QString::asprintf("0x%02X", ch.Quality), QString::number(ch.CN0),
                     QString::number(ch.Elev), QString::number(qint16(ch.Azim)),
                     QString::asprintf("%f", double(float(ch.PrRes)))});
        cellItem(channels, r, 3)->setIcon(inUseIcon(inUse));
    }
    // The rows a longer list had filled lose their icons with their texts.
    for (int r = n; r < channels->rowCount(); ++r) {
        // A row counts as filled while its Chn text is not empty. The scan relies on filled rows
        // running without a gap from the top, and it has to precede emptyRecordRows because it
        // reads the texts of the previous list. If 12 channels are followed by 9, the icons at
        // indexes 9 to 11 are removed and the loop stops at 12.
        QTableWidgetItem *first = channels->item(r, 0);
        if (!first || first->text().isEmpty())
            break;
        cellItem(channels, r, 3)->setIcon(QIcon());
    }
    emptyRecordRows(channels, n);
}

void MessageView::setupNavSatPages()
{
    // The state comes first because the writers below capture a reference to the object itself,
    // not to navSatState. Assigning a new object later without registering the writers again would
    // leave them with a dangling reference.
    navSatState = std::make_unique<NavSatPages>();
    const NavSatPages &s = navSatPages(navSatState);

    setupInfoTables(pages.tableWidgetNavGpsInfo, pages.tableWidgetNavGpsInfo_2);
    setupInfoTables(pages.tableWidgetNavBdsInfo, pages.tableWidgetNavBdsInfo_2);
    setupInfoTables(pages.tableWidgetNavGlnInfo, pages.tableWidgetNavGlnInfo_2);
    setPageWriter(PageNavGpsInfo, [this, &s] {
        fillInfoTables(pages.tableWidgetNavGpsInfo, pages.tableWidgetNavGpsInfo_2, s.gpsInfo);
    });
    setPageWriter(PageNavBdsInfo, [this, &s] {
        fillInfoTables(pages.tableWidgetNavBdsInfo, pages.tableWidgetNavBdsInfo_2, s.bdsInfo);
    });
    setPageWriter(PageNavGlnInfo, [this, &s] {
        fillInfoTables(pages.tableWidgetNavGlnInfo, pages.tableWidgetNavGlnInfo_2, s.glnInfo);
    });

    QTableWidget *suv = pages.tableWidgetNavSuv;
    setupTable(suv,
               {"RunTime", "PosFlag", "HoldGpsSec", "CurGpsSec", "SuvCounter", "pAcc", "Longitude",
                "Latitude", "Height"},
               {"Value"}, Qt::AlignRight);
    setPageWriter(PageNavSuv, [this, suv, &s] {
        const nav_suv &m = s.suv;
        // asprintf is variadic and converts nothing to suit its format, so the casts give each
        // argument the type that its conversion expects. The list follows the row labels from top
        // to bottom.
        setColumnTexts(suv, 0,
                       {QString::number(quint32(m.RunTime)), suvPosFlag(m.PosFlag),
                        QString::asprintf("%us", quint32(m.HoldGpsSec)),
                        QString::asprintf("%us", quint32(m.CurGpsSec)),
                        QString::number(quint32(m.SuvCounter)),
                        QString::asprintf("%fm", double(float(m.pAcc))),
                        QString::asprintf("%.8f", double(m.Longitude)),
                        QString::asprintf("%.8f", double(m.Latitude)),
                        QString::asprintf("%.2fm", double(float(m.Height)))});
    });

    QTableWidget *satHeader = pages.tableWidgetNavSatInfo;
    QTableWidget *sats = pages.tableWidgetNavSatInfo_2;
    setupTable(satHeader, {"Value"},
               {"RunTime", "GPS fix/view", "BDS fix/view", "GLN fix/view", "GAL fix/view"},
               Qt::AlignHCenter);
    fitOneRowTable(satHeader);
    setupTable(sats, numberedLabels(64),
               {"Chn", "SVID", "System", "SatFlags", "MeasQuality", "CN0(dB-Hz)", "Elev", "Azim",
                "prRes(m)"},
               Qt::AlignHCenter);
    setPageWriter(PageNavSatInfo, [this, satHeader, sats, &s] {
        const nav_satinfo &m = s.satInfo;
        const auto fixView = [](unsigned fix, unsigned view) {
            return QString::asprintf("%u/%u", fix, view);
        };
        setRowTexts(satHeader, 0,
                    {QString::number(quint32(m.RunTime)), fixView(m.NumFixGps, m.NumViewGps),
                     fixView(m.NumFixBds, m.NumViewBds), fixView(m.NumFixGln, m.NumViewGln),
                     fixView(m.NumFixGal, m.NumViewGal)});
        // The satellites of all four systems sit in one list, so its length is the sum of the view
        // counts: 12, 10, 8 and 6 make 36 rows. A sum above the table's row count is cut to it.
        const int total = int(m.NumViewGps) + m.NumViewBds + m.NumViewGln + m.NumViewGal;
        const int n = qMin(total, sats->rowCount());
        for (int r = 0; r < n; ++r) {
            const nav_satinfo_sat &sat = m.Sats[r];
            // Azim and prRes pass through qint16 to be read as signed values. prRes is shown as
            // tenths, so -25 appears as -2.5. The system is taken from each entry, not worked out
            // from its position in the list.
            setRowTexts(sats, r,
                        {QString::number(sat.Chn), QString::number(sat.SVID),
                         enumText(gnssShortNames, sat.System),
                         QString::asprintf("0x%02X", sat.SatFlags),
                         QString::asprintf("0x%02X", sat.MeasQuality), QString::number(sat.CN0),
                         QString::number(sat.Elev), QString::number(qint16(sat.Azim)),
                         QString::asprintf("%.1f", qint16(sat.prRes) * 0.1)});
        }
        emptyRecordRows(sats, n);
    });

    QTableWidget *svt = pages.tableWidgetNavSvt;
    setupTable(svt,
               {"Runtime", "TowFlag", "WNFlag", "UtcFlag", "LeapS", "TimeSrc", "WN", "Sec", "Tow"},
               {"GPS", "BDS", "GLN"}, Qt::AlignRight);
    const QString longestSvt = QStringLiteral("1(RTC/External)");
    widenColumnsToFit(svt, {longestSvt, longestSvt, longestSvt});
    setPageWriter(PageNavSvt, [this, svt, &s] {
        for (int c = 0; c < SvtColumns; ++c) {
            // Skipping leaves the column untouched, so the zeroed record of a source not heard yet
            // is not shown as a time of 0.
            if (!s.svtReceived[c])
                continue;
            const nav_svt &m = s.svt[c];
            setColumnTexts(svt, c,
                           {QString::number(quint32(m.Runtime)), enumText(towFlagNames, m.TowFlag),
                            enumText(wnFlagNames, m.WNFlag), enumText(utcFlagNames, m.UtcFlag),
                            QString::asprintf("%us", unsigned(m.LeapS)),
                            enumText(timeSourceNames, m.TimeSrc), QString::number(quint16(m.WN)),
                            QString::asprintf("%us", quint32(m.Sec)),
                            QString::asprintf("%f", double(m.Tow))});
        }
    });
}

void MessageView::onNavGpsInfo(const NavGnssInfo &msg)
{
    markReceived(PageNavGpsInfo);
    // The copy has to be in the state before pageChanged, because the page's writer takes no
    // argument and reads gpsInfo.
    navSatPages(navSatState).gpsInfo = msg;
    pageChanged(PageNavGpsInfo);
}

void MessageView::onNavBdsInfo(const NavGnssInfo &msg)
{
    markReceived(PageNavBdsInfo);
    navSatPages(navSatState).bdsInfo = msg;
    pageChanged(PageNavBdsInfo);
}

void MessageView::onNavGlnInfo(const NavGnssInfo &msg)
{
    markReceived(PageNavGlnInfo);
    navSatPages(navSatState).glnInfo = msg;
    pageChanged(PageNavGlnInfo);
}

void MessageView::onNavSuv(const nav_suv &msg)
{
    markReceived(PageNavSuv);
    navSatPages(navSatState).suv = msg;
    pageChanged(PageNavSuv);
}

void MessageView::onNavSatInfo(const nav_satinfo &msg)
{
    markReceived(PageNavSatInfo);
    // The record is replaced as a whole, so the counts and the satellite list that the writer
    // combines come from the same message.
    navSatPages(navSatState).satInfo = msg;
    pageChanged(PageNavSatInfo);
}

// The time source picks the column; any other source is only highlighted.
void MessageView::onNavSvt(const nav_svt &msg)
{
    markReceived(PageNavSvt);
    // This bound protects both array accesses below. Returning also skips pageChanged, since no
    // column's record has altered.
    if (msg.TimeSrc >= SvtColumns)
        return;
    NavSatPages &s = navSatPages(navSatState);
    // Only this source's column is replaced; the other two keep their last records, so the table
    // can show time bases received at different moments.
    s.svt[msg.TimeSrc] = msg;
    s.svtReceived[msg.TimeSrc] = true;
    pageChanged(PageNavSvt);
}

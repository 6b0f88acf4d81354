/*
 * Shows the last received record of each NAV message as a table of formatted texts. setupNavPages
 * allocates the state behind navState, lays out the tables and registers one writer per page. Each
 * onNav slot marks its page as received, copies the message into that state and reports the page
 * as changed. A writer takes no record as an argument: it reads the shared state when it runs, so
 * it shows the newest copy. The state must exist before a slot or writer runs, so setupNavPages
 * has to come before the connections that connectMessageViewNav makes from the parser's signals.
 */
#include "MessageView.h"
#include "cell_text.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>
#include <cmath>
#include <initializer_list>

// The NAV pages: their tables, display slots and view-factory connections.

namespace {
const double SpeedOfLight = 299792458.0; // m/s

// What the NAV pages show: the last record of each message.
struct NavPages : MessagePageState
{
    // The braces value-initialise the record, so a writer that runs before the first message reads
    // defined values instead of leftover memory.
    NavStatus status{};
    NavDop dop{};
    NavSol sol{};
    NavPv pv{};
    NavTimeUtc timeUtc{};
    NavClock clock{};
    int clockRecords = 0; // the per-system records the message carried
    nav_clockb clockB{};
    nav_imu_att imuAtt{};
    nav_pt pt{};
};

// The cast is unchecked: the pointer must be non-null and must hold a NavPages, which is what
// setupNavPages puts into navState. Passing the state of another page family would compile and
// read the wrong object.
NavPages &navPages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<NavPages &>(*state);
}

// The accuracy whose square the receiver sends: the single-precision root,
// NaN ("nan" on the page) for a negative square.
double accuracy(float squared)
{
    // A float argument selects the float overload of std::sqrt, and the result is widened only
    // afterwards. A squared value of 6.25 gives 2.5.
    return double(std::sqrt(squared));
}

// Both icons are built on the first call and then live until the program ends, so the returned
// reference stays valid and repeated page updates load nothing again.
const QIcon &flagIcon(bool set)
{
    static const QIcon valid(QStringLiteral(":/gfx/valid.png"));
    static const QIcon invalid(QStringLiteral(":/gfx/invalid.png"));
    return set ? valid : invalid;
}

// Passed as the column labels of the one-column tables, but as the row labels of the NavStatus
// table, whose fields run across one row.
const QStringList valueColumn = {QStringLiteral("Value")};

// Texts down the first column from the top row, the column widened to fit.
void writeColumn(MessageView *view, QTableWidget *table, std::initializer_list<QString> texts)
{
    // The texts go in before the fit, so that the width is measured on the new contents and not on
    // those of the previous message.
    view->setColumnTexts(table, 0, texts);
    view->fitColumns(table);
}
} // namespace

// Builds the state first, then each table with its writer. Labels and texts are matched by
// position only: adding or moving a field means changing the label list and the writer's list in
// the same way, or values appear beside the wrong names.
void MessageView::setupNavPages()
{
    navState = std::make_unique<NavPages>();
    // The writers below capture this reference, which points into the object navState owns.
    // Replacing or resetting navState afterwards would leave those writers with a dangling
    // reference.
    const NavPages &s = navPages(navState);

    QTableWidget *status = pages.tableWidgetNavStatus;
    // setupTable takes the row labels first and the column labels second, so this table has one
    // row and six columns.
    setupTable(status, valueColumn,
               cell_labels({"RunTime", "FixInterval", "PosValid", "VelValid", "GpsUtcIonFlag",
                       "BdsUtcIonFlag"}),
               Qt::AlignCenter);
    status->setColumnWidth(4, 100);
    status->setColumnWidth(5, 100);
    fitOneRowTable(status);
    QTableWidget *sats = pages.tableWidgetNavStatus_2;
    setupTable(sats, cell_labels({"GPS", "GLN", "BDS"}), numberedLabels(32), Qt::AlignRight);
    // Narrower than the style's smallest section: two hex digits a cell.
    sats->horizontalHeader()->setMinimumSectionSize(22);
    // Gives the columns their narrow width and replaces, cell by cell, the right alignment that
    // setupTable was given.
    for (int c = 0; c < sats->columnCount(); ++c) {
        sats->setColumnWidth(c, 22);
        for (int r = 0; r < sats->rowCount(); ++r)
            cellItem(sats, r, c)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The table pointers are captured by value because they are locals of this function and are
    // gone when the writer runs.
    setPageWriter(PageNavStatus, [this, status, sats, &s] {
        const NavStatus &m = s.status;
        // asprintf does not convert its arguments to suit the format, so each field is cast to a
        // type that the format letter expects. The same holds for the casts in the other writers.
        const QString summary[] = {
            QString::asprintf("%u", quint32(m.RunTime)),
            QString::asprintf("%ums", unsigned(m.FixInterval)),
            enumText(fixModeNames, m.PosValid),
            enumText(fixModeNames, m.VelValid),
            QString::asprintf("0x%02X", m.GpsUtcIonFlag),
            QString::asprintf("0x%02X", m.BdsUtcIonFlag),
        };
        // The bound equals both the number of texts in summary and the number of columns set up
        // for this table; the three have to change together.
        for (int c = 0; c < 6; ++c)
            cellItem(status, 0, c)->setText(summary[c]);
        // Rows GPS, GLN, BDS; the columns past a system's satellites stay
        // empty.
        const struct
        {
            // Points into the stored record, which outlives this call, so no satellite bytes are
            // copied.
            const uint8_t *bytes;
            int count;
        } systems[] = {{m.GPS, 32}, {m.GLN, 24}, {m.BDS, 14}};
        // The array order has to match the row labels. Each row stops at its own count: GLN fills
        // columns 0 to 23 and BDS columns 0 to 13 of the 32. A common limit of 32 would read
        // beyond the counts given for those two.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < systems[r].count; ++c)
                cellItem(sats, r, c)->setText(QString::asprintf("%02X", systems[r].bytes[c]));
        fitColumns(status);
        fitColumns(sats);
    });

    setupTable(pages.tableWidgetNavDop,
               cell_labels({"RunTime", "PDop", "HDop", "VDop", "NDop", "EDop", "TDop"}), valueColumn,
               Qt::AlignRight);
    // Works through s, a reference, so the record is looked up at each run and not frozen at the
    // time of setup.
    setPageWriter(PageNavDop, [this, &s] {
        const NavDop &m = s.dop;
        writeColumn(
            this, pages.tableWidgetNavDop,
            {QString::asprintf("%u", quint32(m.RunTime)), QString::asprintf("%f", double(m.PDop)),
             QString::asprintf("%f", double(m.HDop)), QString::asprintf("%f", double(m.VDop)),
             QString::asprintf("%f", double(m.NDop)), QString::asprintf("%f", double(m.EDop)),
             QString::asprintf("%f", double(m.TDop))});
    });

    setupTable(pages.tableWidgetNavSol,
               cell_labels({"RunTime",  "PosValid", "VelValid", "TimeSrc", "System", "NumSV", "NumSVGPS",
                       "NumSVBDS", "NumSVGLN", "Reserved", "Week",    "Tow",    "EcefX", "EcefY",
                       "EcefZ",    "PAcc",     "EcefVX",   "EcefVY",  "EcefVZ", "SAcc",  "PDop"}),
               valueColumn, Qt::AlignRight);
    pages.tableWidgetNavSol->setColumnWidth(0, 100);
    // Supplies 21 texts for the 21 row labels. PAcc and SAcc are squares in the message and pass
    // through accuracy, so their units are plain m and m/s; the other floating-point fields are
    // printed without conversion.
    setPageWriter(PageNavSol, [this, &s] {
        const NavSol &m = s.sol;
        writeColumn(this, pages.tableWidgetNavSol,
                    {QString::asprintf("%u", quint32(m.RunTime)),
                     enumText(fixModeNames, m.PosValid),
                     enumText(fixModeNames, m.VelValid),
                     enumText(timeSourceNames, m.TimeSrc),
                     systemFlagsText(m.System),
                     QString::asprintf("%u", m.NumSV),
                     QString::asprintf("%u", m.NumSVGPS),
                     QString::asprintf("%u", m.NumSVBDS),
                     QString::asprintf("%u", m.NumSVGLN),
                     QString::asprintf("%u", unsigned(m.Reserved)),
                     QString::asprintf("%u", unsigned(m.Week)),
                     QString::asprintf("%.3fs", double(m.Tow)),
                     QString::asprintf("%fm", double(m.EcefX)),
                     QString::asprintf("%fm", double(m.EcefY)),
                     QString::asprintf("%fm", double(m.EcefZ)),
                     QString::asprintf("%fm", accuracy(m.PAcc)),
                     QString::asprintf("%fm/s", double(m.EcefVX)),
                     QString::asprintf("%fm/s", double(m.EcefVY)),
                     QString::asprintf("%fm/s", double(m.EcefVZ)),
                     QString::asprintf("%fm/s", accuracy(m.SAcc)),
                     QString::asprintf("%f", double(m.PDop))});
    });

    setupTable(pages.tableWidgetNavPv,
               cell_labels({"RunTime",  "PosValid", "VelValid",  "System",  "NumSV",     "NumSVGPS",
                       "NumSVBDS", "NumSVGLN", "GeoidFlag", "PDop",    "Longitude", "Latitude",
                       "Height",   "SepGeoid", "HAcc",      "VAcc",    "VelN",      "VelE",
                       "VelU",     "Speed3D",  "Speed2D",   "Heading", "SAcc",      "CAcc"}),
               valueColumn, Qt::AlignRight);
    // Supplies 24 texts in label order. HAcc, VAcc, SAcc and CAcc arrive squared and are shown as
    // roots: a CAcc of 0.25 reads 0.500000°. Velocity is listed north, east, up.
    setPageWriter(PageNavPv, [this, &s] {
        const NavPv &m = s.pv;
        writeColumn(this, pages.tableWidgetNavPv,
                    {QString::asprintf("%u", quint32(m.RunTime)),
                     enumText(fixModeNames, m.PosValid),
                     enumText(fixModeNames, m.VelValid),
                     systemFlagsText(m.System),
                     QString::asprintf("%u", m.NumSV),
                     QString::asprintf("%u", m.NumSVGPS),
                     QString::asprintf("%u", m.NumSVBDS),
                     QString::asprintf("%u", m.NumSVGLN),
                     QString::asprintf("%u", m.GeoidFlag),
                     QString::asprintf("%f", double(m.PDop)),
                     QString::asprintf("%f", double(m.Longitude)),
                     QString::asprintf("%f", double(m.Latitude)),
                     QString::asprintf("%fm", double(m.Height)),
                     QString::asprintf("%fm", double(m.SepGeoid)),
                     QString::asprintf("%fm", accuracy(m.HAcc)),
                     QString::asprintf("%fm", accuracy(m.VAcc)),
                     QString::asprintf("%fm/s", double(m.VelN)),
                     QString::asprintf("%fm/s", double(m.VelE)),
                     QString::asprintf("%fm/s", double(m.VelU)),
                     QString::asprintf("%fm/s", double(m.Speed3D)),
                     QString::asprintf("%fm/s", double(m.Speed2D)),
                     QString::asprintf("%f", double(m.Heading)),
                     QString::asprintf("%fm/s", accuracy(m.SAcc)),
                     QString::asprintf("%f°", accuracy(m.CAcc))});
    });

    QTableWidget *timeUtc = pages.tableWidgetNavTimeUtc;
    setupTable(timeUtc,
               cell_labels({"RunTime", "TAcc", "MsErr", "Ms", "Year", "Month", "Day", "Hour", "Minute",
                       "Second", "Valid", "Valid(tow)", "Valid(wn)", "Valid(leaps)", "TimeSrc",
                       "DateValid"}),
               valueColumn, Qt::AlignRight);
    setPageWriter(PageNavTimeUtc, [this, timeUtc, &s] {
        const NavTimeUtc &m = s.timeUtc;
        // Reads one bit of Valid, counted from the lowest. With Valid at 5, binary 101, bits 0, 1
        // and 2 give Y, N and Y.
        const auto flag = [&m](int bit) {
            return QString::asprintf("%c", (m.Valid >> bit) & 1 ? 'Y' : 'N');
        };
        writeColumn(this, timeUtc,
                    {QString::asprintf("%u", quint32(m.RunTime)),
                     QString::asprintf("%fs", accuracy(m.TAcc)),
                     QString::asprintf("%fms", double(m.MsErr)),
                     QString::asprintf("%ums", unsigned(m.Ms)),
                     QString::asprintf("%u", unsigned(m.Year)), QString::asprintf("%u", m.Month),
                     QString::asprintf("%u", m.Day), QString::asprintf("%u", m.Hour),
                     QString::asprintf("%u", m.Minute), QString::asprintf("%u", m.Second),
                     QString::asprintf("0x%X", m.Valid), flag(0), flag(1), flag(2),
                     enumText(timeSourceNames, m.TimeSrc), enumText(dateValidNames, m.DateValid)});
        // Rows 11 to 13 are the tow, wn and leaps rows, in the order of bits 0 to 2. Inserting a
        // label above them shifts the rows, and the 11 must follow.
        for (int bit = 0; bit < 3; ++bit)
            cellItem(timeUtc, 11 + bit, 0)
                ->setData(Qt::DecorationRole, flagIcon((m.Valid >> bit) & 1));
        // writeColumn fitted the column before the icons were set, and an icon takes up width too,
        // so the fit is repeated.
        fitColumns(timeUtc);
    });

    QTableWidget *clock = pages.tableWidgetNavClock;
    setupTable(clock, cell_labels({"RunTime", "FreqBias", "TAcc", "FAcc"}), valueColumn, Qt::AlignRight);
    fitHeight(clock, 4);
    QTableWidget *clockSystems = pages.tableWidgetNavClock_2;
    setupTable(clockSystems, cell_labels({"GPS", "BDS", "GLN"}),
               cell_labels({"Tow", "DtUtc", "WN", "LeapS", "Valid"}), Qt::AlignCenter);
    clockSystems->setColumnWidth(0, 120);
    clockSystems->setColumnWidth(1, 80);
    // Fills two tables from one message: the receiver-wide clock values in the first, one row per
    // satellite system in the second.
    setPageWriter(PageNavClock, [this, clock, clockSystems, &s] {
        const NavClock &m = s.clock;
        // Bias and accuracies arrive as ranges and speeds; the page shows
        // them as time and frequency.
        const auto perLight = [](double v) { return v / SpeedOfLight * 1e6; };
        // The accuracies are squares, so the root has to be taken before the division; dividing
        // first would scale the result wrongly.
        writeColumn(this, clock,
                    {QString::asprintf("%u", quint32(m.RunTime)),
                     QString::asprintf("%fppm", perLight(double(m.FreqBias))),
                     QString::asprintf("%fus", perLight(accuracy(m.TAcc))),
                     QString::asprintf("%fppm", perLight(accuracy(m.FAcc)))});
        // Visits all three rows on every update, whatever the message carried, so that rows
        // without a record are cleared as well. Record i goes to row i, which ties the record
        // order to the labels GPS, BDS, GLN.
        for (int i = 0; i < 3; ++i) {
            const auto cell = [&](int column) { return cellItem(clockSystems, i, column); };
            // clockRecords lies between 0 and 3, and only the records below it came with the
            // message. With a count of 2, rows 0 and 1 are filled and row 2 is emptied.
            if (i < s.clockRecords) {
                const nav_clock_system &sys = m.Systems[i];
                // Tow is divided by 1000 for display in seconds: 1500 is shown as 1.500s.
                cell(0)->setText(QString::asprintf("%.3fs", double(sys.Tow) / 1000));
                // Scales seconds to nanoseconds in single precision and widens only the product
                // for printing.
                cell(1)->setText(QString::asprintf("%.1fns", double(float(sys.DtUtc) * 1e9f)));
                cell(2)->setText(QString::asprintf("%u", unsigned(sys.WN)));
                cell(3)->setText(QString::asprintf("%d", sys.LeapS));
                // Bits 1, 2 and 4 of Valid belong to Tow, WN and LeapS, shown in columns 0, 2 and
                // 3. A Valid of 5 therefore marks Tow and LeapS as valid and WN as invalid. DtUtc
                // has no bit here and gets no icon.
                cell(0)->setData(Qt::DecorationRole, flagIcon(sys.Valid & 1));
                cell(2)->setData(Qt::DecorationRole, flagIcon(sys.Valid & 2));
                cell(3)->setData(Qt::DecorationRole, flagIcon(sys.Valid & 4));
                cell(4)->setText(QString::asprintf("0x%X", sys.Valid));
            } else {
                // A row the message does not carry keeps nothing of an
                // older one.
                for (int c = 0; c < 5; ++c)
                    cell(c)->setText(QString());
                // These are the columns that receive icons above. Setting an empty text does not
                // remove an icon, so the decoration has to be cleared by itself, with an invalid
                // QVariant.
                for (int c : {0, 2, 3})
                    cell(c)->setData(Qt::DecorationRole, QVariant());
            }
        }
        fitColumns(clockSystems);
    });

    setupTable(pages.tableWidgetNavClockB, cell_labels({"Tow", "ClockB", "ClockD", "TAcc", "FAcc"}),
               valueColumn, Qt::AlignRight);
    // The integers are shown without scaling, and the units differ from row to row: ClockD is
    // labelled in ns/s but FAcc in ps/s.
    setPageWriter(PageNavClockB, [this, &s] {
        const nav_clockb &m = s.clockB;
        writeColumn(this, pages.tableWidgetNavClockB,
                    {QString::asprintf("%ums", quint32(m.Tow)),
                     QString::asprintf("%uns", quint32(m.ClockB)),
                     QString::asprintf("%uns/s", quint32(m.ClockD)),
                     QString::asprintf("%uns", quint32(m.TAcc)),
                     QString::asprintf("%ups/s", quint32(m.FAcc))});
    });

    setupTable(pages.tableWidgetNavImuAtt,
               cell_labels({"Tow", "WeekNum", "Flag", "Res", "Roll", "Pitch", "Heading", "RollAcc",
                       "PitchAcc", "HeadingAcc"}),
               valueColumn, Qt::AlignRight);
    setPageWriter(PageNavImuAtt, [this, &s] {
        const nav_imu_att &m = s.imuAtt;
        // Angles and their accuracies in units of 0.00001 degree.
        const auto degrees = [](double v) { return QString::asprintf("%.3f°", v * 0.00001); };
        // WeekNum passes through quint16 before int, so values above 32767 stay positive under %d.
        // Flag counts as valid only when it is exactly 1: a value of 3 reads "Invalid(0x03)".
        writeColumn(this, pages.tableWidgetNavImuAtt,
                    {QString::asprintf("%d", qint32(m.Tow)),
                     QString::asprintf("%d", int(quint16(m.WeekNum))),
                     QString::asprintf("%s(0x%02X)", m.Flag == 1 ? "Valid" : "Invalid", m.Flag),
                     QString::asprintf("%d", m.Res), degrees(qint32(m.Roll)),
                     degrees(qint32(m.Pitch)), degrees(qint32(m.Heading)),
                     degrees(quint32(m.RollAcc)), degrees(quint32(m.PitchAcc)),
                     degrees(quint32(m.HeadingAcc))});
    });

    setupTable(pages.tableWidgetNavPt,
               cell_labels({"RunTime",   "PosFlag",  "TowFlag",  "WnFlag",   "TimeSrc",  "SatSystem",
                       "NumSVAll",  "NumSVGPS", "NumSVBDS", "NumSVGLN", "NumSVGAL", "pDop",
                       "Longitude", "Latitude", "Height",   "pAcc",     "GpsSec",   "GpsTow",
                       "tAcc",      "dtUtc",    "GpsWN",    "UtcFlag",  "LeapS",    "SecToLeap"}),
               valueColumn, Qt::AlignRight);
    setPageWriter(PageNavPt, [this, &s] {
        const nav_pt &m = s.pt;
        // Widened to unsigned once, for the hexadecimal output and the three bit tests below.
        const unsigned f = m.UtcFlag;
        // Supplies 24 texts in label order. Unlike the SOL page, pAcc is printed as it arrives,
        // with no square root. UtcFlag is spelled out bit by bit: 0x05 gives "0x05(Valid:Y,
        // AboutToLeap:N, Sign: +)".
        writeColumn(this, pages.tableWidgetNavPt,
                    {QString::asprintf("%u", quint32(m.RunTime)),
                     enumText(fixModeNames, m.PosFlag),
                     enumText(towFlagNames, m.TowFlag),
                     enumText(wnFlagNames, m.WnFlag),
                     enumText(timeSourceNames, m.TimeSrc),
                     systemFlagsText(m.SatSystem),
                     QString::asprintf("%u", m.NumSVAll),
                     QString::asprintf("%u", m.NumSVGPS),
                     QString::asprintf("%u", m.NumSVBDS),
                     QString::asprintf("%u", m.NumSVGLN),
                     QString::asprintf("%u", m.NumSVGAL),
                     QString::asprintf("%.2f", double(m.pDop)),
                     QString::asprintf("%.8f", double(m.Longitude)),
                     QString::asprintf("%.8f", double(m.Latitude)),
                     QString::asprintf("%.2f", double(m.Height)),
                     QString::asprintf("%f", double(m.pAcc)),
                     QString::asprintf("%us", quint32(m.GpsSec)),
                     QString::asprintf("%.3fs", double(m.GpsTow)),
                     QString::asprintf("%dns", qint32(m.tAcc)),
                     QString::asprintf("%dns", qint32(m.dtUtc)),
                     QString::asprintf("%u", unsigned(m.GpsWN)),
                     QString::asprintf("0x%02X(Valid:%c, AboutToLeap:%c, Sign: %c)", f,
                                       f & 1 ? 'Y' : 'N', f & 2 ? 'Y' : 'N', f & 4 ? '+' : '-'),
                     QString::asprintf("%d", m.LeapS),
                     QString::asprintf("%d", qint32(m.SecToLeap))});
    });
    // Fits every table set up above once, before the first message; the writers fit again whenever
    // their texts change. A new table has to be added to this list.
    for (QTableWidget *t :
         {status, sats, pages.tableWidgetNavDop, pages.tableWidgetNavSol, pages.tableWidgetNavPv,
          timeUtc, clock, clockSystems, pages.tableWidgetNavClockB, pages.tableWidgetNavImuAtt,
          pages.tableWidgetNavPt})
        fitColumns(t);
}

// The pattern of the slots in this group: the copy must be stored before pageChanged, because a
// writer run from there reads the state and would otherwise show the previous message. The state
// must already exist, as navPages dereferences it unchecked.
void MessageView::onNavStatus(const NavStatus &msg)
{
    markReceived(PageNavStatus);
    navPages(navState).status = msg;
    pageChanged(PageNavStatus);
}

void MessageView::onNavDop(const NavDop &msg)
{
    markReceived(PageNavDop);
    navPages(navState).dop = msg;
    pageChanged(PageNavDop);
}

void MessageView::onNavSol(const NavSol &msg)
{
    markReceived(PageNavSol);
    navPages(navState).sol = msg;
    pageChanged(PageNavSol);
}

void MessageView::onNavPv(const NavPv &msg)
{
    markReceived(PageNavPv);
    navPages(navState).pv = msg;
    pageChanged(PageNavPv);
}

void MessageView::onNavTimeUtc(const NavTimeUtc &msg)
{
    markReceived(PageNavTimeUtc);
    navPages(navState).timeUtc = msg;
    pageChanged(PageNavTimeUtc);
}

// n is the count of per-system records in the payload; the record holds
// three, so a larger count shows three and a count of zero or less none.
void MessageView::onNavClock(const NavClock &msg, int n)
{
    markReceived(PageNavClock);
    // The count does not travel inside the record, so both are stored together; the writer needs
    // the pair to come from the same message.
    NavPages &s = navPages(navState);
    s.clock = msg;
    s.clockRecords = qBound(0, n, 3);
    pageChanged(PageNavClock);
}

void MessageView::onNavClockB(const nav_clockb &msg)
{
    markReceived(PageNavClockB);
    navPages(navState).clockB = msg;
    pageChanged(PageNavClockB);
}

// The satellite lists (GPSINFO, BDSINFO, GLNINFO, SATINFO), SVT and SUV are
// in MessageViewNavSat.cpp.

void MessageView::onNavImuAtt(const nav_imu_att &msg)
{
    markReceived(PageNavImuAtt);
    navPages(navState).imuAtt = msg;
    pageChanged(PageNavImuAtt);
}

void MessageView::onNavPt(const nav_pt &msg)
{
    markReceived(PageNavPt);
    navPages(navState).pt = msg;
    pageChanged(PageNavPt);
}

// Call once for each view: Qt does not merge repeated connections, so a second call would run
// every slot twice per message. Both the parser and the view must be valid objects here. The
// function-pointer form lets the compiler check that signal and slot arguments agree.
void connectMessageViewNav(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastNavStatus, view, &MessageView::onNavStatus);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavDop, view, &MessageView::onNavDop);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSol, view, &MessageView::onNavSol);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavPv, view, &MessageView::onNavPv);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavTimeUtc, view,
                     &MessageView::onNavTimeUtc);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavClock, view, &MessageView::onNavClock);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavClockB, view, &MessageView::onNavClockB);
    // The slots for the satellite lists, SUV and SVT are connected here too, although their bodies
    // are not among the slots above.
    QObject::connect(w.keobin, &KeobinParser::broadcastNavGpsInfo, view,
                     &MessageView::onNavGpsInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavBdsInfo, view,
                     &MessageView::onNavBdsInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavGlnInfo, view,
                     &MessageView::onNavGlnInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavImuAtt, view, &MessageView::onNavImuAtt);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavPt, view, &MessageView::onNavPt);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSuv, view, &MessageView::onNavSuv);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSatInfo, view,
                     &MessageView::onNavSatInfo);
    QObject::connect(w.keobin, &KeobinParser::broadcastNavSvt, view, &MessageView::onNavSvt);
}

/*
 * Turns incoming measurement, satellite position and sensor messages into table text, with storing
 * kept apart from drawing. A slot copies its record into the state behind rxmState and then calls
 * pageChanged; the writer lambdas registered in setupRxmPages read that same state when they run
 * and fill the cells. The slots and measXTable dereference rxmState without a check, so
 * setupRxmPages has to run before the first message arrives. Measurement messages also feed a
 * satellite table shared by both antennas, which has its own repaint path through two throttles.
 */
#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "RepaintThrottle.h"
#include "TableBatch.h"
#include "cell_text.h"
#include "gnss_clock.h"
#include "view_row.h"

#include <QHeaderView>
#include <QIcon>
#include <QTableWidget>

// The RXM pages: their tables, display slots and view-factory connections.
// Each page keeps the latest record of its kind (per antenna for MEASX) and
// is written from it; the antenna comparison's table is kept up to date with
// every measurement message, whether or not its page is on screen.

namespace {
// The page numbers tie the parts together: the constant given to setPageWriter must be the one its
// slot passes to markReceived and pageChanged. The row counts size the tables and bound the
// writers' loops, and MeasXRows also limits how many measurements onRxmMeasX stores.
enum
{
    PageRxmMeasX = 44,
    PageRxmMeasX0 = 45,
    PageRxmMeasX1 = 46,
    PageRxmSvPos = 47,
    PageRxmSensor = 48,
    MeasXRows = 32,
    SvPosRows = 32,
    SensorRows = 64
};

// Held by the view through a MessagePageState pointer and cast back with static_cast, which checks
// nothing at run time, so rxmState must never hold another type. The records start
// value-initialised, so a writer that runs before the first message has something defined to read.
struct RxmPages : MessagePageState
{
    RxmMeasX measX[2] = {};
    RxmSvPos svPos = {};
    rxm_sensor sensor = {};
    measx_sates measXSates = {};
    std::unique_ptr<RepaintThrottle> gpsRepaint;
    std::unique_ptr<RepaintThrottle> bdsRepaint;
    QIcon valid;
    QIcon invalid;
};

QString f3(double v)
{
    return cell_f3(v);
}

} // namespace

// Builds the state first, because the writers capture a pointer into it, then prepares the tables
// and registers one writer per page. The cells are filled later, when a writer runs.
void MessageView::setupRxmPages()
{
    auto state = std::make_unique<RxmPages>();
    state->valid = QIcon(QStringLiteral(":/gfx/valid.png"));
    state->invalid = QIcon(QStringLiteral(":/gfx/invalid.png"));
    state->gpsRepaint = std::make_unique<RepaintThrottle>(pages.widgetMeasXGps);
    state->bdsRepaint = std::make_unique<RepaintThrottle>(pages.widgetMeasXBds);
    // The plain pointer is taken before the move. Moving the unique_ptr hands over ownership but
    // leaves the object at its address, so the pointer captured by the writers stays good for as
    // long as rxmState keeps this object.
    RxmPages *rxm = state.get();
    rxmState = std::move(state);

    const QStringList value = {QStringLiteral("Value")};
    const QStringList measXHeader = {QStringLiteral("RcvTime"), QStringLiteral("WN"),
                                     QStringLiteral("LeapS"), QStringLiteral("NumMeas"),
                                     QStringLiteral("RecStat")};
    const QStringList measXColumns = {
        QStringLiteral("Gnssid"),   QStringLiteral("Svid"),
        QStringLiteral("Freqid"),   QStringLiteral("CN0"),
        QStringLiteral("TrkStat"),  QStringLiteral("Pr valid"),
        QStringLiteral("Cp valid"), QStringLiteral("Half cycle valid"),
        QStringLiteral("Locktime"), QStringLiteral("PrMes"),
        QStringLiteral("CpMes"),    QStringLiteral("DoMes")};
    // Covers the first nine columns only, Gnssid to Locktime; the three measurement columns after
    // them get no fixed width here.
    const int measXWidths[] = {60, 40, 60, 40, 30, 20, 20, 20, 60};
    // The widest texts the columns take; carrier phases reach nine integer
    // digits.
    const QStringList measXSamples = {QStringLiteral("0(GPS)"),
                                      QStringLiteral("64"),
                                      QStringLiteral("255"),
                                      QStringLiteral("255"),
                                      QStringLiteral("0xFF"),
                                      QStringLiteral("Y"),
                                      QStringLiteral("Y"),
                                      QStringLiteral("Y"),
                                      QStringLiteral("65535"),
                                      QStringLiteral("-123456789.123"),
                                      QStringLiteral("-123456789.123"),
                                      QStringLiteral("-12345.123")};
    // First index is the antenna, second is 0 for the one-row header table and 1 for the table of
    // measurements.
    QTableWidget *const measXTables[2][2] = {
        {pages.tableWidgetRxmMeasX0, pages.tableWidgetRxmMeasXRaw0},
        {pages.tableWidgetRxmMeasX1, pages.tableWidgetRxmMeasXRaw1}};
    for (int a = 0; a < 2; ++a) {
        setupTable(measXTables[a][0], value, measXHeader, Qt::AlignHCenter);
        fitOneRowTable(measXTables[a][0]);
        QTableWidget *raw = measXTables[a][1];
        setupTable(raw, numberedLabels(MeasXRows), measXColumns, Qt::AlignHCenter);
        for (int c = 0; c < int(std::size(measXWidths)); ++c)
            raw->setColumnWidth(c, measXWidths[c]);
        // The flag columns hold an icon before their letter.
        for (int c = 5; c <= 7; ++c)
            widenColumnsToFit(raw, measXSamples, c);
        // Everything local is captured by value: a fixes the antenna for this page, and the
        // pointer array is copied because the original ends with setupRxmPages. The record itself
        // is reached through rxm at run time, so the writer shows the latest message and not the
        // one present at setup.
        setPageWriter(a == 0 ? PageRxmMeasX0 : PageRxmMeasX1, [this, rxm, a, measXTables] {
            const RxmMeasX &m = rxm->measX[a];
            QTableWidget *header = measXTables[a][0];
            QTableWidget *raw = measXTables[a][1];
            TableBatch batch({header, raw});
            const QString head[] = {f3(m.RcvTime), cell_d(m.WN), cell_d(m.LeapS), cell_u(m.NumMeas),
                                    cell_u(m.RecStat)};
            for (int c = 0; c < int(std::size(head)); ++c)
                cellItem(header, 0, c)->setText(head[c]);
            for (int r = 0; r < MeasXRows; ++r) {
                // Rows past the count are blanked, not skipped, or satellites from a longer
                // earlier message would stay on screen. With NumMeas 10, rows 0 to 9 are filled
                // and 10 to 31 cleared; a count above 32 fills the whole table, as the loop ends
                // at MeasXRows.
                if (r >= m.NumMeas) {
                    for (int c = 0; c < raw->columnCount(); ++c) {
                        QTableWidgetItem *item = cellItem(raw, r, c);
                        item->setText(QString());
                        if (c >= 5 && c <= 7)
                            item->setIcon(QIcon());
                    }
                    continue;
                }
                const rxm_measx_meas &s = m.Meas[r];
                cellItem(raw, r, 0)->setText(enumText(gnssShortNames, s.Gnssid));
                cellItem(raw, r, 1)->setText(cell_u(s.Svid));
                cellItem(raw, r, 2)->setText(cell_u(s.Freqid));
                cellItem(raw, r, 3)->setText(cell_u(s.CN0));
                cellItem(raw, r, 4)->setText(QString::asprintf("0x%X", unsigned(s.TrkStat)));
                // Bits 0, 1 and 2 of TrkStat go to columns 5, 6 and 7. A TrkStat of 0x05 has bits
                // 0 and 2 set, giving Y, N, Y under Pr valid, Cp valid and Half cycle valid, while
                // column 4 keeps the full value in hexadecimal.
                for (int bit = 0; bit < 3; ++bit) {
                    QTableWidgetItem *flag = cellItem(raw, r, 5 + bit);
                    const bool set = s.TrkStat & (1u << bit);
                    flag->setIcon(set ? rxm->valid : rxm->invalid);
                    flag->setText(set ? QStringLiteral("Y") : QStringLiteral("N"));
                }
                cellItem(raw, r, 8)->setText(cell_u(s.Locktime));
                cellItem(raw, r, 9)->setText(f3(s.PrMes));
                cellItem(raw, r, 10)->setText(f3(s.CpMes));
                // DoMes is taken through single precision before formatting, so the printed
                // decimals are those of the float value.
                cellItem(raw, r, 11)->setText(f3(double(float(s.DoMes))));
            }
        });
    }

    setupTable(pages.tableWidgetRxmSvPos, value,
               {QStringLiteral("RcvTime"), QStringLiteral("WN"), QStringLiteral("NumMeas")},
               Qt::AlignHCenter);
    fitOneRowTable(pages.tableWidgetRxmSvPos);
    setupTable(pages.tableWidgetRxmSvPosRaw, numberedLabels(SvPosRows),
               {QStringLiteral("Gnssid"), QStringLiteral("Svid"), QStringLiteral("GlnFreqid"),
                QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z"),
                QStringLiteral("Svdt"), QStringLiteral("Svdf"), QStringLiteral("TropDelay"),
                QStringLiteral("IonoDelay")},
               Qt::AlignHCenter);
    pages.tableWidgetRxmSvPosRaw->setColumnWidth(0, 60);
    pages.tableWidgetRxmSvPosRaw->setColumnWidth(1, 40);
    // Positions reach eight integer digits and a sign.
    widenColumnsToFit(pages.tableWidgetRxmSvPosRaw,
                      {QStringLiteral("0(GPS)"), QStringLiteral("64"), QStringLiteral("255"),
                       QStringLiteral("-12345678.123"), QStringLiteral("-12345678.123"),
                       QStringLiteral("-12345678.123")});
    // Works as the measurement writer does, from the one stored record: the header row first, then
    // filled rows up to NumMeas and blank ones after it.
    setPageWriter(PageRxmSvPos, [this, rxm] {
        const RxmSvPos &m = rxm->svPos;
        QTableWidget *header = pages.tableWidgetRxmSvPos;
        QTableWidget *raw = pages.tableWidgetRxmSvPosRaw;
        TableBatch batch({header, raw});
        cellItem(header, 0, 0)->setText(f3(m.RcvTime));
        cellItem(header, 0, 1)->setText(cell_d(m.WN));
        cellItem(header, 0, 2)->setText(cell_u(m.NumMeas));
        for (int r = 0; r < SvPosRows; ++r) {
            if (r >= m.NumMeas) {
                for (int c = 0; c < 10; ++c)
                    cellItem(raw, r, c)->setText(QString());
                continue;
            }
            const rxm_svpos_sat &s = m.Sats[r];
            // The order here must match the column labels given to setupTable, since the index in
            // this array is the column number. The constant 10 in both column loops has to follow
            // if a column is added.
            const QString cells[] = {enumText(gnssShortNames, s.Gnssid),
                                     cell_u(s.Svid),
                                     cell_u(s.GlnFreqid),
                                     f3(s.X),
                                     f3(s.Y),
                                     f3(s.Z),
                                     f3(double(float(s.Svdt))),
                                     f3(double(float(s.Svdf))),
                                     f3(double(float(s.TropDelay))),
                                     f3(double(float(s.IonoDelay)))};
            for (int c = 0; c < 10; ++c)
                cellItem(raw, r, c)->setText(cells[c]);
        }
    });

    setupTable(pages.tableWidgetRxmSensor, value,
               {QStringLiteral("RcvTow"), QStringLiteral("WN"), QStringLiteral("LeapS"),
                QStringLiteral("NumMeas"), QStringLiteral("RecStat"), QStringLiteral("TimeSrc"),
                QStringLiteral("Rcvrld")},
               Qt::AlignHCenter);
    fitOneRowTable(pages.tableWidgetRxmSensor);
    setupTable(pages.tableWidgetRxmSensor_Sensors, numberedLabels(SensorRows),
               {QStringLiteral("AccX"), QStringLiteral("AccY"), QStringLiteral("AccZ"),
                QStringLiteral("GyroX"), QStringLiteral("GyroY"), QStringLiteral("GyroZ"),
                QStringLiteral("Temp")},
               Qt::AlignHCenter);
    setPageWriter(PageRxmSensor, [this, rxm] {
        const rxm_sensor &m = rxm->sensor;
        QTableWidget *header = pages.tableWidgetRxmSensor;
        QTableWidget *raw = pages.tableWidgetRxmSensor_Sensors;
        TableBatch batch({header, raw});
        // A TimeSrc of 0 is named GPS and any other value BDS, with the number kept in brackets so
        // that the values stay distinguishable: 1 gives "BDS(1)" and 3 gives "BDS(3)". RecStat is
        // padded to two hexadecimal digits, so 5 becomes 0x05.
        const QString head[] = {
            f3(m.RcvTow),
            cell_d(m.WN),
            cell_d(m.LeapS),
            cell_d(m.NumMeas),
            QString::asprintf("0x%02X", unsigned(m.RecStat)),
            QString::asprintf("%s(%d)", m.TimeSrc == 0 ? "GPS" : "BDS", int(m.TimeSrc)),
            cell_d(m.Rcvrld)};
        for (int c = 0; c < int(std::size(head)); ++c)
            cellItem(header, 0, c)->setText(head[c]);
        for (int r = 0; r < SensorRows; ++r) {
            // The sample is read even for rows that end up blank, and the count is tested only
            // when the text is chosen. SensorRows must therefore not exceed the length of Samples.
            const rxm_sensor_sample &s = m.Samples[r];
            const int values[] = {s.AccX, s.AccY, s.AccZ, s.GyroX, s.GyroY, s.GyroZ, s.Temp};
            for (int c = 0; c < int(std::size(values)); ++c)
                cellItem(raw, r, c)->setText(r < m.NumMeas ? cell_d(values[c]) : QString());
        }
    });

    // Events for the two comparison widgets reach this view's eventFilter before the widgets
    // handle them themselves.
    pages.widgetMeasXGps->installEventFilter(this);
    pages.widgetMeasXBds->installEventFilter(this);
}

// Only the slots below "NumMeas" hold current measurements: a frame may
// carry stale slots past it, or end inside one, and storing those would put
// phantom satellites into the comparison.
void MessageView::onRxmMeasX(const RxmMeasX &msg)
{
    auto &rxm = static_cast<RxmPages &>(*rxmState);
    // Folds a nonzero antenna number to 1, so the index stays inside the two-element measX array.
    const int antenna = msg.Antenna == 0 ? 0 : 1;
    const int page = antenna == 0 ? PageRxmMeasX0 : PageRxmMeasX1;
    markReceived(page);
    rxm.measX[antenna] = msg;
    // Capped at the number of rows the page can show: a NumMeas of 40 stores 32 measurements. With
    // a count of 0 nothing is stored, yet the expiry and the repaint requests below still take
    // place.
    const int count = std::min<int>(msg.NumMeas, MeasXRows);
    for (int k = 0; k < count; ++k) {
        const rxm_measx_meas &m = msg.Meas[k];
        storeMeasX(rxm.measXSates, msg.Antenna, m.CN0, m.TrkStat, m.Gnssid, m.Svid);
    }
    expireMeasX(rxm.measXSates);
    rxm.gpsRepaint->schedule();
    rxm.bdsRepaint->schedule();
    // Comes after the record is stored, because the page's writer reads from the state and would
    // otherwise show the previous message.
    pageChanged(page);
}

void MessageView::onRxmSvPos(const RxmSvPos &msg)
{
    markReceived(PageRxmSvPos);
    static_cast<RxmPages &>(*rxmState).svPos = msg;
    pageChanged(PageRxmSvPos);
}

void MessageView::onRxmSensor(const rxm_sensor &msg)
{
    markReceived(PageRxmSensor);
    static_cast<RxmPages &>(*rxmState).sensor = msg;
    pageChanged(PageRxmSensor);
}

// Hands out a reference into the page state, not a copy. Later measurement messages change what it
// refers to, and it must not outlive rxmState.
const measx_sates &MessageView::measXTable() const
{
    return static_cast<const RxmPages &>(*rxmState).measXSates;
}

// With the view as receiver, Qt drops these connections when either the parser or the view is
// destroyed. Connect only a view whose setupRxmPages has run.
void connectMessageViewRxm(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmMeasX, view, &MessageView::onRxmMeasX);
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmSvPos, view, &MessageView::onRxmSvPos);
    QObject::connect(w.keobin, &KeobinParser::broadcastRxmSensor, view, &MessageView::onRxmSensor);
}

#include "MessageView.h"
#include "cell_text.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "view_row.h"

#include <QTableWidget>
#include <cmath>
#include <limits>

// The TIM pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageTimTp = 41,
    PageTimDtSys = 42
};

// What the TIM pages show: the last record of each message.
struct TimPages : MessagePageState
{
    TimTp tp{};
    tim_dtsys dtSys{};
};

TimPages &timPages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<TimPages &>(*state);
}

// An offset in seconds as whole seconds (nearest, half-way away from zero)
// and the nanoseconds left over. A value whose whole seconds do not fit a
// 32-bit integer, or are not finite, is printed as a double instead of
// being converted.
void offsetTexts(double x, QString &seconds, QString &nanoseconds)
{
    const double r = std::round(x);
    if (std::isfinite(r) && r >= double(std::numeric_limits<qint32>::min()) &&
        r <= double(std::numeric_limits<qint32>::max()))
        seconds = QString::asprintf("%ds", qint32(r));
    else
        seconds = QString::asprintf("%.0fs", r);
    nanoseconds = QString::asprintf("%.1fns", (x - r) * 1e9);
}
} // namespace

void MessageView::setupTimPages()
{
    timState = std::make_unique<TimPages>();
    const TimPages &s = timPages(timState);
    const QStringList value = {QStringLiteral("Value")};

    QTableWidget *tp = pages.tableWidgetTimTp;
    setupTable(tp,
               cell_labels({"RunTime", "QErr", "Tow", "WN", "RefTime", "UtcValid", "TValid", "PPSValid",
                       "MSAmbi", "Res"}),
               value, Qt::AlignRight);
    setPageWriter(PageTimTp, [this, tp, &s] {
        const TimTp &m = s.tp;
        const QString texts[] = {
            QString::asprintf("%u", quint32(m.RunTime)),
            QString::asprintf("%.3fs", double(m.QErr)),
            QString::asprintf("%.3fs", double(m.Tow)),
            QString::asprintf("%u", unsigned(m.WN)),
            // Time system in the low nibble, time base in the high one.
            QStringLiteral("%1(%2,%3)")
                .arg(m.RefTime)
                .arg(nameAt(refTimeSystemNames, m.RefTime & 0x0F))
                .arg(nameAt(timeBaseNames, m.RefTime >> 4)),
            enumText(utcFlagNames, m.UtcValid),
            enumText(timeValidNames, m.TValid),
            enumText(ppsValidNames, m.PPSValid),
            enumText(msAmbiguityNames, m.MSAmbi),
            QString::asprintf("%u", m.Res),
        };
        int row = 0;
        for (const QString &text : texts)
            cellItem(tp, row++, 0)->setText(text);
        fitColumns(tp);
    });

    QTableWidget *dtSys = pages.tableWidgetTimDtSys;
    setupTable(dtSys,
               cell_labels({"RunTime", "GpsFlag", "BdsFlag", "GlnFlag", "dtGps", "dtGps_ns", "dtBds2Gps",
                       "dtBds2Gps_ns", "dtGln2Gps", "dtGln2Gps_ns"}),
               value, Qt::AlignRight);
    setPageWriter(PageTimDtSys, [this, dtSys, &s] {
        const tim_dtsys &m = s.dtSys;
        QString texts[10] = {
            QString::asprintf("%u", quint32(m.RunTime)),
            QString::asprintf("%d", m.GpsFlag),
            QString::asprintf("%d", m.BdsFlag),
            QString::asprintf("%d", m.GlnFlag),
        };
        offsetTexts(m.dtGps, texts[4], texts[5]);
        offsetTexts(m.dtBds2Gps, texts[6], texts[7]);
        offsetTexts(m.dtGln2Gps, texts[8], texts[9]);
        for (int row = 0; row < 10; ++row)
            cellItem(dtSys, row, 0)->setText(texts[row]);
        fitColumns(dtSys);
    });
    fitColumns(tp);
    fitColumns(dtSys);
}

void MessageView::onTimTp(const TimTp &msg)
{
    markReceived(PageTimTp);
    timPages(timState).tp = msg;
    pageChanged(PageTimTp);
}

void MessageView::onTimDtSys(const tim_dtsys &msg)
{
    markReceived(PageTimDtSys);
    timPages(timState).dtSys = msg;
    pageChanged(PageTimDtSys);
}

void connectMessageViewTim(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastTimTp, view, &MessageView::onTimTp);
    QObject::connect(w.keobin, &KeobinParser::broadcastTimDtSys, view, &MessageView::onTimDtSys);
}

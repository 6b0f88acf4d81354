#include "MessageView.h"
#include "message_view_wiring.h"

#include "KeobinParser.h"
#include "keobin_names.h"
#include "view_row.h"

#include <QTableWidget>
#include <cmath>

// The AID pages: their tables, display slots and view-factory connections.

namespace {
enum
{
    PageAidIni = 69
};

struct AidPages : MessagePageState
{
    AidIni ini{};
};

AidPages &aidPages(const std::unique_ptr<MessagePageState> &state)
{
    return static_cast<AidPages &>(*state);
}

// The accuracies arrive squared; the root is taken in single precision, and
// a negative square shows the formatting's not-a-number text.
QString rootText(float squared, const char *unit)
{
    return QString::asprintf("%f%s", double(std::sqrt(squared)), unit);
}
} // namespace

void MessageView::setupAidPages()
{
    aidState = std::make_unique<AidPages>();
    const AidPages &s = aidPages(aidState);

    QTableWidget *ini = pages.tableWidgetAidIni;
    setupTable(ini,
               {"EcefXorLat", "EcefYorLon", "EcefZorAlt", "Tow", "FreaBias", "PAcc", "TAcc", "FAcc",
                "WN", "TimeSource", "Flags", "UtcDate*", "UtcTime*"},
               {"Value"}, Qt::AlignRight);
    widenColumnsToFit(ini, {"-6378137.000000"});
    const QString convertTip = tr("Convert from 'WN' and 'Tow', NOT include leap seconds.");
    cellItem(ini, 11, 0)->setToolTip(convertTip);
    cellItem(ini, 12, 0)->setToolTip(convertTip);
    setPageWriter(PageAidIni, [this, ini, &s] {
        const AidIni &m = s.ini;
        // A UTC date and time: no zone shift under the UTC labels, and
        // nothing for a time of week that is no number or absurd.
        const QDateTime utc = gps_time_to_datetime(quint16(m.WN), double(m.Tow));
        setColumnTexts(
            ini, 0,
            {QString::asprintf("%f", double(m.EcefXorLat)),
             QString::asprintf("%f", double(m.EcefYorLon)),
             QString::asprintf("%f", double(m.EcefZorAlt)), QString::asprintf("%fs", double(m.Tow)),
             QString::asprintf("%f", double(float(m.FreaBias))), rootText(m.PAcc, "m"),
             rootText(m.TAcc, "s"), rootText(m.FAcc, "m/s"), QString::number(quint16(m.WN)),
             enumText(timeSourceNames, m.TimeSource), QString::asprintf("0x%X", unsigned(m.Flags)),
             utc.isValid() ? utc.toString(QStringLiteral("yyyy-MM-dd")) : QString(),
             utc.isValid() ? utc.toString(QStringLiteral("hh:mm:ss.zzz")) : QString()});
    });
}

void MessageView::onAidIni(const AidIni &msg)
{
    markReceived(PageAidIni);
    aidPages(aidState).ini = msg;
    pageChanged(PageAidIni);
}

void connectMessageViewAid(const view_wiring &w, MessageView *view)
{
    QObject::connect(w.keobin, &KeobinParser::broadcastAidIni, view, &MessageView::onAidIni);
}

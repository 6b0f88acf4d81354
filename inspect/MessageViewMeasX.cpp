/*
 * Stores C/N0 reports per system, satellite and antenna, drops old ones and paints the rest.
 * storeMeasX and expireMeasX work on the table passed to them, while a paint event of either
 * widget goes through eventFilter to drawMeasXSates, which calls drawSate for each reported
 * satellite and measx_summarize for the counts. The counts and the box colours use the same
 * difference and the same margin, so they agree.
 */
#include "MessageView.h"

#include "gnss_clock.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cstdlib>

// The antenna C/N0 comparison: the latest report of every satellite per
// antenna, and its drawing, one widget per system, a pair of bars per
// satellite (antenna 0 left, antenna 1 right) over a box with the
// difference and the satellite's label.

namespace {

// Whole seconds of the clock the caches read, so tests set the time.
int64_t nowSeconds()
{
    return gnss_clock_now_ms() / 1000;
}

int cn0Difference(const msate &sv0, const msate &sv1)
{
    return int(sv0.cn0) - int(sv1.cn0);
}

} // namespace

measx_summary measx_summarize(const measx_sates &table, int gnssid)
{
    measx_summary s = {0, 0, 0};
    if (gnssid < 0 || gnssid >= MeasXSystems)
        return s;
    for (int sv = 0; sv < MeasXSvs; ++sv) {
        const msate &e0 = table[gnssid][sv][0];
        const msate &e1 = table[gnssid][sv][1];
        if (!e0.valid && !e1.valid)
            continue;
        // A satellite counts as shown when at least one antenna reports it. A difference of 1 is a
        // tie: 40 against 41 raises neither counter, 40 against 42 raises better1.
        ++s.shown;
        const int d = cn0Difference(e0, e1);
        if (d < -1)
            ++s.better1;
        else if (d > 1)
            ++s.better0;
    }
    return s;
}

void MessageView::storeMeasX(measx_sates &table, int antenna, uchar cn0, uchar trkStat,
                             uchar gnssid, uchar svid)
{
    // Satellite numbers start at 1 and are stored at svid - 1, so 0 has no place in the table and
    // is dropped.
    if (gnssid >= MeasXSystems || svid < 1 || svid > MeasXSvs)
        return;
    msate &e = table[gnssid][svid - 1][antenna == 0 ? 0 : 1];
    e.cn0 = cn0;
    e.valid = 1;
    e.svid = svid;
    e.trkStat = trkStat;
    e.time = nowSeconds();
}

void MessageView::expireMeasX(measx_sates &table)
{
    const int64_t now = nowSeconds();
    for (auto &system : table)
        for (auto &sv : system)
            for (msate &e : sv)
                if (e.time != 0 && std::llabs(e.time - now) > 2)
                    e = msate{};
}

bool MessageView::eventFilter(QObject *watched, QEvent *event)
{
    // A QPainter may draw on a widget only during its paint event, which is when this filter runs.
    // Returning true keeps the widget's own painting from following.
    if (event->type() == QEvent::Paint &&
        (watched == pages.widgetMeasXGps || watched == pages.widgetMeasXBds)) {
        auto *widget = static_cast<QWidget *>(watched);
        QPainter painter(widget);
        painter.save();
        drawMeasXSates(&painter, watched == pages.widgetMeasXGps ? 0 : 1, widget->width(),
                       widget->height());
        painter.restore();
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(QPoint(0, 0), QPoint(widget->width() - 2, widget->height() - 2)));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MessageView::drawMeasXSates(QPainter *painter, uchar gnssid, int total_width, int total_height)
{
    if (gnssid >= MeasXSystems)
        return;
    const measx_sates &table = measXTable();
    // The origin moves to the baseline of the bars, so bars grow towards negative y. The 45 pixels
    // below it hold the box (4 to 20) and the label (24 to 40).
    const int h = total_height - 45;
    painter->save();
    painter->translate(5.0, h);
    for (int sv = 1; sv <= MeasXSvs; ++sv) {
        const msate &e0 = table[gnssid][sv - 1][0];
        const msate &e1 = table[gnssid][sv - 1][1];
        if (!e0.valid && !e1.valid)
            continue;
        drawSate(painter, gnssid, uchar(sv), e0, e1, 20, h);
        // Two bars of 20 pixels and a gap of 2. Satellites without a report take no space.
        painter->translate(42.0, 0);
    }
    painter->restore();
    const measx_summary s = measx_summarize(table, gnssid);
    painter->drawText(QRectF(5.0, 0, 200.0, 20.0), Qt::AlignLeft | Qt::AlignVCenter,
                      QString::asprintf("SvInView: %d.", s.shown));
    painter->drawText(QRect(QPoint(total_width - 5, 0), QPoint(total_width - 206, 19)).normalized(),
                      Qt::AlignRight | Qt::AlignVCenter,
                      QString::asprintf("Ant0 vs Ant1: %2d - %2d.", s.better0, s.better1));
}

void MessageView::drawSate(QPainter *painter, uchar gnssid, uchar svid, msate sv0, msate sv1,
                           int barw, int barh)
{
    const QColor entry = painter->pen().color();
    // A C/N0 of 60 fills the height: 30 with a barh of 200 gives 100 pixels.
    const int h0 = int(sv0.cn0 * barh / 60.0);
    const int h1 = int(sv1.cn0 * barh / 60.0);
    const QRect bar0 = QRect(QPoint(0, 0), QPoint(barw - 1, -h0 - 1)).normalized();
    const QRect bar1 = QRect(QPoint(barw, 0), QPoint(2 * barw - 1, -h1 - 1)).normalized();

    painter->setPen(Qt::transparent);
    // Green only when trkStat is exactly 0x0F, grey-blue for any other value; antenna 1 has the
    // darker shade of each.
    painter->fillRect(bar0, QColor(sv0.trkStat == 0x0F ? 0x63C74D : 0x8B9BB4));
    painter->fillRect(bar1, QColor(sv1.trkStat == 0x0F ? 0x3E8948 : 0x5A6988));
    painter->setPen(entry);
    painter->drawLine(-2, 0, 2 * barw + 2, 0);

    const int d = cn0Difference(sv0, sv1);
    // Blue means antenna 1 is ahead, red antenna 0, and the darker shade that the other one reads
    // 0. So 45 against 42 gives the light red, 45 against 0 the dark red. Within the margin of 1
    // the box stays transparent.
    QColor box(Qt::transparent);
    if (d < -1 || d > 1) {
        if (sv0.cn0 == 0)
            box = QColor(0x2980B9);
        else if (sv1.cn0 == 0)
            box = QColor(0xC0392B);
        else if (d < -1)
            box = QColor(0x3498DB);
        else
            box = QColor(0xE74C3C);
    }
    painter->setPen(Qt::transparent);
    painter->setBrush(box);
    // QColor built from a plain RGB number is opaque, so alpha 0 occurs only when no colour was
    // chosen; the box is then just outlined.
    if (box.alpha() != 0) {
        painter->fillRect(QRect(QPoint(0, 4), QPoint(2 * barw - 1, 19)).normalized(), box);
        painter->setPen(Qt::white);
    } else {
        painter->setPen(entry);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRect(QPoint(0, 4), QPoint(2 * barw - 2, 18)).normalized());
    }
    painter->drawText(QRectF(0, 4, 2 * barw, 16), Qt::AlignCenter, QString::asprintf("%d", d));

    painter->setPen(entry);
    painter->drawText(QRectF(0, 24, 2 * barw, 16), Qt::AlignCenter,
                      QString::asprintf("%c%02d", gnssid == 0 ? 'G' : 'B', int(svid)));

    // Unclipped, a bar's number shows above a short bar; an antenna that
    // does not report the satellite has no bar and no number, which would
    // otherwise stand over the difference box.
    if (sv0.valid) {
        painter->setPen(Qt::black);
        painter->drawText(QRectF(bar0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                          QString::asprintf("%d", int(sv0.cn0)));
    }
    if (sv1.valid) {
        painter->setPen(Qt::white);
        painter->drawText(QRectF(bar1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                          QString::asprintf("%d", int(sv1.cn0)));
    }
    // The next drawSate call reads its entry colour from this pen, so it must not be left black or
    // white.
    painter->setPen(entry);
}

#include "CN0View.h"
#include "ConstellationView.h"
#include "DataView.h"
#include "FixView.h"
#include "MainWindow.h"
#include "PlotsView.h"
#include "QCustomPlotWrapper.h"
#include "ViewFactory.h"
#include "appearance.h"
#include "fix_view_overlaps.h"
#include "gnss_helpers.h"
#include "tile_wholeness.h"
#include "timer_turns.h"
#include "window_test_support.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <algorithm>
#include <cmath>
#include <memory>

// The real receivers' captures with 30 or more satellites in view (tests/
// data/nmea-captures: a u-blox NEO-M9N of 43, a u-blox ZED-F9R of 46 with
// binary frames between the sentences, a Unicore UM621 of 44), a u-blox
// ZED-F9P's (its satellites in binary frames of its own, not read here; its 655
// epochs for the time plots) and a BeiDou receiver's with several satellites at
// elevation 0 and azimuth 0 and only five epochs, replayed into the seven
// position views tiled in windows of 1600 x 1000, 1280 x 800 and 1024 x 768,
// and with each drawing view maximized, in English and Chinese. What is drawn
// is read back and nothing may lie over a label: the C/N0 view draws every
// satellite inside its width, reachable by scrolling; the sky plot draws each
// marker within its radius of its satellite's place, inside the horizon and off
// the N, E, S and W, the spokes' labels, the cells' numbers and the elevation
// labels, and names every marker no other overlaps, in its marker or beside it
// clear of every line, label and marker, its digits 6 pixels of ink or more,
// and runs no spoke through an elevation label; the time plots' value axes end
// on labelled ticks, at least two, with the line at its extremes inside the
// frame, their time axes carry two labels or more, no two time labels meet and
// the data lies across at least half of the axis; the fix view's points lie
// under neither the ring distances nor the centre's coordinates, no ring runs
// through the north mark and the legend hides no ring otherwise seen whole;
// the data view's read-outs show whole, six-digit ones too, also where the
// view was tiled before the data came, and three satellite rows show, all
// without scrolling the view.
class TestViewCapture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void everySatelliteAndLineInSight_data();
    void everySatelliteAndLineInSight();

private:
    std::unique_ptr<ScratchWorkDir> m_work;
    QTranslator m_translator;
};

namespace {

const char *const kPositionViews[] = {"BasicView", "FixView",    "CN0View",  "ConstellationView",
                                      "DataView",  "TesselView", "PlotsView"};

void settleCapture()
{
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Feeds the capture as a live stream arrives, its comment lines left out.
void feedCapture(MainWindow &main, const QString &capture)
{
    QFile file(QStringLiteral(ORBALYX_TEST_DATA "/nmea-captures/") + capture);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith('#'))
            bytes += line;
    }
    window_feed_recording(main, bytes);
    QVERIFY(let_earlier_timers_fire(300));
}

// Every satellite the C/N0 view holds is drawn, within the view's width,
// and where it lies below the view's bottom the view scrolls that far.
QStringList cn0Faults(CN0View *v, int least)
{
    QStringList faults;
    v->grab();
    const QScrollBar *bar = v->scrollBar();
    const int right = !bar->isHidden() ? bar->x() : v->width();
    int satellites = 0;
    bool systems[8] = {};
    for (int i = 0; i < GNSS_SATE_TABLE_SIZE; ++i) {
        if (!v->table().sates[i].valid)
            continue;
        ++satellites;
        systems[gnss_index_to_constellation(i)] = true;
        // The capture's own: on the sky, its signals below 60 dB-Hz.
        const gnss_sate &e = v->table().sates[i];
        bool real = e.elevation <= 90 && e.azimuth >= 0 && e.azimuth < 360;
        for (const gnss_sate_signal &s : e.signals)
            real = real && (!s.valid || s.cn0 < 60);
        if (!real)
            faults << QStringLiteral("satellite %1 is not the capture's").arg(i);
        const QRect box = v->satelliteBox(i);
        const QString name = QStringLiteral("satellite %1 (%2,%3 %4x%5)")
                                 .arg(i)
                                 .arg(box.x())
                                 .arg(box.y())
                                 .arg(box.width())
                                 .arg(box.height());
        if (box.isNull())
            faults << name + QStringLiteral(" not drawn");
        else if (box.left() < 0 || box.right() >= right)
            faults << name + QStringLiteral(" past the edge at %1").arg(right);
        else if (box.top() < 0 ||
                 box.bottom() >= v->height() + (!bar->isHidden() ? bar->maximum() : 0))
            faults << name + QStringLiteral(" below what scrolls into sight");
    }
    if (satellites < least || satellites > 60 ||
        (least > 0 && std::count(std::begin(systems), std::end(systems), true) < 2))
        faults << QStringLiteral("the capture gave %1 satellites").arg(satellites);
    return faults;
}

QString markName(const sky_mark &m)
{
    return QStringLiteral("%1%2")
        .arg(QChar::fromLatin1(gnss_constellation_letter(m.constellation)))
        .arg(m.prn);
}

// How far a box lies from a point.
double distance(const QRectF &box, QPointF p)
{
    const double nx = std::clamp(p.x(), box.left(), box.right());
    const double ny = std::clamp(p.y(), box.top(), box.bottom());
    return std::hypot(nx - p.x(), ny - p.y());
}

// Whether the segment from a to b meets box (its edges included): the
// segment clipped to the box's slab on each axis in turn.
bool segmentMeets(const QRectF &box, QPointF a, QPointF b)
{
    double t0 = 0, t1 = 1;
    const double d[2] = {b.x() - a.x(), b.y() - a.y()};
    const double from[2] = {a.x(), a.y()};
    const double low[2] = {box.left(), box.top()};
    const double high[2] = {box.right(), box.bottom()};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0) {
            if (from[k] < low[k] || from[k] > high[k])
                return false;
            continue;
        }
        double enter = (low[k] - from[k]) / d[k], leave = (high[k] - from[k]) / d[k];
        if (enter > leave)
            std::swap(enter, leave);
        t0 = std::max(t0, enter);
        t1 = std::min(t1, leave);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Whether any of the plot's lines (horizon, elevation circles, spokes) meets
// box: a circle does where the box's nearest point lies inside it and its
// farthest corner outside.
bool lineThrough(const QRectF &box, QPointF centre, int radius, int rings, int spokes)
{
    const double nearest = distance(box, centre);
    double farthest = 0;
    for (const QPointF corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
        farthest = std::max(farthest, QLineF(centre, corner).length());
    for (int i = 0; i < rings; ++i) {
        const double r = double((rings - i) * radius) / rings;
        if (nearest <= r && r <= farthest)
            return true;
    }
    for (int j = 0; j < spokes; ++j) {
        const double a = 2 * M_PI * j / spokes;
        if (segmentMeets(box, centre, centre + QPointF(std::sin(a), -std::cos(a)) * radius))
            return true;
    }
    return false;
}

// The rows of ink of one digit in a font, drawn on a baseline at row
// kInkBaseline; each glyph is drawn and read once per font.
const int kInkBaseline = 80;
const QVector<bool> &digitInk(const QFont &font, QChar digit)
{
    static QHash<QString, QVector<bool>> drawn;
    const QString key = font.key() + QLatin1Char('/') + digit;
    auto it = drawn.find(key);
    if (it != drawn.end())
        return *it;
    QImage image(120, 2 * kInkBaseline, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(10, kInkBaseline), QString(digit));
    painter.end();
    QVector<bool> rows(image.height(), false);
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width() && !rows[y]; ++x)
            rows[y] = qGray(line[x]) < 170;
    }
    return *drawn.insert(key, rows);
}

// How many rows of ink the digits of a name show in its font: the rows any
// of its digits inks on their common baseline.
int digitInkRows(const QFont &font, const QString &text)
{
    QVector<bool> rows(2 * kInkBaseline, false);
    for (const QChar c : text)
        if (c.isDigit()) {
            const QVector<bool> &ink = digitInk(font, c);
            for (int y = 0; y < rows.size(); ++y)
                rows[y] = rows[y] || ink.at(y);
        }
    return int(std::count(rows.cbegin(), rows.cend(), true));
}

// The markers: each within its radius of its satellite's place and inside
// the horizon, none over a compass letter, a spoke's label, a cell's number
// or an elevation label. The names: every marker no other overlaps is named,
// in its marker (no wider than it) or beside it over no line, marker or other
// label, its digits at least 6 pixels of ink high; no name over a spoke's
// label, no label over another, no spoke through an elevation label.
QStringList skyFaults(ConstellationView *v, bool simple, int least)
{
    QStringList faults;
    v->grab();
    const double d = v->markerSize();
    const QPointF centre = v->plotCentre();
    const int R = v->plotRadius();
    if (int(v->markCount()) < least)
        faults << QStringLiteral("%1 markers drawn").arg(v->markCount());
    const QVector<ConstellationView::DrawnLabel> &labels = v->drawnLabels();
    for (unsigned i = 0; i < v->markCount(); ++i) {
        const sky_mark &a = v->mark(int(i));
        const QPointF at(a.x, a.y);
        const double out = std::hypot(a.x - centre.x(), a.y - centre.y()) + d / 2;
        if (out > R + 0.5)
            faults << QStringLiteral("marker %1 across the horizon: reaches %2 px of %3")
                          .arg(markName(a))
                          .arg(out, 0, 'f', 1)
                          .arg(R);
        // Its place: zenith at the centre, the horizon at R, north up.
        const double r = (90 - a.elevation) * R / 90.0;
        const double az = a.azimuth * M_PI / 180;
        const QPointF place = centre + QPointF(std::sin(az) * r, -std::cos(az) * r);
        const double off = QLineF(place, at).length();
        if (off > d / 2 + 1)
            faults << QStringLiteral("marker %1 (el %2, az %3) drawn %4 px from its place, %5 px "
                                     "wide")
                          .arg(markName(a))
                          .arg(a.elevation)
                          .arg(a.azimuth)
                          .arg(off, 0, 'f', 1)
                          .arg(d);
        bool clear = true;
        for (unsigned j = 0; j < v->markCount(); ++j) {
            const sky_mark &b = v->mark(int(j));
            if (j != i && std::hypot(a.x - b.x, a.y - b.y) < d)
                clear = false;
        }
        bool named = false;
        for (const ConstellationView::DrawnLabel &l : labels)
            named = named || (l.mark == int(i) &&
                              (l.text == markName(a) || l.text == QString::number(a.prn)));
        if (clear && !named)
            faults
                << QStringLiteral("marker %1 clear of the others but not named").arg(markName(a));
        for (int q = 0; q < 4; ++q) {
            const QRect letter = v->compassBox(q);
            if (!letter.isEmpty() && distance(QRectF(letter).adjusted(0, 0, 1, 1), at) < d / 2)
                faults
                    << QStringLiteral("marker %1 over compass letter %2").arg(markName(a)).arg(q);
        }
        for (const ConstellationView::DrawnLabel &l : labels)
            if ((l.kind == ConstellationView::GridNumber ||
                 l.kind == ConstellationView::ElevationLabel ||
                 l.kind == ConstellationView::AzimuthLabel ||
                 l.kind == ConstellationView::SideLabel) &&
                distance(l.box, at) < d / 2)
                faults << QStringLiteral("marker %1 over label %2").arg(markName(a), l.text);
    }
    for (int i = 0; i < labels.size(); ++i) {
        const ConstellationView::DrawnLabel &l = labels.at(i);
        const bool name =
            l.kind == ConstellationView::MarkerLabel || l.kind == ConstellationView::SideLabel;
        if (name && l.mark < 0)
            faults << QStringLiteral("name %1 of no marker").arg(l.text);
        const int ink = name ? digitInkRows(l.font, l.text) : 0;
        if (name && ink < 6)
            faults << QStringLiteral("name %1 with %2 px of ink at %3 px")
                          .arg(l.text)
                          .arg(ink)
                          .arg(QFontInfo(l.font).pixelSize());
        if (l.kind == ConstellationView::ElevationLabel)
            for (const QLineF &spoke : v->drawnSpokes())
                if (segmentMeets(l.box, spoke.p1(), spoke.p2())) {
                    faults << QStringLiteral("a spoke through label %1").arg(l.text);
                    break;
                }
        if (l.kind == ConstellationView::MarkerLabel && l.box.width() > d)
            faults << QStringLiteral("label %1 %2 px wide in a marker of %3")
                          .arg(l.text)
                          .arg(l.box.width())
                          .arg(d);
        if (l.kind == ConstellationView::SideLabel &&
            lineThrough(l.box, centre, R, simple ? 3 : 9, simple ? 12 : 24))
            faults << QStringLiteral("a line through label %1").arg(l.text);
        for (int j = i + 1; j < labels.size(); ++j) {
            const ConstellationView::DrawnLabel &m = labels.at(j);
            const bool inMarkers = (l.kind == ConstellationView::MarkerLabel) &&
                                   (m.kind == ConstellationView::MarkerLabel);
            if (!inMarkers && l.box.intersects(m.box))
                faults << QStringLiteral("labels %1 and %2 over each other at %3,%4")
                              .arg(l.text, m.text)
                              .arg(l.box.x())
                              .arg(l.box.y());
        }
    }
    return faults;
}

// Each shown plot's time labels apart; where it has points, its value axis
// ends on two ticks that carry labels, and its line's lowest and highest
// points lie inside, clear of the frame.
QStringList plotFaults(PlotsView *v)
{
    QStringList faults;
    v->grab();
    // The view's time labels, the same on every shown plot.
    QStringList times;
    for (QCustomPlot *plot : v->findChildren<QCustomPlot *>()) {
        if (!plot->isVisible())
            continue;
        plot->replot();
        const QStringList own = QStringList(plot->xAxis->tickVectorLabels().toList());
        if (times.isEmpty())
            times = own;
        else if (own != times)
            faults << QStringLiteral("plots label time two ways: %1 and %2")
                          .arg(times.join(QLatin1Char(' ')), own.join(QLatin1Char(' ')))
                          .replace(QLatin1Char('\n'), QLatin1Char('/'));
        const QString name =
            plot->plotLayout()->elementCount() > 0 &&
                    qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0))
                ? qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0))->text()
                : plot->objectName();
        const QFontMetrics fm(plot->xAxis->tickLabelFont());
        const QVector<double> keys = plot->xAxis->tickVector();
        const QVector<QString> keyLabels = plot->xAxis->tickVectorLabels();
        double lastRight = -1e9;
        int timeLabels = 0;
        for (int i = 0; i < keys.size(); ++i) {
            if (!plot->xAxis->range().contains(keys.at(i)))
                continue;
            int width = 0;
            for (const QString &line : keyLabels.value(i).split(QLatin1Char('\n')))
                width = std::max(width, fm.horizontalAdvance(line));
            const double x = plot->xAxis->coordToPixel(keys.at(i));
            if (x - width / 2.0 < lastRight)
                faults << QStringLiteral("plot %1: time label %2 over the one before")
                              .arg(name, keyLabels.value(i));
            lastRight = x + width / 2.0;
            // A label the widget's edge would cut is not drawn at all.
            if (x - width / 2.0 >= plot->viewport().left() &&
                x + width / 2.0 <= plot->viewport().right())
                ++timeLabels;
        }
        if (plot->graphCount() == 0 || plot->graph(0)->data()->isEmpty())
            continue;
        // The data across at least half of the time axis, once it spans
        // more than a few epochs.
        bool haveKeys = false;
        const QCPRange keySpan = plot->graph(0)->data()->keyRange(haveKeys);
        if (haveKeys && keySpan.size() >= 10 && keySpan.size() < plot->xAxis->range().size() / 2)
            faults << QStringLiteral("plot %1: %2 s of data on a time axis of %3 s (%4 px)")
                          .arg(name)
                          .arg(keySpan.size(), 0, 'f', 1)
                          .arg(plot->xAxis->range().size(), 0, 'f', 1)
                          .arg(plot->axisRect()->width());
        if (timeLabels < 2) {
            QStringList at;
            for (int i = 0; i < keys.size(); ++i)
                at << QStringLiteral("%1 at %2")
                          .arg(keys.at(i), 0, 'f', 1)
                          .arg(plot->xAxis->coordToPixel(keys.at(i)), 0, 'f', 1);
            faults << QStringLiteral(
                          "plot %1: %2 time labels on %3 px (%4; %5..%6 in %7, label %8)")
                          .arg(name)
                          .arg(timeLabels)
                          .arg(plot->axisRect()->width())
                          .arg(at.join(QLatin1String(", ")))
                          .arg(plot->xAxis->range().lower, 0, 'f', 1)
                          .arg(plot->xAxis->range().upper, 0, 'f', 1)
                          .arg(plot->viewport().width())
                          .arg(fm.horizontalAdvance(QStringLiteral("00:00:00")));
        }
        const QCPRange range = plot->yAxis->range();
        const QVector<double> ticks = plot->yAxis->tickVector();
        int labels = 0;
        for (double tick : ticks)
            labels += range.contains(tick) ? 1 : 0;
        const QString axis = QStringLiteral("%1 px, %2..%3, ticks %4")
                                 .arg(plot->axisRect()->height())
                                 .arg(range.lower, 0, 'f', 9)
                                 .arg(range.upper, 0, 'f', 9)
                                 .arg(ticks.size());
        if (labels < 2)
            faults
                << QStringLiteral("plot %1: %2 value labels on %3").arg(name).arg(labels).arg(axis);
        if (name != QLatin1String("Quality") &&
            (!ticks.contains(range.lower) || !ticks.contains(range.upper)))
            faults << QStringLiteral("plot %1: axis ends off its ticks, %2").arg(name, axis);
        bool found = false;
        const QCPRange values = plot->graph(0)->data()->valueRange(found);
        for (double value : {values.lower, values.upper}) {
            const double low = plot->yAxis->coordToPixel(range.lower);
            const double high = plot->yAxis->coordToPixel(range.upper);
            const double y = plot->yAxis->coordToPixel(value);
            if (!range.contains(value) || std::abs(y - low) < 2 || std::abs(y - high) < 2) {
                faults << QStringLiteral("plot %1: line at %2 under the frame, %3")
                              .arg(name)
                              .arg(value, 0, 'f', 9)
                              .arg(axis);
                break;
            }
        }
    }
    return faults;
}

// The read-outs above the satellite table: every caption and value shows
// whole, inside what the view shows without scrolling, or where the
// read-outs scroll in their own area, inside that area's width and reached
// by scrolling it down; the first three satellites' rows show too.
QStringList dataFaults(DataView *v)
{
    QStringList faults;
    auto *area = v->findChild<QScrollArea *>(QStringLiteral("DataViewScroll"));
    QWidget *shown = area ? area->viewport() : v;
    auto *readouts = v->findChild<QScrollArea *>(QStringLiteral("readoutScroll"));
    // The read-outs' own area, as far as the view shows it.
    QRect readoutView;
    if (readouts) {
        readoutView = QRect(readouts->viewport()->mapTo(shown, QPoint(0, 0)),
                            readouts->viewport()->size());
        if (!shown->rect().contains(readoutView))
            faults << QStringLiteral("data view: read-outs' area cut by the view");
    }
    for (const QLabel *label : v->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // The text where the label's alignment puts it.
        const QSize text(label->fontMetrics().horizontalAdvance(label->text()),
                         label->fontMetrics().height());
        QRect box = QStyle::alignedRect(label->layoutDirection(), label->alignment(), text,
                                        label->contentsRect())
                        .translated(label->mapTo(shown, QPoint(0, 0)));
        // Scrolled into the read-outs' area, each shows whole there.
        if (readouts && readouts->isAncestorOf(label)) {
            const QRect inContent = box.translated(-readouts->widget()->mapTo(shown, QPoint(0, 0)));
            // Unscrolled, the area ends below a whole line, not across one.
            if (inContent.top() < readoutView.height() && inContent.bottom() >= readoutView.height())
                faults << QStringLiteral("data view: %1 cut at the read-outs' edge, %2 of %3 px "
                                         "in sight")
                              .arg(label->text())
                              .arg(readoutView.height() - inContent.top())
                              .arg(inContent.height());
            box = inContent.translated(readoutView.topLeft());
            if (inContent.bottom() >= readoutView.height())
                box.translate(0, readoutView.height() - 1 - inContent.bottom());
        }
        if (!shown->rect().contains(box) || (readouts && readouts->isAncestorOf(label) &&
                                             !readoutView.contains(box)))
            faults << QStringLiteral("data view: %1 at %2,%3 %4x%5 cut by the view's %6x%7")
                          .arg(label->text())
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(shown->width())
                          .arg(shown->height());
        else if (label->contentsRect().width() <
                 label->fontMetrics().horizontalAdvance(label->text()))
            faults << QStringLiteral("data view: %1 cut in its label").arg(label->text());
    }
    // Below them the first three satellites' rows.
    auto *table = v->findChild<QTableWidget *>();
    for (int row = 0; table && row < 3; ++row) {
        const QRect cells = table->visualRect(table->model()->index(row, 0));
        const QRect seen(table->viewport()->mapTo(shown, cells.topLeft()), cells.size());
        if (!table->viewport()->rect().contains(cells) || !shown->rect().contains(seen))
            faults << QStringLiteral("data view: satellite row %1 at %2,%3 out of the view's %4x%5")
                          .arg(row + 1)
                          .arg(seen.x())
                          .arg(seen.y())
                          .arg(shown->width())
                          .arg(shown->height());
    }
    return faults;
}

// The fix view's canvas as drawn on screen.
QStringList fixFaults(FixView *v)
{
    QWidget *canvas = v->findChild<QWidget *>(QStringLiteral("widgetGraph"));
    if (!canvas || !canvas->isVisible())
        return {QStringLiteral("fix view: no canvas")};
    QStringList faults = fix_view_overlap_faults(v, canvas->grab().toImage());
    if (v->paintedPointCount() == 0)
        faults << QStringLiteral("fix view: no points drawn");
    return faults;
}

} // namespace

void TestViewCapture::initTestCase()
{
    m_work = std::make_unique<ScratchWorkDir>();
}

void TestViewCapture::cleanupTestCase()
{
    QCoreApplication::removeTranslator(&m_translator);
}

void TestViewCapture::everySatelliteAndLineInSight_data()
{
    QTest::addColumn<QString>("capture");
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("satellites"); // at least, in view at once
    const struct
    {
        const char *capture;
        int satellites;
    } captures[] = {{"ublox-neo-m9n-nmea.log", 30},
                    {"ublox-zed-f9r.log", 30},
                    {"unicore-um621.log", 30},
                    // Its satellites come in u-blox frames, not read here:
                    // its 655 epochs for the time plots.
                    {"ublox-zed-f9p_hpg1.11.log", 0},
                    // Several satellites at elevation 0 and azimuth 0.
                    {"beidou-gb.log", 20}};
    for (const auto &row : captures)
        for (const char *language : {"en", "zh"})
            QTest::addRow("%s %s", row.capture, language)
                << QString::fromLatin1(row.capture) << QString::fromLatin1(language)
                << row.satellites;
}

void TestViewCapture::everySatelliteAndLineInSight()
{
    QFETCH(QString, capture);
    QFETCH(QString, language);
    QFETCH(int, satellites);
    QCoreApplication::removeTranslator(&m_translator);
    // The sky plot with its grid and scale, the fuller of its two modes;
    // the simple one is looked at too.
    screenshot_appearance({{QStringLiteral("ConstellView/Simple"), false}});
    QSettings().setValue(QStringLiteral("Language"), language);
    setupAppearance(m_translator);

    MainWindow main;
    main.resize(1024, 768);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    for (int i = 0; i < ViewFactory::rowCount(); ++i)
        for (const char *name : kPositionViews)
            if (QLatin1String(ViewFactory::rowAt(i).className) == QLatin1String(name))
                QMetaObject::invokeMethod(&main, "onSubwndToolbtnClicked",
                                          Q_ARG(int, ViewFactory::rowAt(i).id));
    auto *area = main.findChild<QMdiArea *>();
    QCOMPARE(area->subWindowList().size(), 7);
    area->tileSubWindows();
    auto *cn0 = main.findChild<CN0View *>();
    auto *sky = main.findChild<ConstellationView *>();
    auto *plots = main.findChild<PlotsView *>();
    auto *fix = main.findChild<FixView *>();
    auto *data = main.findChild<DataView *>();
    QVERIFY(cn0 && sky && plots && fix && data);
    QAction *simple = nullptr;
    for (QAction *a : sky->contextMenu()->actions())
        if (!simple && a->isCheckable())
            simple = a;
    QVERIFY(simple);
    simple->setChecked(false);

    QToolButton *tileButton = nullptr;
    for (QToolButton *b : main.findChildren<QToolButton *>())
        if (b->statusTip() == QCoreApplication::translate("MainWindow", "Tile views"))
            tileButton = b;
    QVERIFY(tileButton);

    QStringList faults;
    // Before any data: the empty plots' time labels.
    settleCapture();
    for (const QString &f : plotFaults(plots))
        faults << QStringLiteral("empty, 1024x768 tiled: ") + f;
    feedCapture(main, capture);

    // With ORBALYX_SCREENSHOT_DIR set each tiled layout's drawing views are
    // saved there to be looked at.
    const QString shots = qEnvironmentVariable("ORBALYX_SCREENSHOT_DIR");
    const auto check = [&](const QString &at) {
        settleCapture();
        if (!shots.isEmpty() && at.endsWith(QLatin1String("tiled")))
            for (QWidget *view : std::initializer_list<QWidget *>{sky, plots, fix, data})
                view->grab().save(QStringLiteral("%1/%2-%3-%4-%5.png")
                                      .arg(shots, capture.section(QLatin1Char('.'), 0, 0), language,
                                           at.section(QLatin1Char(' '), 0, 0),
                                           QString::fromLatin1(view->metaObject()->className())));
        for (const QString &f : cn0Faults(cn0, satellites) + skyFaults(sky, false, satellites) +
                                    plotFaults(plots) + fixFaults(fix) +
                                    dataFaults(data))
            faults << at + QStringLiteral(": ") + f;
        simple->setChecked(true);
        for (const QString &f : skyFaults(sky, true, satellites))
            faults << at + QStringLiteral(", simple sky: ") + f;
        simple->setChecked(false);
    };
    // As tiled before the data came: the read-outs fitted to no values.
    check(QStringLiteral("1024x768 tiled before the data"));
    for (const QSize window : {QSize(1600, 1000), QSize(1280, 800), QSize(1024, 768)}) {
        main.resize(window);
        settleCapture();
        area->tileSubWindows();
        const QString in = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        check(in + QStringLiteral(" tiled"));
        for (QMdiSubWindow *sub : area->subWindowList()) {
            QWidget *view = sub->widget();
            if (view != cn0 && view != sky && view != plots && view != fix && view != data)
                continue;
            const QRect tile = sub->geometry();
            sub->showMaximized();
            check(in + QStringLiteral(" %1 maximized").arg(view->metaObject()->className()));
            // Tiled again by the user's button, the view comes back whole to
            // its tile.
            tileButton->click();
            settleCapture();
            for (const QString &f : view_tile_faults(sub, tile))
                faults << in + QStringLiteral(" maximized, then tiled: ") + f;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestViewCapture)
#include "tst_viewcapture.moc"

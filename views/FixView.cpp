/*
 * Plots received positions about a centre on a zoomable canvas, beside a panel of read-outs,
 * averages and quality counts. A time message opens a point in the ring buffer m_points, and the
 * messages after it fill that latest point, each field once, so the time has to come first.
 * Because older points no longer change, paintCanvas keeps their dots in an image layer and folds
 * in just the newcomers, while the latest point is drawn separately as a marker. A change of size,
 * centre, scale, filter or palette makes prepareLayer start the layer again. Overlay boxes are
 * worked out before painting so that texts, legend and rings keep clear of each other.
 */
#include "FixView.h"
#include "ui_FixView.h"

#include "CenterPointEditor.h"
#include "gnss_helpers.h"
#include "position_text.h"
#include "view_scroll.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Turns dragged metres into degrees in mouseMoveEvent.
const double kEarthRadius = 6375000.0;
const double kDegToRad = 0.017453292519943295;
// The accuracy figures measure arcs at 111000 m per degree, the engineers'
// rule of thumb, not the earth radius the drawing uses.
const double kStatMetresPerDegree = 111000.0;
// The order is shared: it gives the rows of the count panel and the legend, and dotSprite reaches
// the characters by index, with 'x' at 6 standing for level 0. Loops elsewhere run to a literal 7,
// so a change of length has to reach them too.
const char kQualityChars[7] = {'1', '2', '3', '4', '5', '6', 'x'};

// Every channel of a premultiplied pixel times a / 255, two channels at a
// time.
inline uint byte_mul(uint x, uint a)
{
    // Red and blue sit 16 bits apart, so each product has room for its carry. Adding the product's
    // own high byte and 0x80 before the shift divides by 255 with rounding: 200 times 128 is
    // 25600, plus 100 plus 128 is 25828, and shifted by 8 that gives 100.
    uint t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    // Alpha and green are moved down for the multiplication. Their results are wanted in the upper
    // byte of each half, so the last shift is left out and the mask picks them where they stand.
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

// Whether a point x, y pixels from the centre, truncated toward zero, lies
// strictly inside a canvas of half size hw x hh. Decided before the pixels
// become ints: a fix a few degrees away at a fine zoom is billions of pixels
// off, beyond what an int holds.
bool onCanvas(double x, double y, int hw, int hh)
{
    // Strict comparison keeps the truncated offsets within -(hw-1) to hw-1, so adding hw gives a
    // valid column even on an odd width. A NaN compares false and counts as off the canvas.
    return std::fabs(x) < hw && std::fabs(y) < hh;
}

// A text in a box of the background colour, left-aligned and vertically
// centred; the box is the text's advance and the font height plus margin.
void drawBoxedText(QPainter &p, int x, int y, int margin, const QString &text, const QColor &fg,
                   const QColor &bg)
{
    // The metrics come from the painter's current font, so callers that reserve room beforehand
    // must measure with the same font and add the same margin.
    const QFontMetrics fm = p.fontMetrics();
    const QRect box(x, y, fm.horizontalAdvance(text) + margin, fm.height() + margin);
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRect(box);
    p.setPen(fg);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, text);
}

} // namespace

// The saved settings are read before the menu is built, since the legend's check mark starts from
// them. The count rows need the widgets that setupUi creates.
FixView::FixView(QWidget *parent)
    : QWidget(parent), ui(new Ui::FixView), m_marker(QStringLiteral(":/gfx/marker.png")),
      m_northMark(QStringLiteral(":/gfx/northmark_s.png"))
{
    ui->setupUi(this);
    // Narrower than the canvas and the panel need, the view scrolls rather
    // than squeeze the canvas to a strip.
    scroll_view_content(this);
    ui->widgetGraph->setMinimumSize(CanvasLeast, CanvasLeast);
    ui->splitter->setChildrenCollapsible(false);
    m_canvasRepaint = std::make_unique<RepaintThrottle>(ui->widgetGraph);
    setFocusPolicy(Qt::StrongFocus);
    m_latlongFormat = m_settings.value(QStringLiteral("FixView/LatLongFormat"), 2).toInt();
    m_speedUnit = m_settings.value(QStringLiteral("FixView/SpeedUnit"), 1).toInt();
    setWindowIcon(QIcon(QStringLiteral(":/gfx/fixview.png")));
    setWindowTitle(tr("Fix View"));
    m_showLegend = m_settings.value(QStringLiteral("FixView/IsShowLegend"), true).toBool();

    m_menu.addAction(QIcon(QStringLiteral(":/gfx/editor.png")), tr("Edit center location"), this,
                     &FixView::on_setCenterPoint);
    m_menu.addAction(QIcon(QStringLiteral(":/gfx/remove.png")), tr("Remove all points"), this,
                     &FixView::onRemoveAllPoints);
    m_menu.addAction(QIcon(QStringLiteral(":/gfx/camera.png")), tr("Capture view"), this,
                     &FixView::onCaptureView);
    m_menu.addAction(QIcon(QStringLiteral(":/gfx/gizmo.png")), tr("Show/Hide gizmo"), this,
                     &FixView::onToggleGizmo);
    QAction *legend = m_menu.addAction(tr("Show legend"), this, &FixView::onToggleLegend);
    legend->setCheckable(true);
    legend->setChecked(m_showLegend);
    QAction *follow =
        m_menu.addAction(tr("Follow current point"), this, &FixView::onToggleFollowCurrentPoint);
    follow->setCheckable(true);
    follow->setChecked(false);
    m_menu.addSection(tr("Zoom"));
    QAction *in = m_menu.addAction(QIcon(QStringLiteral(":/gfx/zoomin.png")), tr("ZoomIn"), this,
                                   &FixView::zoomIn);
    in->setShortcut(QKeySequence(QStringLiteral("+")));
    QAction *out = m_menu.addAction(QIcon(QStringLiteral(":/gfx/zoomout.png")), tr("ZoomOut"), this,
                                    &FixView::zoomOut);
    out->setShortcut(QKeySequence(QStringLiteral("-")));
    m_menu.addSection(tr("Points filter"));
    // The group is not exclusive: the filters are ticked independently, and the group merely
    // gathers them behind one signal.
    m_filterGroup = new QActionGroup(this);
    m_filterGroup->setExclusive(false);
    const QString filters[7] = {
        tr("Automatic points"), tr("Differential points"), tr("PPS points"),  tr("RTK fix points"),
        tr("RTK float points"), tr("Estimated points"),    tr("Other points")};
    for (int i = 0; i < 7; ++i) {
        QAction *a = m_menu.addAction(filters[i]);
        a->setCheckable(true);
        // Each action carries its own bit, from 0x01 for the first to 0x40 for the seventh, which
        // onFilterAction sets or clears in the mask.
        a->setData(1 << i);
        a->setChecked(m_filterMask & (1u << i));
        m_filterGroup->addAction(a);
    }
    // triggered comes from the user's choice and not from setChecked, so setting the initial ticks
    // does not run the slot.
    connect(m_filterGroup, &QActionGroup::triggered, this, &FixView::onFilterAction);

    ui->widgetGraph->installEventFilter(this);
    // At a tiled size the panel's rows do not fit the height; they keep
    // their size and scroll instead of being squeezed over each other.
    m_infoScroll = new QScrollArea;
    m_infoScroll->setFrameShape(QFrame::NoFrame);
    m_infoScroll->setWidgetResizable(true);
    m_infoScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // replaceWidget leaves the old panel without a parent; setWidget on the next line hands it to
    // the scroll area, which then owns it. The two steps belong together.
    ui->splitter->replaceWidget(1, m_infoScroll);
    m_infoScroll->setWidget(ui->widgetInfo);
    ui->widgetInfo->installEventFilter(this);
    if (!m_settings.value(QStringLiteral("FixView/GizmoVisible"), false).toBool())
        setSidePanelVisible(false);
    buildCountRows();
    ui->labelLat->installEventFilter(this);
    ui->labelLon->installEventFilter(this);
    ui->labelSpeed->installEventFilter(this);
    ui->splitter->setStyleSheet(QStringLiteral("QSplitter::handle:hover{background: gray;}"));
}

FixView::~FixView() = default;

// The scroll area is switched along with the panel, or its empty frame would keep a share of the
// splitter. The panel's own hidden flag is the state that onToggleGizmo and closeEvent read back.
void FixView::setSidePanelVisible(bool visible)
{
    ui->widgetInfo->setVisible(visible);
    m_infoScroll->setVisible(visible);
}

// Lays out one row per quality character, then the total in row 7 and the reset button in row 8.
// The group box must have a grid layout, because the cast result is used without a test.
void FixView::buildCountRows()
{
    auto *grid = qobject_cast<QGridLayout *>(ui->groupBoxFixCountStatics->layout());
    for (int i = 0; i < 7; ++i) {
        const char c = kQualityChars[i];
        auto *caption = new QLabel(QString::asprintf("%s(%c):", gnss_fix_quality_name(c), c),
                                   ui->groupBoxFixCountStatics);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, i, 0);
        // Value labels are stored by quality level and not by row, matching m_counts, so
        // refreshCounts finds the label and the counter with the same index.
        const int level = gnss_fix_quality_level(c);
        m_countLabels[level] = new QLabel(ui->groupBoxFixCountStatics);
        grid->addWidget(m_countLabels[level], i, 1);
    }
    auto *totalCaption = new QLabel(tr("Total Count:"), ui->groupBoxFixCountStatics);
    totalCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(totalCaption, 7, 0);
    m_totalLabel = new QLabel(ui->groupBoxFixCountStatics);
    grid->addWidget(m_totalLabel, 7, 1);
    auto *reset = new QPushButton(tr("Reset"), ui->groupBoxFixCountStatics);
    grid->addWidget(reset, 8, 1);
    connect(reset, &QPushButton::clicked, this, &FixView::onResetButtonClicked);
    // The counters have to be zero before refreshCounts reads them for the first texts.
    std::memset(m_counts, 0, sizeof m_counts);
    m_total = 0;
    refreshCounts();
}

void FixView::refreshCounts()
{
    for (int i = 0; i < 7; ++i) {
        const int level = gnss_fix_quality_level(kQualityChars[i]);
        // Integer division rounds down: 3 of 8 shows 37%, so the shares can add up to less than
        // 100. An empty total gives 0 instead of a division by zero.
        const unsigned percent = m_total == 0 ? 0u : m_counts[level] * 100u / m_total;
        // The count is captured as a value of its own. Naming the member inside the lambda would
        // capture this and read whatever the counter holds when the lambda runs.
        m_labels.format(m_countLabels[level], [=, count = m_counts[level]] {
            return QString::asprintf("%3d%% %d", percent, count);
        });
    }
    m_labels.format(m_totalLabel, [=, total = m_total] { return QString::asprintf("%d", total); });
}

// Maps an age order, 0 being the oldest, to a slot of the ring. The buffer must not be empty, as
// the size is the divisor. Until the ring is full m_head is 0 and order and slot agree.
const fixpoint &FixView::point(size_t i) const
{
    return m_points[(m_head + i) % m_points.size()];
}

fixpoint &FixView::pointAt(size_t i)
{
    return m_points[(m_head + i) % m_points.size()];
}

// Callers check that m_points is not empty first; with no points the index would wrap around.
fixpoint &FixView::latest()
{
    return pointAt(m_points.size() - 1);
}

// Gives metres per pixel in 1-2-5 steps, three levels to a decade. Level 13 has mantissa 2 and
// exponent 4, so 2 * 10000 / 10000 is 2 m; the ends are 0.0001 m at level 0 and 500 m at level 20.
double FixView::zoomScale(int level)
{
    static const double mantissa[3] = {1, 2, 5};
    return mantissa[level % 3] * std::pow(10.0, level / 3) / 10000.0;
}

// Serves the user's own actions, such as zooming and dragging. Incoming data goes through
// scheduleCanvas and its throttle instead, since several messages can touch the canvas in each
// epoch.
void FixView::refreshCanvas()
{
    ui->widgetGraph->update();
}

void FixView::scheduleCanvas()
{
    m_canvasRepaint->schedule();
}

// The clamp keeps levels within 0 to 20, so callers may step past either end. A lower level means
// fewer metres per pixel, which is why zooming in subtracts.
void FixView::setZoom(int level)
{
    m_zoom = std::clamp(level, 0, 20);
    refreshCanvas();
}

void FixView::zoomIn()
{
    setZoom(m_zoom - 1);
}

void FixView::zoomOut()
{
    setZoom(m_zoom + 1);
}

// Starts the points. An invalid time clears the label and opens nothing, so the fields that follow
// go on meeting the flags of the point before.
void FixView::onGnssTime(gnss_time time)
{
    if (time.valid)
        m_labels.format(ui->labelUtctime, [=] {
            return QString::asprintf(" %02d:%02d:%02d.%03d", time.hour, time.minute, time.second,
                                     time.millisecond);
        });
    else
        m_labels.setText(ui->labelUtctime, QString());
    if (!time.valid)
        return;

    if (!m_points.empty()) {
        fixpoint &last = latest();
        // The same epoch's time can be reported again; a difference under 0.1 keeps the current
        // point, with the fields it has already gathered.
        if (gnss_time_abs_diff(last.time, time) < 0.1)
            return;
        // A point that never got a position is of no use to the plot, so its record is reused for
        // the new epoch. It was not folded into the layer, being the latest, so nothing has to be
        // undone.
        if (!(last.flags & FIXPOINT_POSITION)) {
            last = fixpoint{};
            last.time = time;
            last.flags = FIXPOINT_TIME;
            return;
        }
    }

    fixpoint fresh{};
    fresh.time = time;
    fresh.flags = FIXPOINT_TIME;
    // Once the ring is full the fresh point takes the slot at m_head, and moving m_head on makes
    // that slot the last in order. With N slots and m_head 0, the point goes to slot 0, m_head
    // becomes 1, and latest() resolves to (1 + N - 1) % N, slot 0 again.
    if (m_points.size() >= kMaxPoints) {
        // The oldest point leaves, and its record becomes the new epoch's.
        unfoldOldest();
        m_points[m_head] = fresh;
        m_head = (m_head + 1) % m_points.size();
        return;
    }
    // If the vector cannot grow, push_back leaves it as it was: this epoch is dropped and the
    // recorded points stay.
    try {
        m_points.push_back(fresh);
    } catch (const std::bad_alloc &) {
        qDebug() << "FixView: no memory for another point";
    }
}

// The label follows each message, but the point takes the first valid position of its epoch alone.
// That keeps the averages at one sample per point, however many messages repeat the position.
void FixView::onGnssLatlong(gnss_latlong latlong)
{
    // Kept even when invalid, so that a click on the labels can show the value again in another
    // format without waiting for a message.
    m_latlong = latlong;
    if (latlong.valid) {
        m_labels.format(ui->labelLat, [=, style = m_latlongFormat] {
            return latitude_qstring(latlong.lat, style);
        });
        m_labels.format(ui->labelLon, [=, style = m_latlongFormat] {
            return longitude_qstring(latlong.lon, style);
        });
    } else {
        m_labels.setText(ui->labelLat, QString());
        m_labels.setText(ui->labelLon, QString());
    }
    if (!latlong.valid || m_points.empty())
        return;
    fixpoint &last = latest();
    if (last.flags & FIXPOINT_POSITION)
        return;
    last.latlong = latlong;
    last.flags |= FIXPOINT_POSITION;
    // The sums are not reduced when the ring drops its oldest point, so the averages cover the
    // positions since the last removal of all points, not just those still held.
    m_latAcc.add(latlong.lat);
    m_lonAcc.add(latlong.lon);
    m_labels.format(ui->labelLatAvg, [=, mean = m_latAcc.mean()] {
        return QString::asprintf("%12.8f\u00B0", mean);
    });
    m_labels.format(ui->labelLonAvg, [=, mean = m_lonAcc.mean()] {
        return QString::asprintf("%12.8f\u00B0", mean);
    });
    // Moving the centre makes the layer stale, so while following, a position that differs from
    // the last one costs a refolding of the whole recording at the next paint.
    if (m_follow) {
        m_centerLat = latlong.lat;
        m_centerLon = latlong.lon;
        m_centerSet = latlong.valid;
    }
    scheduleCanvas();
}

// Counts an epoch's quality once, guarded by the flag. The count stays when the point is later
// reused for lack of a position or leaves the ring, so the totals can exceed the points held.
void FixView::onGnssFixQuality(fix_quality quality)
{
    m_labels.format(ui->labelQuality, [=] { return fix_quality_qstring(quality); });
    if (m_points.empty())
        return;
    fixpoint &last = latest();
    if (last.flags & FIXPOINT_QUALITY)
        return;
    last.quality = quality;
    m_counts[gnss_fix_quality_level(quality)] += 1;
    m_total += 1;
    refreshCounts();
    scheduleCanvas();
    last.flags |= FIXPOINT_QUALITY;
}

// Marks the mode on the latest point; there is no label to update, so nothing happens without a
// point.
void FixView::onGnssFixMode(fix_mode mode)
{
    if (m_points.empty())
        return;
    fixpoint &last = latest();
    if (last.flags & FIXPOINT_MODE)
        return;
    last.mode = mode;
    last.flags |= FIXPOINT_MODE;
    scheduleCanvas();
}

void FixView::onGnssAltitude(gnss_altitude altitude)
{
    if (altitude.valid)
        m_labels.format(ui->labelAlt,
                        [=] { return QString::asprintf("%.1fm", altitude.altitude); });
    else
        m_labels.setText(ui->labelAlt, QString());
    if (!altitude.valid || m_points.empty())
        return;
    fixpoint &last = latest();
    if (last.flags & FIXPOINT_ALTITUDE)
        return;
    last.altitude = altitude.altitude;
    last.flags |= FIXPOINT_ALTITUDE;
    m_altAcc.add(altitude.altitude);
    m_labels.format(ui->labelAltAvg,
                    [=, mean = m_altAcc.mean()] { return QString::asprintf("%fm", mean); });
}

// The velocity is remembered apart from the point, so a change of unit can write the label again
// from the last value received.
void FixView::onGnssVelocity(gnss_velocity velocity)
{
    m_velocity = velocity;
    if (velocity.valid)
        m_labels.format(ui->labelSpeed,
                        [=, unit = m_speedUnit] { return speed_qstring(velocity.speed, unit); });
    else
        m_labels.setText(ui->labelSpeed, QString());
    if (!velocity.valid || m_points.empty())
        return;
    fixpoint &last = latest();
    if (last.flags & FIXPOINT_VELOCITY)
        return;
    last.velocity = velocity;
    last.flags |= FIXPOINT_VELOCITY;
}

void FixView::onGnssHDop(double hdop)
{
    m_labels.format(ui->labelHDOP, [=] { return QString::asprintf("%.1f", hdop); });
}

void FixView::onNumSvInUse(int count)
{
    m_labels.format(ui->labelNumSvInUse, [=] { return QString::asprintf("%d", count); });
}

void FixView::onGnssStd(double stdLat, double stdLon, double stdAlt)
{
    m_labels.format(ui->labelStdLat, [=] { return QString::asprintf("%fm", stdLat); });
    m_labels.format(ui->labelStdLon, [=] { return QString::asprintf("%fm", stdLon); });
    m_labels.format(ui->labelStdAlt, [=] { return QString::asprintf("%fm", stdAlt); });
}

// Empties the recording and its averages after a confirmation. The quality counters and the centre
// stay, so the canvas does not jump when new points arrive.
void FixView::onRemoveAllPoints()
{
    if (QMessageBox::question(this, tr("Confirm"), tr("Remove all points?"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    m_points.clear();
    // Clearing alone would keep the vector's capacity, which is large after a long recording.
    m_points.shrink_to_fit();
    // New points are appended with push_back until the ring is full, and that is in age order only
    // while the oldest stands at slot 0.
    m_head = 0;
    m_latAcc = {};
    m_lonAcc = {};
    m_altAcc = {};
    invalidateLayer();
    refreshCanvas();
}

void FixView::onResetButtonClicked()
{
    std::memset(m_counts, 0, sizeof m_counts);
    m_total = 0;
    refreshCounts();
}

// prepareLayer compares the mask with the one the layer was drawn with, so asking for a repaint is
// enough to have the layer folded again.
void FixView::onFilterAction(QAction *action)
{
    const uint32_t bit = action->data().toUInt();
    if (action->isChecked())
        m_filterMask |= bit;
    else
        m_filterMask &= ~bit;
    refreshCanvas();
    qDebug() << "Action triggered" << action->text() << action->data();
    qDebug().noquote() << QString::asprintf("Filer=0x%02X", m_filterMask);
}

void FixView::onCaptureView()
{
    QApplication::clipboard()->setPixmap(grab());
}

void FixView::onToggleGizmo()
{
    // isHidden tells whether the panel itself was hidden; isVisible would also be false whenever
    // the window around it is not shown.
    setSidePanelVisible(ui->widgetInfo->isHidden());
}

void FixView::onToggleLegend()
{
    m_showLegend = !m_showLegend;
    refreshCanvas();
}

void FixView::onToggleFollowCurrentPoint()
{
    m_follow = !m_follow;
    refreshCanvas();
}

// Reads accuracy figures off the sorted distances from the centre, by rank. It takes in every held
// point with a position, including those the points filter hides, and leaves the labels alone when
// there is no centre or no position.
void FixView::on_pushButtonCalculate_clicked()
{
    if (!m_centerSet)
        return;
    std::vector<double> distances;
    distances.reserve(m_points.size());
    // A degree of longitude shrinks with latitude; the centre's cosine serves for all the points,
    // which suits a cloud that is small beside the earth.
    const double cosLat = std::cos(m_centerLat * kDegToRad);
    for (size_t i = 0; i < m_points.size(); ++i) {
        const fixpoint &p = point(i);
        if (!(p.flags & FIXPOINT_POSITION))
            continue;
        const double north = (p.latlong.lat - m_centerLat) * kStatMetresPerDegree;
        const double east = (p.latlong.lon - m_centerLon) * kStatMetresPerDegree * cosLat;
        distances.push_back(std::sqrt(north * north + east * east));
    }
    if (distances.empty())
        return;
    std::sort(distances.begin(), distances.end());
    const size_t n = distances.size();
    // The fractions are cut down to an index, which stays below n for any n of at least 1. Ten
    // distances give indices 5, 6, 9 and 9, and a single one gives 0 for all four.
    m_labels.setText(ui->labelCEP, QString::asprintf("%fm", distances[size_t(n * 0.5)]));
    m_labels.setText(ui->labelDRMS, QString::asprintf("%fm", distances[size_t(n * 0.65)]));
    m_labels.setText(ui->labelR95, QString::asprintf("%fm", distances[size_t(n * 0.95)]));
    m_labels.setText(ui->labelR100, QString::asprintf("%fm", distances[n - 1]));
}

void FixView::on_setCenterPoint()
{
    auto *editor = new CenterPointEditor(this);
    connect(editor, &CenterPointEditor::pollAverageLatlong, this, &FixView::on_pollAverageLatlong);
    editor->setLatlongFormat(m_latlongFormat);
    if (m_centerSet)
        editor->setLatlong(m_centerLat, m_centerLon);
    // exec blocks until the dialog closes but still runs events, so points may arrive and the
    // average may be asked for meanwhile. The centre changes only on acceptance.
    if (editor->exec() == QDialog::Accepted) {
        m_centerLat = editor->latitude();
        m_centerLon = editor->longitude();
        m_centerSet = 1;
    }
    delete editor;
}

void FixView::on_pollAverageLatlong()
{
    // sender() names the editor whose signal is being handled, so no pointer to the open dialog
    // has to be kept; called any other way, the cast yields null and nothing happens.
    if (auto *editor = qobject_cast<CenterPointEditor *>(sender()))
        editor->setLatlong(m_latAcc.mean(), m_lonAcc.mean());
}

// Records the start of a drag. mouseMoveEvent works from this start and not from the previous
// move, so rounding does not pile up on the way.
void FixView::mousePressEvent(QMouseEvent *e)
{
    const QPoint global = e->globalPosition().toPoint();
    m_dragX = global.x();
    m_dragY = global.y();
    m_dragLat = m_centerLat;
    m_dragLon = m_centerLon;
    m_dragCenterSet = m_centerSet;
}

void FixView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() == Qt::RightButton)
        m_menu.popup(e->globalPosition().toPoint());
}

// Pulls the map along with the pointer: down moves the centre north, right moves it west. At 1 m
// per pixel, 100 pixels down add 100 / 6375000 radians, about 0.0009 degrees of latitude. With
// following on, the next new position moves the centre back.
void FixView::mouseMoveEvent(QMouseEvent *e)
{
    // Without a centre at the press there is no start latitude or longitude to drag from.
    if (!m_dragCenterSet)
        return;
    const QPoint global = e->globalPosition().toPoint();
    const double dx = global.x() - m_dragX;
    const double dy = global.y() - m_dragY;
    const double s = zoomScale(m_zoom);
    m_centerLat = m_dragLat + dy * s / kEarthRadius / kDegToRad;
    // The cosine is taken at the latitude where the drag began, so the east-west scale stays
    // constant while the pointer moves.
    m_centerLon = m_dragLon - dx * s / kEarthRadius / std::cos(m_dragLat * kDegToRad) / kDegToRad;
    refreshCanvas();
}

void FixView::wheelEvent(QWheelEvent *e)
{
    setZoom(e->angleDelta().y() < 0 ? m_zoom + 1 : m_zoom - 1);
}

void FixView::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Equal)
        zoomIn();
    else if (e->key() == Qt::Key_Minus)
        zoomOut();
}

bool FixView::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == ui->widgetGraph && e->type() == QEvent::Paint) {
        // Painting from the filter works because the canvas is handling its paint event just now.
        // Returning true keeps the widget's own painting from running over it.
        QPainter painter(ui->widgetGraph);
        paintCanvas(painter, ui->widgetGraph->width(), ui->widgetGraph->height());
        return true;
    }
    // The wheel zooms the canvas; the scroll area around it would take it.
    if (obj == ui->widgetGraph && e->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent *>(e));
        return true;
    }
    // The panel scrolls up and down but is never narrower than its rows.
    if (obj == ui->widgetInfo && e->type() == QEvent::LayoutRequest)
        m_infoScroll->setMinimumWidth(ui->widgetInfo->minimumSizeHint().width() +
                                      m_infoScroll->verticalScrollBar()->sizeHint().width());
    // Clicks on the labels are passed on to the base class after the change, unlike the paint and
    // wheel events above, which end here.
    if (e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(e)->button() == Qt::LeftButton) {
        if (obj == ui->labelLat || obj == ui->labelLon) {
            // Steps through the formats 0, 1 and 2 and back to 0. The texts are made again from
            // the stored position, and an invalid one leaves the labels empty.
            m_latlongFormat = (m_latlongFormat + 1) % 3;
            if (m_latlong.valid) {
                m_labels.format(ui->labelLat, [=, style = m_latlongFormat, lat = m_latlong.lat] {
                    return latitude_qstring(lat, style);
                });
                m_labels.format(ui->labelLon, [=, style = m_latlongFormat, lon = m_latlong.lon] {
                    return longitude_qstring(lon, style);
                });
            } else {
                m_labels.setText(ui->labelLat, QString());
                m_labels.setText(ui->labelLon, QString());
            }
            update();
        } else if (obj == ui->labelSpeed) {
            m_speedUnit = (m_speedUnit + 1) % 3;
            if (m_velocity.valid)
                m_labels.format(ui->labelSpeed, [=, unit = m_speedUnit, speed = m_velocity.speed] {
                    return speed_qstring(speed, unit);
                });
            else
                m_labels.setText(ui->labelSpeed, QString());
        }
    }
    return QWidget::eventFilter(obj, e);
}

void FixView::closeEvent(QCloseEvent *e)
{
    // The hidden flag is the panel's own setting, so it is stored correctly whatever the state of
    // the window around it. Following and the points filter are not written here.
    m_settings.setValue(QStringLiteral("FixView/GizmoVisible"), !ui->widgetInfo->isHidden());
    m_settings.setValue(QStringLiteral("FixView/IsShowLegend"), m_showLegend);
    m_settings.setValue(QStringLiteral("FixView/LatLongFormat"), m_latlongFormat);
    m_settings.setValue(QStringLiteral("FixView/SpeedUnit"), m_speedUnit);
    QWidget::closeEvent(e);
}

// Draws one quality's dot in advance, so that folding a point copies pixels and does no vector
// drawing. The side is rounded up to whole device pixels: a ratio of 1.25 gives 7.5 and so 8.
QImage FixView::dotSprite(int level, qreal dpr) const
{
    const int side = int(std::ceil(6 * dpr));
    QImage sprite(side, side, QImage::Format_ARGB32_Premultiplied);
    sprite.setDevicePixelRatio(dpr);
    sprite.fill(Qt::transparent);
    QPainter p(&sprite);
    p.setRenderHint(QPainter::Antialiasing);
    fix_quality_dot(&p, QRectF(0, 0, 6, 6), kQualityChars[level == 0 ? 6 : level - 1],
                    palette().color(QPalette::WindowText), palette().color(QPalette::Window));
    return sprite;
}

// Brings the layer into line with the canvas, and returns false when it has no size or the memory
// is lacking. A stale layer comes back empty with m_layerFolded at 0, which makes the caller fold
// the points again from the oldest.
bool FixView::prepareLayer(int w, int h, qreal dpr)
{
    if (w <= 0 || h <= 0)
        return false;
    if (w != m_layerW || h != m_layerH || dpr != m_layerDpr) {
        // The recorded size is zeroed first, so after a failed allocation it matches no canvas and
        // the next call tries again.
        m_layerW = m_layerH = 0;
        m_layer = QImage();
        try {
            // The point lists go by canvas pixels, while the image below is in device pixels; a
            // display ratio above 1 enlarges the image but not the lists.
            m_pixelFirst.assign(size_t(w) * size_t(h), kNoSlot);
            m_pixelLast.assign(size_t(w) * size_t(h), kNoSlot);
        } catch (const std::bad_alloc &) {
            m_pixelFirst.clear();
            m_pixelLast.clear();
            return false;
        }
        m_layer = QImage(int(std::ceil(w * dpr)), int(std::ceil(h * dpr)),
                         QImage::Format_ARGB32_Premultiplied);
        if (m_layer.isNull())
            return false;
        m_layer.setDevicePixelRatio(dpr);
        m_layerStride = size_t(m_layer.bytesPerLine());
        m_layerW = w;
        m_layerH = h;
        m_layerDpr = dpr;
        m_layerValid = false;
    }
    // The dots' rims take the palette's colours; the dots laid down with
    // other ones are laid down again.
    const QPair<QRgb, QRgb> ink(palette().color(QPalette::WindowText).rgba(),
                                palette().color(QPalette::Window).rgba());
    if (dpr != m_spriteDpr || ink != m_spriteInk) {
        for (int level = 0; level < 7; ++level)
            m_dotSprites[level] = dotSprite(level, dpr);
        m_spriteDpr = dpr;
        m_spriteInk = ink;
        m_layerValid = false;
    }
    const double scale = zoomScale(m_zoom);
    if (!m_layerValid || m_layerCenterLat != m_centerLat || m_layerCenterLon != m_centerLon ||
        m_layerScale != scale || m_layerMask != m_filterMask) {
        std::fill(m_pixelFirst.begin(), m_pixelFirst.end(), kNoSlot);
        std::fill(m_pixelLast.begin(), m_pixelLast.end(), kNoSlot);
        m_layer.fill(Qt::transparent);
        m_layerCenterLat = m_centerLat;
        m_layerCenterLon = m_centerLon;
        m_layerScale = scale;
        m_layerMask = m_filterMask;
        // Metres per degree at the centre, from the same local plane as
        // gnss_east_offset_m and gnss_north_offset_m, so no cosine per point.
        m_eastPerPixel = gnss_east_offset_m(1.0, 0.0, m_centerLat) / scale;
        // A degree's metres divided by metres per pixel give pixels per degree, the factor by
        // which layerPixel multiplies coordinate differences.
        m_northPerPixel = gnss_north_offset_m(1.0, 0.0) / scale;
        m_layerFolded = 0;
        m_layerCounted = 0;
        m_layerValid = true;
    }
    m_layerBits = m_layer.bits(); // detaches a copy once, if any was taken
    return true;
}

// Returns the index of the point's canvas pixel, or -1. counted is true also for a point beyond
// the edge, since the points figure includes what passes the filter and not only what is in sight.
int FixView::layerPixel(const fixpoint &p, bool *counted) const
{
    *counted = false;
    // Uses the mask and centre the layer was drawn with, not the current ones. unfoldOldest may
    // run after a change and before the next paint, and must find the same pixel that foldPoints
    // used.
    if (!(p.flags & FIXPOINT_POSITION) ||
        !(m_layerMask & fix_quality_filter_bit(gnss_point_quality(p))))
        return -1;
    *counted = true;
    const double fx = (p.latlong.lon - m_layerCenterLon) * m_eastPerPixel;
    const double fy = (p.latlong.lat - m_layerCenterLat) * m_northPerPixel;
    const int hw = m_layerW / 2, hh = m_layerH / 2;
    if (!onCanvas(fx, fy, hw, hh))
        return -1;
    // Rows count downward while north is up, hence the subtraction. On a 400 x 300 canvas, offsets
    // of 10.7 east and 20.3 south give column 210 and row 170, index 170 * 400 + 210 = 68210.
    return (hh - int(fy)) * m_layerW + (int(fx) + hw);
}

QRect FixView::dotRect(int pixel) const
{
    // Where the 6 x 6 dot of a canvas pixel lies in the layer's own pixels.
    const int left = int(std::floor((pixel % m_layerW - 3) * m_layerDpr));
    // At a ratio of 1.5, column 210 and row 170 start at 207 * 1.5 and 167 * 1.5, floored to 310
    // and 250, with a side of 9. Near the canvas edge the result can be negative, so users of the
    // rectangle clip it.
    const int top = int(std::floor((pixel / m_layerW - 3) * m_layerDpr));
    const int side = m_dotSprites[0].width();
    return QRect(left, top, side, side);
}

void FixView::blitDot(int pixel, int level, const QRect &clip)
{
    // Source-over of a premultiplied sprite straight into the layer's bits:
    // a long recording folds hundreds of thousands of dots in one rebuild.
    const QImage &sprite = m_dotSprites[level];
    const QRect target = dotRect(pixel);
    // The clip keeps writes inside the image and, when unfoldOldest calls, inside the square it
    // has emptied; blending again outside that square would darken or thicken the rims already
    // there.
    const QRect area = target.intersected(clip).intersected(m_layer.rect());
    for (int ly = area.top(); ly <= area.bottom(); ++ly) {
        const QRgb *src =
            reinterpret_cast<const QRgb *>(sprite.constScanLine(ly - target.top())) - target.left();
        // The layer is never shared, so its bits are written without the
        // detach check of QImage::scanLine on every row of every dot.
        QRgb *dst = reinterpret_cast<QRgb *>(m_layerBits + size_t(ly) * m_layerStride);
        for (int lx = area.left(); lx <= area.right(); ++lx) {
            const QRgb sp = src[lx];
            const uint alpha = qAlpha(sp);
            // Opaque pixels replace, clear ones are skipped and the rest are blended.
            // Premultiplied channels do not exceed their alpha, so the sum stays within a byte:
            // alpha 128 over an opaque pixel gives 128 + 127 = 255.
            if (alpha == 255)
                dst[lx] = sp;
            else if (alpha != 0)
                dst[lx] = sp + byte_mul(dst[lx], 255 - alpha);
        }
    }
}

// Draws the points begin to end, counted from the oldest, and threads each onto its pixel's list.
// Ranges must follow on from m_layerFolded without gaps, or the lists lose their age order; the
// caller moves m_layerFolded afterwards.
void FixView::foldPoints(size_t begin, size_t end)
{
    const size_t size = m_points.size();
    if (m_nextOnPixel.size() < size)
        m_nextOnPixel.resize(size, kNoSlot);
    const QRect all = m_layer.rect();
    for (size_t i = begin; i < end; ++i) {
        // Both terms are below the size, so one subtraction replaces the modulo for each point.
        const int32_t slot = int32_t(m_head + i < size ? m_head + i : m_head + i - size);
        const fixpoint &p = m_points[size_t(slot)];
        // The slot may still hold a link from a point it held earlier, so it is ended before it
        // joins a list.
        m_nextOnPixel[size_t(slot)] = kNoSlot;
        bool counted = false;
        const int pixel = layerPixel(p, &counted);
        m_layerCounted += counted;
        if (pixel < 0)
            continue;
        // Each pixel keeps its points oldest first; only the oldest is drawn.
        if (m_pixelLast[size_t(pixel)] != kNoSlot) {
            // Points in slots 4, 9 and 12 on one pixel leave first at 4, last at 12 and the links
            // 4 to 9 to 12. Slot 4 alone is drawn, so a pixel costs one dot however many points
            // fall on it.
            m_nextOnPixel[size_t(m_pixelLast[size_t(pixel)])] = slot;
            m_pixelLast[size_t(pixel)] = slot;
            continue;
        }
        m_pixelFirst[size_t(pixel)] = m_pixelLast[size_t(pixel)] = slot;
        blitDot(pixel, gnss_fix_quality_level(gnss_point_quality(p)), all);
    }
}

// Takes the oldest point out of the layer without a rebuild. It must run before the record at
// m_head is overwritten and before m_head moves, since it reads both. A layer that is invalid or
// empty needs nothing.
void FixView::unfoldOldest()
{
    if (!m_layerValid || m_layerFolded == 0)
        return;
    // This runs outside painting, where the image may have come to be shared since the last paint;
    // bits() detaches it and gives the address to write to.
    m_layerBits = m_layer.bits();
    const int32_t slot = int32_t(m_head);
    bool counted = false;
    const int pixel = layerPixel(m_points[size_t(slot)], &counted);
    m_layerCounted -= counted;
    // The folded points remain the first ones in order: the oldest leaves, each index drops by
    // one, and so does the count.
    --m_layerFolded;
    if (pixel < 0)
        return;
    // The oldest point of all is the oldest of its pixel, so its dot goes and
    // the next point of that pixel takes its place. Repaint that dot's square
    // from every dot that reaches into it, in the order of their points.
    const int32_t next = m_nextOnPixel[size_t(slot)];
    m_pixelFirst[size_t(pixel)] = next;
    if (next == kNoSlot)
        m_pixelLast[size_t(pixel)] = kNoSlot;

    // The square is emptied first because the blended rim of the departing dot cannot be
    // subtracted from what lies beneath it.
    const QRect square = dotRect(pixel);
    for (int ly = std::max(0, square.top()); ly <= std::min(m_layer.height() - 1, square.bottom());
         ++ly) {
        QRgb *row = reinterpret_cast<QRgb *>(m_layerBits + size_t(ly) * m_layerStride);
        for (int lx = std::max(0, square.left());
             lx <= std::min(m_layer.width() - 1, square.right()); ++lx)
            row[lx] = 0;
    }
    struct dot
    {
        size_t order;
        int pixel;
    };
    // At a ratio of 1, two 6 x 6 dots overlap when their columns and rows differ by no more than
    // 5. That makes 11 x 11 pixels to search, and with one drawn dot per pixel the array cannot
    // overflow.
    dot dots[11 * 11];
    int count = 0;
    const int px = pixel % m_layerW, py = pixel / m_layerW;
    const size_t size = m_points.size();
    for (int y = std::max(0, py - 5); y <= std::min(m_layerH - 1, py + 5); ++y) {
        for (int x = std::max(0, px - 5); x <= std::min(m_layerW - 1, px + 5); ++x) {
            const int32_t first = m_pixelFirst[size_t(y * m_layerW + x)];
            // Blending depends on order, so the slot is turned into an age. With 5 slots and
            // m_head 3, slot 3 has order 0 and slot 1 has (1 + 5 - 3) % 5 = 3.
            if (first != kNoSlot)
                dots[count++] = {(size_t(first) + size - m_head) % size, y * m_layerW + x};
        }
    }
    std::sort(dots, dots + count, [](const dot &a, const dot &b) { return a.order < b.order; });
    for (int i = 0; i < count; ++i) {
        const fixpoint &p = m_points[(m_head + dots[i].order) % size];
        blitDot(dots[i].pixel, gnss_fix_quality_level(gnss_point_quality(p)), square);
    }
}

// Works out the boxes from sizes alone, in canvas coordinates from the top-left corner, without
// painting. A box that is not to be shown stays empty, and a centreOneLine of 0 means there is no
// centre to write.
FixView::overlays FixView::placeOverlays(int w, int h, int lineHeight, int pointsWidth,
                                         int centreOneLine, int centreTwoLines, bool legend,
                                         int ringSpacing)
{
    overlays o;
    // The canvas's corners as the centred drawing reaches them: an odd width
    // or height leaves its last pixel out.
    const int right = w / 2 * 2, bottom = h / 2 * 2;
    // The extra 4 is the margin paintCanvas passes to drawBoxedText for the points figure, so the
    // reserved box matches the painted one.
    o.points = QRect(0, 0, pointsWidth, lineHeight + 4);
    o.north = QRect(right - 32, 5, 32, 32);
    // The legend keeps to the bottom-right quarter, clear of the crosshair
    // so it never covers the middle of the plot; on a smaller canvas it hides.
    // It keeps below the ring distances, too, that stand under the
    // horizontal line.
    if (legend && w >= 2 * 165 && bottom - 117 >= h / 2 + lineHeight + 6)
        o.legend = QRect(right - 165, bottom - 117, 160, 112);
    // Nor does it hide part of a ring that is otherwise seen whole.
    if (!o.legend.isEmpty() && ringSpacing > 0) {
        // The box is taken about the centre and grown by a pixel, with one more at the right and
        // bottom for the outline. On a 600 x 400 canvas it runs from (134, 82) to (297, 197),
        // between 157 and 356 from the centre.
        const QRectF b = QRectF(o.legend).translated(-(w / 2), -(h / 2)).adjusted(-1, -1, 2, 2);
        const double nearest =
            std::hypot(std::clamp(0.0, b.left(), b.right()), std::clamp(0.0, b.top(), b.bottom()));
        const double farthest = std::hypot(std::max(std::abs(b.left()), std::abs(b.right())),
                                           std::max(std::abs(b.top()), std::abs(b.bottom())));
        // Larger rings are cut by the canvas edge anyway, so they do not count. On that 600 x 400
        // canvas the limit is 200: a spacing of 50 puts a ring at 200 through the legend and hides
        // it, while a spacing of 150 leaves it.
        const int whole = std::min(w / 2, h / 2);
        for (int r = ringSpacing; r <= whole; r += ringSpacing)
            if (nearest <= r && r <= farthest)
                o.legend = QRect();
    }
    if (centreOneLine <= 0)
        return o;
    // One line at the bottom-left corner while it fits beside the legend;
    // on a narrow canvas latitude and longitude take a line each, and they
    // move up above the legend rather than under it.
    const int beside = o.legend.isEmpty() ? w : w - 165;
    const int lines = centreOneLine > beside ? 2 : 1;
    const int widest = lines == 1 ? centreOneLine : centreTwoLines;
    // Two lines rise above the legend only if the wider one still does not fit beside it. On a 400
    // wide canvas with a legend, 235 pixels are free: a 260 wide line is split, and halves of 130
    // stay at the bottom.
    const int base = !o.legend.isEmpty() && widest > beside ? bottom - 117 - 2 : bottom;
    const int step = std::max(20, lineHeight + 2);
    for (int i = 0; i < lines; ++i)
        o.centre.append(QRect(0, base - step * (lines - i), widest, lineHeight + 2));
    return o;
}

// Tells whether a dot or the marker reaches into a box given in canvas coordinates. The layer has
// to be folded up to date first, since its pixel lists stand for every point but the latest.
bool FixView::pointsUnder(const QRect &box, int w, int h, double scale) const
{
    // A dot reaches 3 pixels from its pixel; the latest point's marker 8
    // either side and 14 above.
    const QRect dots = box.adjusted(-3, -3, 3, 3).intersected(QRect(0, 0, w, h));
    // The lists can be indexed only when they were made for this canvas size and are valid.
    if (m_layerW == w && m_layerH == h && m_layerValid) {
        for (int y = dots.top(); y <= dots.bottom(); ++y)
            for (int x = dots.left(); x <= dots.right(); ++x)
                if (m_pixelFirst[size_t(y) * size_t(w) + size_t(x)] != kNoSlot)
                    return true;
    }
    // The latest point is not in the layer, so it is tested by itself, with the same filter and
    // the same marker rectangle that paintCanvas uses.
    const size_t n = m_points.size();
    if (n == 0 || !m_centerSet)
        return false;
    const fixpoint &last = point(n - 1);
    if (!(last.flags & FIXPOINT_POSITION) ||
        !(m_filterMask & fix_quality_filter_bit(gnss_point_quality(last))))
        return false;
    const double x = gnss_east_offset_m(last.latlong.lon, m_centerLon, m_centerLat) / scale;
    const double y = gnss_north_offset_m(last.latlong.lat, m_centerLat) / scale;
    if (!onCanvas(x, y, w / 2, h / 2))
        return false;
    return QRect(int(x) - 8 + w / 2, -int(y) - 14 + h / 2, 16, 16).intersects(box);
}

// Gives each ring the first of its candidate places that is clear, in canvas coordinates; an empty
// rectangle means there was none. The rings are served from the inside out, so an inner label can
// take a place from an outer one.
QVector<QRect> FixView::placeRingLabels(const overlays &o, int w, int h, int spacing, int reach,
                                        const QVector<QSize> &texts)
{
    // Worked out about the canvas's centre, where the rings are drawn.
    const int hw = w / 2, hh = h / 2;
    const QRect canvas(-hw, -hh, 2 * hw, 2 * hh);
    QVector<QRect> taken{o.points, o.north, o.legend};
    taken += o.centre;
    for (QRect &r : taken)
        r.translate(-hw, -hh);
    // Whether a ring runs through the box: one lies between its nearest and
    // farthest points from the centre.
    const auto crossesRing = [&](const QRect &b) {
        // right() and bottom() name the last pixel inside a QRect, so one is added to get the true
        // edge.
        const double x0 = b.left(), x1 = b.right() + 1, y0 = b.top(), y1 = b.bottom() + 1;
        const double nx = std::clamp(0.0, x0, x1), ny = std::clamp(0.0, y0, y1);
        const double fx = std::max(std::abs(x0), std::abs(x1));
        const double fy = std::max(std::abs(y0), std::abs(y1));
        const double nearest = std::hypot(nx, ny), farthest = std::hypot(fx, fy);
        // The first ring strictly beyond the nearest point decides. With spacing 50 and a box from
        // 52 to 95 away that is 100, which misses it; were the far corner at 110, the ring would
        // cross. The spacing must be above 0.
        const int first = int(std::floor(nearest / spacing)) + 1;
        return first * spacing < farthest && first * spacing <= reach;
    };
    const auto mirrored = [](const QRect &b, bool x, bool y) {
        // Negating the edges swaps them: pixels 2 to 11 become -11 to -2, which keeps the 2 pixel
        // gap to the axis on the other side.
        return QRect(QPoint(x ? -b.right() : b.left(), y ? -b.bottom() : b.top()),
                     QPoint(x ? -b.left() : b.right(), y ? -b.top() : b.bottom()));
    };
    QVector<QRect> placed(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        const int r = (i + 1) * spacing;
        // Stops before crossesRing could divide by a spacing of 0; the remaining labels stay
        // empty.
        if (spacing <= 0 || r > reach)
            break;
        const QSize text = texts.at(i), box = text + QSize(4, 4);
        // Outside the ring: at its right, above it beside the vertical line
        // or past the point count, then at its left and below it.
        const QRect right(QPoint(r + 2, 2), box), above(QPoint(2, -r - box.height()), box);
        QVector<QRect> tries{right,
                             above,
                             QRect(QPoint(std::max(2, taken.at(0).right() + 3), above.top()), box),
                             mirrored(right, true, false),
                             mirrored(above, true, false),
                             mirrored(above, false, true),
                             mirrored(above, true, true)};
        // Inside it, along the horizontal line and then the vertical one, as
        // far out as the text's far corner keeps within the ring; with no
        // room to spare there the box is the text's own.
        const double along = r * r - std::pow(text.height() + 2, 2);
        if (along > 0) {
            // With radius 50 and a 30 x 16 text, the root of 2500 - 18 * 18 is 46, so the box
            // starts at 15 and its far corner (45, 18) lies 48.5 from the centre, just inside the
            // ring.
            const QRect in(QPoint(int(std::sqrt(along)) - 1 - text.width(), 2), text);
            tries << in << mirrored(in, true, false);
        }
        const double down = r * r - std::pow(text.width() + 2, 2);
        if (down > 0) {
            const QRect in(QPoint(2, 1 - int(std::sqrt(down))), text);
            tries << in << mirrored(in, true, false) << mirrored(in, false, true)
                  << mirrored(in, true, true);
        }
        for (const QRect &label : std::as_const(tries)) {
            // A place must lie wholly on the canvas, keep 2 pixels off both axes, have no ring
            // through it and touch no box already taken.
            bool free = canvas.contains(label) && (label.left() >= 2 || label.right() <= -2) &&
                        (label.top() >= 2 || label.bottom() <= -2) && !crossesRing(label);
            for (const QRect &t : std::as_const(taken))
                free = free && !t.intersects(label);
            if (!free)
                continue;
            // The label joins the taken boxes, so the labels of later rings keep off it.
            taken << label;
            placed[i] = label.translated(hw, hh);
            break;
        }
    }
    return placed;
}

// Paints from the back forward: axes, rings, the layer of dots, the marker, then the texts. The
// origin is moved to the canvas centre, so boxes given from the top-left corner are shifted by -hw
// and -hh.
void FixView::paintCanvas(QPainter &p, int w, int h)
{
    const QColor fg = palette().color(QPalette::WindowText);
    const QColor bg = palette().color(QPalette::Window);
    const int hw = w / 2, hh = h / 2;

    QPen dash(fg);
    dash.setStyle(Qt::DashLine);
    p.setPen(dash);
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, hh, w, hh);
    p.drawLine(hw, 0, hw, h);
    p.translate(hw, hh);
    p.setRenderHint(QPainter::Antialiasing, true);

    const double s = zoomScale(m_zoom);
    const QFontMetrics fm = p.fontMetrics();
    const size_t n = m_points.size();
    // A view without a centre takes the newest valid position, searching backwards, before
    // anything that depends on the centre is measured. It then stays until the user moves it or
    // following is on.
    if (!m_centerSet) {
        for (size_t i = n; i-- > 0;) {
            const fixpoint &q = point(i);
            if ((q.flags & FIXPOINT_POSITION) && q.latlong.valid) {
                m_centerLat = q.latlong.lat;
                m_centerLon = q.latlong.lon;
                m_centerSet = q.latlong.valid;
                break;
            }
        }
    }

    QString lat, lon;
    if (m_centerSet) {
        lat = latitude_qstring(m_centerLat, m_latlongFormat);
        lon = longitude_qstring(m_centerLon, m_latlongFormat);
    }
    // The widths include the margins drawBoxedText adds, 4 for the points figure and 2 for the
    // centre. The figure is measured with the number of points held, which the painted count
    // cannot exceed.
    const overlays place = placeOverlays(
        w, h, fm.height(),
        fm.horizontalAdvance(QStringLiteral("Points: %1").arg(m_points.size())) + 4,
        m_centerSet ? fm.horizontalAdvance(lat + QLatin1Char(' ') + lon) + 2 : 0,
        m_centerSet ? std::max(fm.horizontalAdvance(lat), fm.horizontalAdvance(lon)) + 2 : 0,
        m_showLegend, m_ringSpacing);
    // Each ring's distance beside it where it keeps clear of everything
    // else on the canvas; where nothing is clear the ring goes without.
    const int reach = int(1.5 * std::max(hw, hh));
    QStringList texts;
    QVector<QSize> sizes;
    // reach is 1.5 times the longer half side, and a corner is at most 1.414 times that away, so
    // the rings cover the corners. The limit of 499 bounds the loop if the spacing is very small.
    for (int i = 1; i <= 499 && i * m_ringSpacing <= reach; ++i) {
        // At 5 m per pixel and a spacing of 50, the first ring reads 250m and the fourth, at 1000,
        // changes to 1km.
        const double d = s * (i * m_ringSpacing);
        QString text;
        if (d < 1)
            text = QString::asprintf("%gcm", d * 100);
        else if (d < 1000)
            text = QString::asprintf("%gm", d);
        else
            text = QString::asprintf("%gkm", d / 1000);
        sizes << QSize(fm.horizontalAdvance(text), fm.height());
        texts << text;
    }
    const QVector<QRect> labels = placeRingLabels(place, w, h, m_ringSpacing, reach, sizes);
    for (int i = 0; i < texts.size(); ++i) {
        const int r = (i + 1) * m_ringSpacing;
        p.drawEllipse(QRect(-r, -r, 2 * r, 2 * r));
    }
    m_paintedOverlays = place;
    m_paintedRingLabels = labels;

    // Without a layer the axes and rings remain and the rest is left out; the count is set to 0 to
    // match.
    if (!prepareLayer(w, h, p.device()->devicePixelRatioF())) {
        m_lastCounted = 0;
        return;
    }
    p.setPen(Qt::NoPen);

    int counted = 0;
    if (m_centerSet) {
        // Every point but the latest lives in the layer; only the points
        // that arrived since the last paint are drawn into it now.
        if (n > 0 && m_layerFolded < n - 1) {
            // The end n - 1 leaves out the latest point, whose fields can still change. It is
            // folded once a newer point has followed it.
            foldPoints(m_layerFolded, n - 1);
            m_layerFolded = n - 1;
        }
        counted = m_layerCounted;
        p.drawImage(QPoint(-hw, -hh), m_layer);
        if (n > 0) {
            const fixpoint &last = point(n - 1);
            if ((last.flags & FIXPOINT_POSITION) &&
                (m_filterMask & fix_quality_filter_bit(gnss_point_quality(last)))) {
                // Counted before the canvas test, just as layerPixel counts, so a marker out of
                // sight is still included.
                ++counted;
                const double x = gnss_east_offset_m(last.latlong.lon, m_centerLon, m_centerLat) / s;
                const double y = gnss_north_offset_m(last.latlong.lat, m_centerLat) / s;
                // The offsets place the point at the middle of the marker's width and near its
                // bottom. The comparison comes before the conversion to int, which could not hold
                // a far-off position.
                if (onCanvas(x, y, hw, hh))
                    p.drawPixmap(int(x) - 8, -int(y) - 14, 16, 16, m_marker);
            }
        }
    }
    m_lastCounted = counted;
    const QString points = QString::asprintf("Points: %d", counted);

    // The texts go over the points, each in a box of its own so no dot or
    // ring runs through it: the ring distances, the north mark.
    for (int i = 0; i < labels.size(); ++i) {
        if (labels.at(i).isEmpty())
            continue;
        const QRect box = labels.at(i).translated(-hw, -hh);
        p.fillRect(box, bg);
        p.setPen(fg);
        p.drawText(box, Qt::AlignLeft | Qt::TextDontClip, texts.at(i));
    }
    p.fillRect(place.north.translated(-hw, -hh), bg);
    p.drawPixmap(place.north.translated(-hw, -hh), m_northMark);
    // The centre's coordinates would hide the points under them: there
    // they are left to the canvas's tool tip.
    const QStringList lines = place.centre.size() == 1 ? QStringList{lat + QLatin1Char(' ') + lon}
                                                       : QStringList{lat, lon};
    // The two lines stand or fall together: a dot under either of them hides both, so latitude is
    // not left without longitude.
    bool centreShown = true;
    for (const QRect &r : std::as_const(place.centre))
        centreShown = centreShown && !pointsUnder(r, w, h, s);
    // m_paintedOverlays is to hold what is really on the canvas, so the boxes that were dropped
    // are removed from it.
    if (!centreShown)
        m_paintedOverlays.centre.clear();
    for (int i = 0; i < m_paintedOverlays.centre.size(); ++i) {
        const QRect r = place.centre.at(i).translated(-hw, -hh);
        drawBoxedText(p, r.x(), r.y(), 2, lines.at(i), fg, bg);
    }
    const QString tip = centreShown || lat.isEmpty() ? QString() : lat + QLatin1Char(' ') + lon;
    // setToolTip sends the widget a change event, so it is called only for a different text and
    // not on each paint.
    if (ui->widgetGraph->toolTip() != tip)
        ui->widgetGraph->setToolTip(tip);
    drawBoxedText(p, -hw, -hh, 4, points, fg, bg);

    // The painter's origin and smoothing are changed here without being restored, so this block
    // has to stay the last thing painted.
    if (!place.legend.isEmpty()) {
        p.translate(place.legend.topLeft() - QPoint(hw, hh));
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(fg);
        p.setBrush(bg);
        p.drawRect(QRect(0, 0, 160, 112));
        p.translate(5, 5);
        // Rows are 15 apart after a 5 pixel margin: the seventh starts at 95 and its 16 pixel text
        // ends at 111, within the box of 112. Another quality would need a taller box here and in
        // placeOverlays.
        for (char c : kQualityChars) {
            fix_quality_dot(&p, QRectF(0, 3, 6, 6), c, fg, bg);
            p.setPen(fg);
            p.drawText(QRect(12, 0, 145, 16), Qt::AlignVCenter,
                       QString::asprintf("%s(%c)", gnss_fix_quality_name(c), c));
            p.translate(0, 15);
        }
    }
}

#include "PlotsView.h"

#include "FittedAxisTicker.h"
#include "FittedTextTicker.h"
#include "PlotsOptDlg.h"
#include "QCustomPlotWrapper.h"
#include "TimeAxisTicker.h"
#include "TimePlotSeries.h"
#include "color_contrast.h"
#include "gnss_helpers.h"
#include "plot_room.h"
#include "ui_ChartView.h"
#include "view_scroll.h"

#include <QAction>
#include <QCloseEvent>
#include <QDebug>
#include <QGridLayout>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <cmath>
#include <cstring>

namespace {

// Room for three value labels between the title and the time labels.
constexpr int MinimumAxisHeight = 60;
// A line at a value axis's end stays this far inside its frame.
constexpr int ValueAxisClearPixels = 3;

const char *const kPlotNames[PlotsView::PlotCount] = {
    QT_TRANSLATE_NOOP("PlotsView", "Latitude"), QT_TRANSLATE_NOOP("PlotsView", "Longitude"),
    QT_TRANSLATE_NOOP("PlotsView", "Altitude"), QT_TRANSLATE_NOOP("PlotsView", "FixQuality"),
    QT_TRANSLATE_NOOP("PlotsView", "Speed"),    QT_TRANSLATE_NOOP("PlotsView", "Bearing"),
};

const char *const kMaskKey = "PlotsView/PlotsMask";
const char *const kOptKey = "PlotsView/PlotsOpt";

// Metres per degree of latitude for the width of the position bands.
const double kMetresPerDegree = 111000.0;

QString speedTitle(int unit)
{
    switch (unit) {
    case 0:
        return QStringLiteral("Speed(m/s)");
    case 1:
        return QStringLiteral("Speed(km/h)");
    case 2:
        return QStringLiteral("Speed(knot)");
    default:
        return QStringLiteral("Speed");
    }
}

QString bearingTitle(int type)
{
    switch (type) {
    case 0:
        return QStringLiteral("Bearing(0°~360°)");
    case 1:
        return QStringLiteral("Bearing(-180°~180°)");
    default:
        return QStringLiteral("Bearing");
    }
}

// Times that cannot be a time of day (an empty field, a garbled one) say
// nothing about epochs or days.
bool usableTime(const gnss_time &t)
{
    return t.valid != 0 && t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 &&
           t.second >= 0 && t.second <= 60 && t.millisecond >= 0 && t.millisecond <= 1000;
}

} // namespace

PlotsView::PlotsView(QWidget *parent) : QWidget(parent), ui(new Ui::ChartView)
{
    ui->setupUi(this);
    mScroll = scroll_view_content(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/chartview.png")));
    setWindowTitle(tr("Plots View"));

    const uint mask = mSettings.value(kMaskKey, 3u).toUInt();
    plots_opt_defaults(&mOpt);
    plots_opt_from_bytes(mSettings.value(kOptKey).toByteArray(), &mOpt);

    mButtonGrid = new QGridLayout;
    mButtonGrid->setContentsMargins(0, 0, 0, 0);
    ui->horizontalLayout->insertLayout(0, mButtonGrid);
    auto *plotsLayout = new QVBoxLayout(ui->frame);
    mSeries.reserve(PlotCount);
    for (int i = 0; i < PlotCount; ++i) {
        auto *button = new QPushButton(tr(kPlotNames[i]), this);
        button->setObjectName(QString::number(i));
        button->setCheckable(true);
        button->setChecked(mask & (1u << i));
        mButtons.append(button);

        auto *plot = new QCustomPlot(ui->frame);
        // Lower than its axes need, a plot prints their labels over each
        // other; the view scrolls instead.
        keep_plot_legible(plot, MinimumAxisHeight);
        // Whatever replots a plot, its line stays inside the value axis: a
        // point that arrived since the last rescale (which waits for the
        // 100 ms redraw) widens it first. The ticks' step follows the axis's
        // length, so a new length rounds the range to the new step too (the
        // legibility hook replots after it).
        connect(plot, &QCustomPlot::afterLayout, this, [this, i, plot] {
            // The time labels' step follows the key axis's width as laid
            // out, known only now on a plot not yet shown.
            if (plot->property("keyAxisPixels").toInt() != plot->axisRect()->width()) {
                plot->setProperty("keyAxisPixels", plot->axisRect()->width());
                fitKeyAxis(i);
                plot->replot(QCustomPlot::rpQueuedReplot);
            }
            if (i >= int(mSeries.size()) || i == PlotFixQuality || bandOn(i))
                return;
            QCustomPlot *p = mPlots.at(i);
            const TimePlotSeries &series = mSeries.at(i);
            const QCPRange range = p->yAxis->range();
            const bool outside = series.hasValues() && (!range.contains(series.minValue()) ||
                                                        !range.contains(series.maxValue()));
            const int pixels = p->axisRect()->height();
            if (p->property("valueAxisPixels").toInt() == pixels && !outside)
                return;
            p->setProperty("valueAxisPixels", pixels);
            rescaleValueAxis(i);
        });
        plotsLayout->addWidget(plot);
        mPlots.append(plot);
        setupPlot(i);
        applyBand(i, mOpt);
    }

    auto *resetButton = new QPushButton(this);
    resetButton->setToolTip(tr("Reset plots."));
    resetButton->setIcon(QIcon(QStringLiteral(":/gfx/remove.png")));
    auto *resetMenu = new QMenu(resetButton);
    for (int j = 0; j < PlotCount; ++j) {
        QAction *action = resetMenu->addAction(tr("Reset") + QLatin1Char(' ') + tr(kPlotNames[j]) +
                                               QLatin1Char(' ') + tr("Plot"));
        action->setData(j);
        connect(action, &QAction::triggered, this, &PlotsView::onResetAction);
    }
    resetMenu->addSeparator();
    connect(resetMenu->addAction(tr("Reset All Plots")), &QAction::triggered, this,
            &PlotsView::onResetAllPlots);
    connect(resetMenu->addAction(tr("Reset All Plots and Time")), &QAction::triggered, this,
            &PlotsView::onResetAllPlotsAndTimeKey);
    resetButton->setMenu(resetMenu);
    ui->horizontalLayout->addWidget(resetButton);

    auto *optionButton = new QPushButton(this);
    optionButton->setToolTip(tr("Plots options."));
    optionButton->setIcon(QIcon(QStringLiteral(":/gfx/configureview.png")));
    connect(optionButton, &QPushButton::clicked, this, &PlotsView::onOptionButtonClicked);
    ui->horizontalLayout->addWidget(optionButton);

    arrangeButtons();
    // Hidden plots stay hidden from the first paint, not from the first tick.
    showCheckedPlots();
    mTimerId = startTimer(100, Qt::CoarseTimer);
}

PlotsView::~PlotsView()
{
    delete ui;
}

QSize PlotsView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void PlotsView::setupPlot(int index)
{
    QCustomPlot *plot = mPlots.at(index);
    const QColor text = palette().color(QPalette::Text);
    const QColor window = palette().color(QPalette::Window);

    plot->plotLayout()->insertRow(0);
    auto *title = new QCPTextElement(plot, QString());
    title->setTextColor(text);
    plot->plotLayout()->addElement(0, 0, title);
    mTitles.append(title);

    QCPAxisRect *rect = plot->axisRect();
    rect->setupFullAxesBox(false);
    plot->xAxis2->setTickLabels(false);
    plot->yAxis2->setTickLabels(false);
    for (QCPAxis *axis : rect->axes()) {
        axis->setBasePen(QPen(text));
        axis->setTickPen(QPen(text));
        axis->setSubTickPen(QPen(text));
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
    }
    plot->setBackground(window);
    rect->setBackground(window);
    plot->legend->setVisible(false);

    // Fixed side margins line the value axes of all six plots up.
    rect->setAutoMargins(QCP::msBottom);
    rect->setMargins(QMargins(150, 5, 5, 0));

    QSharedPointer<TimeAxisTicker> timeTicker(new TimeAxisTicker);
    timeTicker->setTimeFormat(QStringLiteral("day %d\n%h:%m:%s"));
    plot->xAxis->setTicker(timeTicker);

    QCPAxis *valueAxis = plot->yAxis;
    switch (index) {
    case PlotLatitude:
        title->setText(QStringLiteral("Latitude(°)"));
        valueAxis->setNumberFormat(QStringLiteral("f"));
        valueAxis->setNumberPrecision(8);
        break;
    case PlotLongitude:
        title->setText(QStringLiteral("Longitude(°)"));
        valueAxis->setNumberFormat(QStringLiteral("f"));
        valueAxis->setNumberPrecision(8);
        break;
    case PlotAltitude:
        title->setText(QStringLiteral("Altitude(m)"));
        valueAxis->setNumberFormat(QStringLiteral("f"));
        valueAxis->setNumberPrecision(2);
        break;
    case PlotFixQuality: {
        title->setText(QStringLiteral("Quality"));
        QSharedPointer<QCPAxisTickerText> qualityTicker(new FittedTextTicker(valueAxis));
        for (char c = '0'; c <= '6'; ++c)
            qualityTicker->addTick(gnss_fix_quality_level(c),
                                   QString::asprintf("%s(%c)", gnss_fix_quality_name(c), c));
        valueAxis->setTicker(qualityTicker);
        valueAxis->setRange(-1, 7);
        break;
    }
    case PlotSpeed:
        title->setText(speedTitle(mOpt.speed_unit));
        valueAxis->setNumberFormat(QStringLiteral("f"));
        valueAxis->setNumberPrecision(2);
        break;
    case PlotBearing:
        title->setText(bearingTitle(mOpt.bearing_range_type));
        valueAxis->setNumberFormat(QStringLiteral("f"));
        valueAxis->setNumberPrecision(2);
        break;
    }

    QCPGraph *graph = plot->addGraph();
    // The library's blue where the window's colour lets it be seen (the
    // light theme); mixed lighter on the dark theme's grey, where it would
    // all but vanish.
    QPen pen = graph->pen();
    pen.setColor(color_with_contrast(pen.color(), window));
    graph->setPen(pen);
    mSeries.emplace_back(graph);
    plot->replot();
}

bool PlotsView::bandOn(int index) const
{
    // Any flag byte other than 0 is on, for the fixed range and for appends alike.
    switch (index) {
    case PlotLatitude:
        return mOpt.lat_band_on != 0;
    case PlotLongitude:
        return mOpt.lon_band_on != 0;
    case PlotAltitude:
        return mOpt.alt_band_on != 0;
    case PlotSpeed:
        return mOpt.speed_band_on != 0;
    case PlotBearing:
        return mOpt.bearing_band_on != 0;
    default:
        return false;
    }
}

void PlotsView::applyBand(int index, const plots_opt &opt)
{
    double ref = 0.0, range = 0.0, halfWidth = 0.0;
    uint8_t on = 0;
    switch (index) {
    case PlotLatitude:
        ref = opt.lat_ref;
        range = opt.lat_range;
        on = opt.lat_band_on;
        halfWidth = range / kMetresPerDegree;
        break;
    case PlotLongitude:
        ref = opt.lon_ref;
        range = opt.lon_range;
        on = opt.lon_band_on;
        halfWidth = range / (kMetresPerDegree * std::cos(opt.lat_ref * M_PI / 180.0));
        break;
    case PlotAltitude:
        ref = opt.alt_ref;
        range = opt.alt_range;
        on = opt.alt_band_on;
        halfWidth = range;
        break;
    case PlotSpeed:
        ref = opt.speed_ref;
        range = opt.speed_range;
        on = opt.speed_band_on;
        halfWidth = range;
        mTitles.at(index)->setText(speedTitle(opt.speed_unit));
        break;
    case PlotBearing:
        ref = opt.bearing_ref;
        range = opt.bearing_range;
        on = opt.bearing_band_on;
        halfWidth = range;
        mTitles.at(index)->setText(bearingTitle(opt.bearing_range_type));
        break;
    default:
        return;
    }

    QCustomPlot *plot = mPlots.at(index);
    QCPAxis *valueAxis = plot->yAxis;
    if (!on) {
        valueAxis->setTicker(QSharedPointer<QCPAxisTicker>(new FittedAxisTicker(valueAxis)));
        rescaleValueAxis(index);
    } else {
        valueAxis->setRange(ref - halfWidth, ref + halfWidth);
        QSharedPointer<QCPAxisTickerText> ticker(new FittedTextTicker(valueAxis));
        if (index == PlotLatitude || index == PlotLongitude) {
            const char *centre = index == PlotLatitude
                                     ? gnss_format_latitude(ref, opt.latlong_format)
                                     : gnss_format_longitude(ref, opt.latlong_format);
            ticker->addTick(ref - halfWidth, QString::asprintf("-%.2fm", range));
            ticker->addTick(ref - halfWidth / 2, QString::asprintf("-%.2fm", range / 2));
            ticker->addTick(ref, QString::asprintf("%s", centre));
            ticker->addTick(ref + halfWidth / 2, QString::asprintf("+%.2fm", range / 2));
            ticker->addTick(ref + halfWidth, QString::asprintf("+%.2fm", range));
        } else {
            for (double tick :
                 {ref - halfWidth, ref - halfWidth / 2, ref, ref + halfWidth / 2, ref + halfWidth})
                ticker->addTick(tick, QString::asprintf("%.2f", tick));
        }
        valueAxis->setTicker(ticker);
    }
    plot->replot();
}

void PlotsView::rescaleValueAxis(int index)
{
    const TimePlotSeries &series = mSeries.at(index);
    if (!series.hasValues())
        return;
    QCPAxis *valueAxis = mPlots.at(index)->yAxis;
    const double lower = series.minValue(), upper = series.maxValue();
    // Out to the ticks either side, so a tick, and its label, stands at each
    // end: the axis always shows a scale, and every point lies within it,
    // clear of the frame. A flat series spans ten of its last digits, the
    // same at every redraw.
    const double flatSpan = 10 * std::pow(10.0, -valueAxis->numberPrecision());
    if (auto ticker = valueAxis->ticker().dynamicCast<FittedAxisTicker>())
        valueAxis->setRange(ticker->tickedRange(lower, upper, ValueAxisClearPixels, flatSpan));
    else if (upper > lower)
        valueAxis->setRange(lower, upper);
}

void PlotsView::appendPoint(int index, double value)
{
    mSeries.at(index).append(mCurrentKey, value);
}

// A narrow plot gets fewer time ticks rather than labels printed over each
// other: the ticker picks its step from the room each label needs, and where
// whole times do not fit twice it shows the seconds alone rather than widen
// the axis past the keys. Only keys too close together for two ticks widen
// it to the ticks either side, so it is never without a time to read.
void PlotsView::fitKeyAxis(int index)
{
    QCustomPlot *plot = mPlots.at(index);
    const int axisWidth = plot->axisRect()->width();
    const QFontMetrics metrics(plot->xAxis->tickLabelFont());
    const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
    const int secondsWidth = metrics.horizontalAdvance(QStringLiteral(":00"));
    auto ticker = plot->xAxis->ticker().dynamicCast<TimeAxisTicker>();
    if (!ticker)
        return;
    ticker->setSpace(axisWidth, labelWidth, secondsWidth, plot->axisRect()->margins().right(),
                     styleAxisWidth(plot));
    // Every plot of the view on the same range, its times labelled alike,
    // whether its own line reaches the last key or not.
    if (mStarted)
        plot->xAxis->setRange(ticker->labelledRange(mFirstKey, mCurrentKey));
}

// Whole time labels take a line more than seconds alone; the plots' height
// with them can bring the view's vertical scroll bar or take it away, and the
// bar takes its width from the axes. Chosen for the axis as laid out, each
// choice would call up the other for ever. So the style is chosen for the
// axis as it is with the bar shown, worked out from the view's own width, not
// from a layout that may still lag behind the bar; it is the same for every
// plot, all of the view's width.
int PlotsView::styleAxisWidth(const QCustomPlot *plot) const
{
    const QWidget *content = mScroll->widget();
    const int reserved = mScroll->width() - 2 * mScroll->frameWidth() -
                         mScroll->verticalScrollBar()->sizeHint().width();
    const int contentWidth = std::max(reserved, content->minimumSizeHint().width());
    const auto across = [](const QLayout *l) {
        return l ? l->contentsMargins().left() + l->contentsMargins().right() : 0;
    };
    const QMargins axisMargins = plot->axisRect()->margins();
    const int chrome = across(content->layout()) + ui->frame->width() -
                       ui->frame->contentsRect().width() + across(ui->frame->layout()) +
                       axisMargins.left() + axisMargins.right();
    return std::max(1, contentWidth - chrome);
}

// Six buttons in a row are wider than a tiled view: rather than clip their
// names, they wrap into two rows of three, or three of two.
void PlotsView::arrangeButtons()
{
    const QMargins margins = ui->horizontalLayout->contentsMargins();
    int spacing = ui->horizontalLayout->spacing();
    if (spacing < 0)
        spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, this);
    // Beside the buttons: the reset and options buttons after the spacer.
    int beside = margins.left() + margins.right() + 3 * spacing;
    for (int i = 1; i < ui->horizontalLayout->count(); ++i)
        if (QWidget *w = ui->horizontalLayout->itemAt(i)->widget())
            beside += w->sizeHint().width();
    const int available = width() - beside;
    int columns = 1;
    for (int n : {6, 3, 2}) {
        int widest = 0;
        for (int first = 0; first < mButtons.size(); first += n) {
            int row = spacing * (n - 1);
            for (int i = first; i < std::min(first + n, int(mButtons.size())); ++i)
                row += mButtons.at(i)->sizeHint().width();
            widest = std::max(widest, row);
        }
        if (widest <= available) {
            columns = n;
            break;
        }
    }
    if (columns == mButtonColumns)
        return;
    mButtonColumns = columns;
    for (QPushButton *button : std::as_const(mButtons))
        mButtonGrid->removeWidget(button);
    for (int i = 0; i < mButtons.size(); ++i)
        mButtonGrid->addWidget(mButtons.at(i), i / columns, i % columns);
    // This runs in the view's resize, after its scroll area has laid the
    // content out for the old rows; lay it out again for the new ones now,
    // or it keeps the old rows' width until some later resize.
    ui->frame->parentWidget()->layout()->activate();
}

void PlotsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeButtons();
    for (int i = 0; i < int(mPlots.size()); ++i) {
        QCustomPlot *plot = mPlots.at(i);
        fitKeyAxis(i);
        if (plot->isVisible())
            plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

void PlotsView::redrawPlots()
{
    // One time axis for the view: a new point on any plot moves the key
    // axis of every shown one, so that none keeps an older range labelled
    // another way.
    bool moved = false;
    for (int i = 0; i < PlotCount; ++i)
        moved = moved || (mSeries.at(i).isDirty() && !mPlots.at(i)->isHidden());
    if (!moved)
        return;
    for (int i = 0; i < PlotCount; ++i) {
        TimePlotSeries &series = mSeries.at(i);
        QCustomPlot *plot = mPlots.at(i);
        // A hidden plot keeps its points and is drawn when it shows again.
        if (plot->isHidden())
            continue;
        plot->xAxis->setRange(mFirstKey, mCurrentKey);
        fitKeyAxis(i);
        if (series.isDirty() && i != PlotFixQuality && !bandOn(i))
            rescaleValueAxis(i);
        series.setDirty(false);
        plot->replot(QCustomPlot::rpQueuedReplot);
    }
}

double PlotsView::speedValue(float knots) const
{
    return gnss_convert_speed(knots, 2, mOpt.speed_unit);
}

void PlotsView::clearEpoch()
{
    mLastEpochTime = gnss_time{};
    mLatitude = mLongitude = 0.0;
    mPositionValid = 0;
    mAltitude = 0.0;
    mSpeed = mCourse = 0.0f;
    mVelocityValid = 0;
    mFixQuality = 0;
    mTaken = 0;
}

void PlotsView::onGnssTime(gnss_time t)
{
    if (!usableTime(t))
        return;
    if (gnss_time_abs_diff(mLastEpochTime, t) <= 0.09)
        return;
    clearEpoch();
    mLastEpochTime = t;
    const double secondsOfDay = t.hour * 3600 + t.minute * 60 + t.second + t.millisecond / 1000.0;
    if (secondsOfDay - mLastSecondsOfDay < -1.0)
        ++mRollOverCount;
    const double key = mRollOverCount * 86400.0 + secondsOfDay;
    if (!mStarted) {
        mFirstKey = key;
        mStarted = true;
    }
    mCurrentKey = key;
    mLastSecondsOfDay = secondsOfDay;
}

void PlotsView::onGnssLatlong(gnss_latlong latlong)
{
    if ((mTaken & TakenPosition) || latlong.valid == 0)
        return;
    mTaken |= TakenPosition;
    mLatitude = latlong.lat;
    mLongitude = latlong.lon;
    mPositionValid = latlong.valid;
    if (mStarted) {
        appendPoint(PlotLatitude, mLatitude);
        appendPoint(PlotLongitude, mLongitude);
    }
}

void PlotsView::onGnssAltitude(gnss_altitude alt)
{
    if (alt.valid == 0 || (mTaken & TakenAltitude))
        return;
    mAltitude = alt.altitude;
    mTaken |= TakenAltitude;
    if (mStarted)
        appendPoint(PlotAltitude, mAltitude);
}

void PlotsView::onGnssVelocity(gnss_velocity vel)
{
    if (vel.valid == 0 || (mTaken & TakenVelocity))
        return;
    mSpeed = vel.speed;
    mCourse = vel.course;
    mVelocityValid = vel.valid;
    mTaken |= TakenVelocity;
    if (mStarted) {
        appendPoint(PlotSpeed, speedValue(mSpeed));
        appendPoint(PlotBearing, gnss_normalize_angle(mCourse, mOpt.bearing_range_type));
    }
}

void PlotsView::onGnssFixQuality(fix_quality q)
{
    if (mTaken & TakenFixQuality)
        return;
    mFixQuality = q;
    mTaken |= TakenFixQuality;
    if (mStarted)
        appendPoint(PlotFixQuality, gnss_fix_quality_level(mFixQuality));
}

void PlotsView::resetPlot(int index)
{
    mSeries.at(index).clear();
    mPlots.at(index)->replot(QCustomPlot::rpQueuedReplot);
}

void PlotsView::onResetAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int index = action->data().toInt();
    if (index >= 0 && index < PlotCount)
        resetPlot(index);
}

void PlotsView::onResetAllPlots()
{
    for (int i = 0; i < PlotCount; ++i)
        resetPlot(i);
    clearEpoch();
}

void PlotsView::onResetAllPlotsAndTimeKey()
{
    onResetAllPlots();
    mFirstKey = mCurrentKey = mLastSecondsOfDay = 0.0;
    mRollOverCount = 0;
    mStarted = false;
}

void PlotsView::onOptionButtonClicked()
{
    auto *dialog = new PlotsOptDlg(this);
    dialog->setOptions(mOpt);
    if (dialog->exec() == QDialog::Accepted) {
        const plots_opt edited = dialog->options();
        if (edited.speed_unit != mOpt.speed_unit) {
            const int from = mOpt.speed_unit, to = edited.speed_unit;
            mSeries.at(PlotSpeed).transformValues(
                [from, to](double v) { return gnss_convert_speed(v, from, to); });
        }
        if (edited.bearing_range_type != mOpt.bearing_range_type) {
            const int type = edited.bearing_range_type;
            mSeries.at(PlotBearing).transformValues([type](double v) {
                return gnss_normalize_angle(v, type);
            });
        }
        if (std::memcmp(&edited, &mOpt, sizeof(plots_opt)) != 0) {
            qDebug() << "Update plots opt";
            // First: a band's replot asks whether the band is on.
            mOpt = edited;
            for (int i = 0; i < PlotCount; ++i)
                applyBand(i, edited);
        }
    }
    delete dialog;
}

void PlotsView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != mTimerId) {
        QWidget::timerEvent(event);
        return;
    }
    showCheckedPlots();
    redrawPlots();
}

void PlotsView::showCheckedPlots()
{
    for (int i = 0; i < PlotCount; ++i)
        mPlots.at(i)->setVisible(mButtons.at(i)->isChecked());
}

void PlotsView::wheelEvent(QWheelEvent *event)
{
    // The plots do not zoom, and the wheel must not scroll the MDI area.
    Q_UNUSED(event);
}

void PlotsView::closeEvent(QCloseEvent *event)
{
    uint mask = 0;
    for (int i = 0; i < PlotCount; ++i)
        if (mButtons.at(i)->isChecked())
            mask |= 1u << i;
    mSettings.setValue(kMaskKey, mask);
    mSettings.setValue(kOptKey, plots_opt_to_bytes(mOpt));
    QWidget::closeEvent(event);
}

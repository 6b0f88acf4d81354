/*
 * Plots the pulse offset of eight channels against time and tabulates running statistics for them.
 * Each record enters through on1PPS, which adds points to the graphs, grows the extent and the
 * statistics, stores the record by key for the tooltips and evicts the oldest key beyond HeldKeys.
 * Drawing is decoupled from arrival: scheduleReplot limits the rate, and autoScale fits the axes
 * from the kept extent rather than from all points. Points live in the graphs while records, key
 * order and extent live in members, so resetData and initPlot have to run together. The remaining
 * slots handle selection, renaming, dragging, zooming and export.
 */
#include "PPSTestView.h"

#include "FittedAxisTicker.h"
#include "QCustomPlotWrapper.h"
#include "dialog_hooks.h"
#include "plot_room.h"
#include "ui_PPSTestView.h"
#include "view_scroll.h"

#include <QClipboard>
#include <QDebug>
#include <QGuiApplication>
#include <QInputDialog>
#include <QToolTip>
#include <cmath>

namespace {

// A name as a CSV field: quoted, with its quotes doubled, when it holds a
// separator, a quote or a line break.
QString csvField(const QString &text)
{
    // For example a,"b" comes back as "a,""b""", while Ch0 is returned unchanged.
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Keys are whole seconds, so half a unit either side holds exactly one key.
constexpr double halfKey = 0.5;

} // namespace

PPSTestView::PPSTestView(QWidget *parent) : QWidget(parent), ui(new Ui::PPSTestView)
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowIcon(QIcon(QStringLiteral(":/gfx/1pps.png")));
    setWindowTitle(tr("1PPS Test View"));

    resetData();
    // One colour per channel; initPlot indexes this list with 0 to 7, so it must be filled first.
    m_colors = {QColor(0xbd, 0xc3, 0xc7), QColor(0x2e, 0xcc, 0x71), QColor(0x34, 0x98, 0xdb),
                QColor(0x9b, 0x59, 0xb6), QColor(0xf1, 0xc4, 0x0f), QColor(0xe6, 0x7e, 0x22),
                QColor(0xc0, 0x39, 0x2b), QColor(0x5b, 0x6e, 0xe1)};

    QCustomPlot *plot = ui->plot;
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom | QCP::iSelectPlottables |
                          QCP::iSelectAxes | QCP::iSelectLegend);
    plot->axisRect()->setupFullAxesBox(false);
    // selectionChanged lifts selected graphs to this layer, so they are drawn over the others.
    plot->addLayer(QStringLiteral("highlight"), plot->layer(QStringLiteral("main")),
                   QCustomPlot::limAbove);
    plot->legend->setVisible(true);
    plot->legend->setSelectableParts(QCPLegend::spItems);
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    // Eight channels do not fit a short plot in one column: the legend wraps,
    // or hides, rather than hang over the tick labels.
    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new FittedAxisTicker(plot->yAxis)));
    keep_plot_legible(plot);

    initPlot();

    connect(plot, &QCustomPlot::selectionChangedByUser, this, &PPSTestView::selectionChanged);
    connect(plot, &QCustomPlot::mousePress, this, &PPSTestView::mousePress);
    connect(plot, &QCustomPlot::mouseRelease, this, &PPSTestView::mouseRelease);
    connect(plot, &QCustomPlot::mouseWheel, this, &PPSTestView::mouseWheel);
    connect(plot, &QCustomPlot::legendDoubleClick, this, &PPSTestView::legendDoubleClick);
    connect(plot, &QCustomPlot::plottableClick, this, &PPSTestView::graphClick);
    connect(plot, &QCustomPlot::plottableDoubleClick, this, &PPSTestView::graphDoubleClick);
    // The top and right axes follow the bottom and left ones, one way. setupFullAxesBox(false)
    // copies their look but does not link the ranges.
    connect(plot->xAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot->xAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    connect(plot->yAxis, qOverload<const QCPRange &>(&QCPAxis::rangeChanged), plot->yAxis2,
            qOverload<const QCPRange &>(&QCPAxis::setRange));
    plot->setContextMenuPolicy(Qt::CustomContextMenu);

    initTableWidget();

    ui->pushButtonReset->setStatusTip(tr("Reset all pps test data."));
    ui->pushButtonAuto->setStatusTip(tr("Auto scale axes."));

    m_replotTimer.setSingleShot(true);
    connect(&m_replotTimer, &QTimer::timeout, this, &PPSTestView::replotNow);
}

PPSTestView::~PPSTestView()
{
    delete ui;
}

QSize PPSTestView::minimumSizeHint() const
{
    return QSize(0, 0);
}

// Clears the members but not the graphs: the points go when initPlot calls clearGraphs. Without
// that, points would remain that have no record and are not covered by the extent.
void PPSTestView::resetData()
{
    m_previous = pps{};
    // -1 marks a channel with no earlier count, and on1PPS gives its first record an increase of
    // 1.
    for (pps_channel &c : m_previous.channels)
        c.count = -1;
    for (channel_stats &s : m_stats)
        s = channel_stats{};
    m_records.clear();
    m_keyOrder.clear();
    m_extent = extent{};
}

// Builds the eight graphs anew, so after a reset renamed or hidden channels are back to Ch0 to Ch7
// and visible. The colours come from the palette as it is at this moment.
void PPSTestView::initPlot()
{
    QCustomPlot *plot = ui->plot;
    const QColor text = palette().color(QPalette::Text);
    const QColor back = palette().color(QPalette::Window);
    plot->clearGraphs();
    const QPen textPen(text, 1, Qt::SolidLine);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2}) {
        axis->setBasePen(textPen);
        axis->setTickPen(textPen);
        axis->setSubTickPen(textPen);
        axis->setTickLabelColor(text);
    }
    // Graph index and channel number are the same throughout; on1PPS, graphClick and the table
    // copy rely on it.
    for (int k = 0; k < 8; ++k) {
        QCPGraph *graph = plot->addGraph(plot->xAxis, plot->yAxis);
        graph->setName(QString::asprintf("Ch%d", k));
        graph->setPen(QPen(m_colors[k]));
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, m_colors[k], back, 4));
        QCPSelectionDecorator *decorator = graph->selectionDecorator();
        decorator->setPen(QPen(Qt::blue));
        decorator->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, Qt::blue, back, 4),
                                   QCPScatterStyle::spPen);
    }
    plot->setBackground(QBrush(back));
    plot->axisRect()->setBackground(QBrush(back));
    plot->legend->setTextColor(text);
    plot->legend->setBorderPen(textPen);
    plot->legend->setBrush(QBrush(back));
}

// Creates every cell once, so updateStatistics and the table copy can use item() without a null
// check. Both address the columns by this order: count, min, max, average, deviation.
void PPSTestView::initTableWidget()
{
    QTableWidget *table = ui->tableWidget;
    table->setColumnCount(5);
    table->setHorizontalHeaderLabels({tr("Count"), tr("Min"), tr("Max"), tr("Avg"), tr("Std")});
    table->setRowCount(8);
    QStringList rows;
    for (int k = 0; k < 8; ++k)
        rows << QStringLiteral("ch%1").arg(k);
    table->setVerticalHeaderLabels(rows);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int k = 0; k < 8; ++k) {
        table->setRowHeight(k, 24);
        for (int column = 0; column < 5; ++column) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            table->setItem(k, column, item);
        }
    }
}

void PPSTestView::on1PPS(pps record)
{
    const double key = record.key;
    QCustomPlot *plot = ui->plot;
    for (int k = 0; k < 8; ++k) {
        pps_channel &c = record.channels[k];
        // Compared with the record received last, whatever its key. A step from 2147483647 to
        // -2147483648 is -4294967295 when taken wide, and its low 32 bits give 1.
        const int32_t before = m_previous.channels[k].count;
        // A count can jump across the whole 32-bit range; the difference is
        // taken wide and kept as the wrapped 32-bit step.
        c.increase =
            before == -1 ? 1 : int32_t(uint32_t(uint64_t(int64_t(c.count) - int64_t(before))));
        // An invalid channel adds no point and no sample, but its increase is already set and its
        // count becomes the base for the next record.
        if (!c.valid)
            continue;
        const double e = c.offset;
        plot->graph(k)->addData(key, e);
        if (!m_extent.any) {
            m_extent = {true, key, key, e, e, false};
        } else {
            m_extent.keyMin = std::min(m_extent.keyMin, key);
            m_extent.keyMax = std::max(m_extent.keyMax, key);
            m_extent.valueMin = std::min(m_extent.valueMin, e);
            m_extent.valueMax = std::max(m_extent.valueMax, e);
        }
        channel_stats &s = m_stats[k];
        if (s.count == 0) {
            s.min = s.max = e;
        } else {
            s.min = std::min(s.min, e);
            s.max = std::max(s.max, e);
        }
        s.count += 1;
        s.sum += e;
        s.sumSquares += e * e;
    }
    // A repeated key replaces its record and is not queued again, so m_keyOrder holds each key
    // once. Its new points still stand beside the earlier ones and count in the statistics.
    // HeldKeys is 524288, so the 524289th distinct key drives out the first.
    auto stored = m_records.find(key);
    if (stored == m_records.end()) {
        m_records.insert(key, record);
        m_keyOrder.push_back(key);
        if (int(m_keyOrder.size()) > HeldKeys)
            forgetOldestKey();
    } else {
        *stored = record;
    }
    m_previous = record;
    m_lastKey = key;
    scheduleReplot();
    updateStatistics();
}

// Drops the first-received key: its record and every point at it.
void PPSTestView::forgetOldestKey()
{
    const double key = m_keyOrder.front();
    m_keyOrder.pop_front();
    m_records.remove(key);
    QCustomPlot *plot = ui->plot;
    for (int k = 0; k < plot->graphCount(); ++k) {
        QSharedPointer<QCPGraphDataContainer> data = plot->graph(k)->data();
        if (data->isEmpty())
            continue;
        // Visits the evicted points before they go: key 100 covers 99.5 up to 100.5, with
        // duplicates of that key included. Removing a value on the edge may shrink the extent,
        // which just a full scan can tell, so it is marked stale and left to autoScale.
        for (auto it = data->findBegin(key - halfKey, false);
             it != data->constEnd() && it->key < key + halfKey; ++it)
            if (it->value <= m_extent.valueMin || it->value >= m_extent.valueMax)
                m_extent.valueStale = true;
        // Keys mostly rise, so the oldest sits in front where removal is cheap.
        if (data->constBegin()->key > key - halfKey)
            data->removeBefore(key + halfKey);
        else
            data->remove(key - halfKey, key + halfKey);
    }
    // Each container is sorted by key, so its two ends give the key bounds without a scan over the
    // points.
    bool any = false;
    double lowest = 0, highest = 0;
    for (int k = 0; k < plot->graphCount(); ++k) {
        const auto data = plot->graph(k)->data();
        if (data->isEmpty())
            continue;
        lowest = any ? std::min(lowest, data->constBegin()->key) : data->constBegin()->key;
        highest =
            any ? std::max(highest, (data->constEnd() - 1)->key) : (data->constEnd() - 1)->key;
        any = true;
    }
    // The records still held may have no valid channel. With the extent emptied, the next point
    // starts the bounds afresh.
    if (!any) {
        m_extent = extent{};
        return;
    }
    m_extent.keyMin = lowest;
    m_extent.keyMax = highest;
}

// Walks every held point, up to about 4.2 million for eight channels without repeated keys, which
// is why it runs from autoScale when the extent is stale and not at each eviction.
void PPSTestView::rescanValueExtent()
{
    bool any = false;
    double lo = 0, hi = 0;
    QCustomPlot *plot = ui->plot;
    for (int k = 0; k < plot->graphCount(); ++k) {
        for (const QCPGraphData &point : *plot->graph(k)->data()) {
            lo = any ? std::min(lo, point.value) : point.value;
            hi = any ? std::max(hi, point.value) : point.value;
            any = true;
        }
    }
    m_extent.any = any;
    m_extent.valueMin = lo;
    m_extent.valueMax = hi;
    m_extent.valueStale = false;
}

// Redraws at once when the interval has passed, or else arms one timer for the rest: 30 ms after
// the last replot it waits 70 ms. Records arriving meanwhile find the timer active and are drawn
// by that same replot.
void PPSTestView::scheduleReplot()
{
    if (m_replotTimer.isActive())
        return;
    const qint64 since = m_sinceReplot.isValid() ? m_sinceReplot.elapsed() : ReplotIntervalMs;
    if (since >= ReplotIntervalMs)
        replotNow();
    else
        m_replotTimer.start(int(ReplotIntervalMs - since));
}

void PPSTestView::replotNow()
{
    m_replotTimer.stop();
    if (ui->pushButtonAuto->isChecked())
        autoScale();
    ui->plot->replot(QCustomPlot::rpRefreshHint);
    m_sinceReplot.start();
}

// Auto: all data, or the last "Max" thousand keys once more are held, widened
// by a fifth about the centre.
void PPSTestView::autoScale()
{
    if (m_extent.valueStale)
        rescanValueExtent();
    if (!m_extent.any)
        return;
    QCustomPlot *plot = ui->plot;
    const auto fit = [](QCPAxis *axis, double lo, double hi) {
        // Constant data keeps the axis's span, centred on the value.
        if (!QCPRange::validRange(lo, hi)) {
            // A single value 5 on an axis spanning 4 gives 3 to 7.
            const double centre = (lo + hi) / 2, half = axis->range().size() / 2;
            axis->setRange(centre - half, centre + half);
            return;
        }
        axis->setRange(lo, hi);
        axis->scaleRange(1.2, axis->range().center());
    };
    // Set to 2 with 2001 records held and 5000 as the last key, the axis takes 3000 to 5000,
    // widened to 2800 to 5200. The value axis still covers all held points, also those left of the
    // window.
    const qint64 window = qint64(ui->spinBoxMaxCount->value()) * 1000;
    if (qint64(m_records.size()) > window) {
        // The window's start in whole keys, wide enough for any key.
        const qint64 last = qint64(m_lastKey);
        fit(plot->xAxis, double(last - window), double(last));
    } else {
        fit(plot->xAxis, m_extent.keyMin, m_extent.keyMax);
    }
    fit(plot->yAxis, m_extent.valueMin, m_extent.valueMax);
}

void PPSTestView::updateStatistics()
{
    QTableWidget *table = ui->tableWidget;
    for (int k = 0; k < 8; ++k) {
        const channel_stats &s = m_stats[k];
        const int n = s.count;
        const double avg = n > 0 ? s.sum / n : 0;
        double std = 0;
        if (n >= 2) {
            // Variance as the mean of the squares less the square of the mean, over n and not n -
            // 1: samples 10 and 14 give 148 - 144 = 4, a deviation of 2. Rounding can push equal
            // samples slightly below zero, hence the check before the root.
            const double v = s.sumSquares / n - (s.sum / n) * (s.sum / n);
            std = v > 0 ? std::sqrt(v) : 0;
        }
        table->item(k, 0)->setText(QString::asprintf("%d", n));
        table->item(k, 1)->setText(QString::asprintf("%.0f", s.min));
        table->item(k, 2)->setText(QString::asprintf("%.0f", s.max));
        table->item(k, 3)->setText(QString::asprintf("%.3f", avg));
        table->item(k, 4)->setText(QString::asprintf("%.3f", std));
    }
}

void PPSTestView::on_pushButtonReset_clicked()
{
    // Nothing is redrawn until the next record.
    m_replotTimer.stop();
    resetData();
    initPlot();
}

void PPSTestView::on_pushButtonSavePng_clicked()
{
    const QString name = dialog_hooks::saveFileName(this, QStringLiteral("Save to PNG"), QString(),
                                                    QStringLiteral("PNG Image(*.PNG)"));
    if (!name.isEmpty())
        ui->plot->savePng(name, 0, 0, 1.0, -1, 96);
}

void PPSTestView::on_pushButtonCopyTable_clicked()
{
    QString text = QStringLiteral("Channel,Count,Min,Max,Avg,Std\r\n");
    QTableWidget *table = ui->tableWidget;
    for (int k = 0; k < 8; ++k) {
        // The channel name can be changed from the legend, hence the quoting. The arguments are
        // all strings passed in one arg call, so a %2 inside a name is not replaced in turn.
        text += QStringLiteral("%1,%2,%3,%4,%5,%6\r\n")
                    .arg(csvField(ui->plot->graph(k)->name()), table->item(k, 0)->text(),
                         table->item(k, 1)->text(), table->item(k, 2)->text(),
                         table->item(k, 3)->text(), table->item(k, 4)->text());
    }
    QGuiApplication::clipboard()->setText(text);
}

void PPSTestView::graphClick(QCPAbstractPlottable *plottable, int dataIndex)
{
    QCPPlottableInterface1D *data = plottable->interface1D();
    if (!data)
        return;
    const double key = data->dataMainKey(dataIndex);
    const double value = data->dataMainValue(dataIndex);
    qDebug() << "PPS point" << plottable->name() << key << value;
    // Several points can share a key; the record found is the last one stored for it. A key that
    // is not held gives an empty record.
    const pps record = m_records.value(key, pps{});
    QCustomPlot *plot = ui->plot;
    int k = -1;
    for (int i = 0; i < 8 && i < plot->graphCount(); ++i)
        if (plot->graph(i) == plottable)
            k = i;
    if (k < 0)
        return;
    QToolTip::showText(
        QCursor::pos(),
        QStringLiteral("<table border=0><tr><td>Channel:</th><td>%1</td></tr><tr><td>Key:</th>"
                       "<td>%2</td><tr><td>Value:</th><td>%3ns</td><tr><td>Number:</th><td>%4</"
                       "td><tr><td>Increase:</th><td>%5</td></table>")
            .arg(plottable->name())
            .arg(key, 0, 'g', 6)
            .arg(value, 0, 'g', 6)
            .arg(record.channels[k].count)
            .arg(record.channels[k].increase),
        plot);
}

// Leaves the clicked graph alone on the plot. A hidden one returns when its legend item is
// selected, through selectionChanged, or after a reset.
void PPSTestView::graphDoubleClick(QCPAbstractPlottable *plottable, int)
{
    QCustomPlot *plot = ui->plot;
    for (int i = 0; i < plot->graphCount(); ++i)
        plot->graph(i)->setVisible(plot->graph(i) == plottable);
    plot->replot();
}

// Runs after the user changes a selection: joins opposite axes into one, and joins each graph with
// its legend item so that selecting either selects both.
void PPSTestView::selectionChanged()
{
    QCustomPlot *plot = ui->plot;
    const auto pairUp = [](QCPAxis *a, QCPAxis *b) {
        if (a->selectedParts().testFlag(QCPAxis::spAxis) ||
            a->selectedParts().testFlag(QCPAxis::spTickLabels) ||
            b->selectedParts().testFlag(QCPAxis::spAxis) ||
            b->selectedParts().testFlag(QCPAxis::spTickLabels)) {
            a->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
            b->setSelectedParts(QCPAxis::spAxis | QCPAxis::spTickLabels);
        }
    };
    pairUp(plot->xAxis, plot->xAxis2);
    pairUp(plot->yAxis, plot->yAxis2);
    for (int i = 0; i < plot->graphCount(); ++i) {
        QCPGraph *graph = plot->graph(i);
        // Back to the main layer first, or a graph once selected would stay on top after losing
        // its selection.
        graph->setLayer(QStringLiteral("main"));
        QCPPlottableLegendItem *item = plot->legend->itemWithPlottable(graph);
        if ((item && item->selected()) || graph->selected()) {
            if (item)
                item->setSelected(true);
            graph->setVisible(true);
            graph->setSelection(QCPDataSelection(graph->data()->dataRange()));
            graph->setLayer(QStringLiteral("highlight"));
        }
    }
}

void PPSTestView::legendDoubleClick(QCPLegend *legend, QCPAbstractLegendItem *item)
{
    if (legend) {
        auto *plItem = qobject_cast<QCPPlottableLegendItem *>(item);
        if (plItem) {
            bool ok = false;
            const QString name =
                QInputDialog::getText(this, tr("Set plot name"), tr("New graph name:"),
                                      QLineEdit::Normal, plItem->plottable()->name(), &ok);
            if (ok)
                plItem->plottable()->setName(name);
        }
    }
    ui->plot->replot();
}

// QCustomPlot emits this signal before it begins the drag, so the directions chosen here hold for
// that drag. Testing the bottom and left axes is enough, as selectionChanged keeps their opposites
// selected with them.
void PPSTestView::mousePress()
{
    QCustomPlot *plot = ui->plot;
    if (plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeDrag(plot->xAxis->orientation());
    else if (plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeDrag(plot->yAxis->orientation());
    else
        plot->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
}

void PPSTestView::mouseRelease() {}

// Chooses the zoom directions in the same way, before QCustomPlot applies the wheel step: with the
// bottom axis selected the values keep their range.
void PPSTestView::mouseWheel()
{
    QCustomPlot *plot = ui->plot;
    if (plot->xAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(plot->xAxis->orientation());
    else if (plot->yAxis->selectedParts().testFlag(QCPAxis::spAxis))
        plot->axisRect()->setRangeZoom(plot->yAxis->orientation());
    else
        plot->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
}

/*
 * Keeps running sums per channel, from which the displayed figures are worked out only when the
 * labels are filled. addValue updates the sums at once but leaves median and R95 as they were,
 * since these need sorted values; computeChannel restarts a channel from a whole set and brings
 * both up to date. Neither touches the labels, so showStatistics or showCurrentStatistics has to
 * follow. The combo box index serves as channel number and graph number alike, so updateSources
 * must follow a change of the plot's graphs.
 */
#include "StatisticsPanel.h"

#include "QCustomPlotWrapper.h"
#include "ui_StatisticsPanel.h"

#include <QDebug>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <cstring>

StatisticsPanel::StatisticsPanel(QWidget *parent)
    : QWidget(parent), ui(new Ui::StatisticsPanel), m_menu(new QMenu(this))
{
    ui->setupUi(this);
    // The arrays have no initialisers, so they are zeroed here; a count of 0 is what marks a
    // channel as empty.
    std::memset(m_channels, 0, sizeof m_channels);
    std::fill(std::begin(m_median), std::end(m_median), 0.0);
    std::fill(std::begin(m_r95), std::end(m_r95), 0.0);
    std::fill(std::begin(m_fresh), std::end(m_fresh), false);
    m_menu->addAction(tr("Reset"), this, &StatisticsPanel::onReset);
    m_menu->addAction(tr("Re Calculate"), this, &StatisticsPanel::onReCalculate);
    ui->pushButtonOption->setMenu(m_menu);
}

StatisticsPanel::~StatisticsPanel()
{
    // The form object is not a QObject, so parent ownership does not free it; the widgets it
    // points to go with the panel.
    delete ui;
}

// The plot is borrowed, not owned. While it is null, updateSources and recalculate do nothing and
// onReset only clears the statistics.
void StatisticsPanel::setPlot(QCustomPlot *plot)
{
    m_plot = plot;
}

void StatisticsPanel::addValue(int channel, double value)
{
    if (channel < 0 || channel >= Channels)
        return;
    statistics_channel &c = m_channels[channel];
    // The first value seeds both extremes; compared with the zeroed fields, a lone 5 would give a
    // minimum of 0.
    if (c.count == 0) {
        c.minimum = value;
        c.maximum = value;
    } else {
        c.minimum = std::min(c.minimum, value);
        c.maximum = std::max(c.maximum, value);
    }
    ++c.count;
    c.sum += value;
    c.sumSquares += value * value;
    // count already includes this value, so last holds a real predecessor only from 2 on; n values
    // give n - 1 differences.
    if (c.count >= 2) {
        const double d = value - c.last;
        c.sumSquaredDiffs += d * d;
    }
    c.last = value;
    m_fresh[channel] = false;
}

void StatisticsPanel::computeChannel(int channel, const QVector<double> &values)
{
    if (channel < 0 || channel >= Channels || values.isEmpty())
        return;
    // Starting from zero keeps values that addValue took earlier from being counted twice.
    std::memset(&m_channels[channel], 0, sizeof m_channels[channel]);
    for (double v : values)
        addValue(channel, v);

    // A value that is not a number would break the sort's ordering; such
    // values go last.
    m_sorted = values;
    const auto numbers =
        std::partition(m_sorted.begin(), m_sorted.end(), [](double v) { return !std::isnan(v); });
    std::sort(m_sorted.begin(), numbers);
    const int n = int(m_sorted.size());
    // With 5 values the median is index 2, with 4 it is the mean of indexes 1 and 2. R95 takes
    // index int(n * 0.95): for 50 values that is 47, the 48th smallest.
    m_median[channel] = n % 2 ? m_sorted[n / 2] : (m_sorted[n / 2 - 1] + m_sorted[n / 2]) * 0.5;
    const int m = int(n * 0.95);
    m_r95[channel] = m_sorted[std::min(m, n - 1)];
    // Must come after the loop above, because addValue clears the flag.
    m_fresh[channel] = true;
}

void StatisticsPanel::recalculate()
{
    if (!m_plot)
        return;
    QVector<double> values;
    const int graphs = m_plot->graphCount();
    for (int g = 0; g < graphs && g < Channels; ++g) {
        const QCPRange range = m_plot->xAxis->range();
        QCPGraph *graph = m_plot->graph(g);
        const int count = graph->dataCount();
        values.clear();
        for (int i = 0; i < count; ++i) {
            const double key = graph->dataMainKey(i);
            if (range.lower <= key && key <= range.upper)
                values.append(graph->dataMainValue(i));
        }
        // A graph with no point in the range keeps its earlier statistics.
        if (!values.isEmpty())
            computeChannel(g, values);
    }
}

void StatisticsPanel::updateSources()
{
    if (!m_plot)
        return;
    const int graphs = m_plot->graphCount();
    bool same = ui->comboBoxSource->count() == graphs;
    for (int g = 0; same && g < graphs; ++g)
        same = ui->comboBoxSource->itemText(g) == m_plot->graph(g)->name();
    if (same)
        return;
    const int current = ui->comboBoxSource->currentIndex();
    ui->comboBoxSource->clear();
    for (int g = 0; g < graphs; ++g)
        ui->comboBoxSource->addItem(m_plot->graph(g)->name());
    ui->comboBoxSource->setCurrentIndex(current);
    // Nothing is selected when the old index lies past the new end or the box was empty before;
    // the first graph is then taken.
    if (ui->comboBoxSource->currentIndex() < 0)
        ui->comboBoxSource->setCurrentIndex(0);
}

void StatisticsPanel::showStatistics(int channel)
{
    if (channel < 0 || channel >= Channels)
        return;
    const statistics_channel &c = m_channels[channel];
    const int n = c.count;
    const double mean = n < 1 ? 0 : c.sum / n;
    double sd = 0;
    if (n >= 2) {
        // Mean of squares less square of mean: 1, 2, 3 give 14 / 3 - 4 = 0.667, so Sd is 0.816.
        // For nearly equal values rounding can push the difference just below zero, and Sd then
        // stays 0.
        const double variance = c.sumSquares / n - mean * mean;
        if (variance > 0)
            sd = std::sqrt(variance);
    }
    // Root mean square of successive differences: 1, 2, 4 give sqrt((1 + 4) / 2) = 1.58.
    const double adev = n >= 2 ? std::sqrt(c.sumSquaredDiffs / (n - 1)) : 0;
    // A channel without values has no statistics to show: zeros would read
    // as measured values.
    const auto f = [n](double v) { return n < 1 ? QString() : QString::asprintf("%f", v); };
    ui->labelMin->setText(f(c.minimum));
    ui->labelMax->setText(f(c.maximum));
    ui->labelMean->setText(f(mean));
    ui->labelSd->setText(f(sd));
    ui->labelADEV->setText(f(adev));
    ui->labelPolar->setText(f(c.maximum - c.minimum));
    ui->labelCount->setText(QString::asprintf("%d", n));
    const QString mark = m_fresh[channel] || n < 1 ? QString() : QStringLiteral("*");
    const QString tip = n < 1                ? QString()
                        : m_fresh[channel] ? tr("Just calculated")
                                           : tr("Data expired");
    ui->labelMedText->setText(mark + tr("Med:"));
    ui->labelMedText->setToolTip(tip);
    ui->labelMed->setText(f(m_median[channel]));
    ui->labelR95Text->setText(mark + tr("R95:"));
    ui->labelR95Text->setToolTip(tip);
    ui->labelR95->setText(f(m_r95[channel]));
}

void StatisticsPanel::showCurrentStatistics()
{
    showStatistics(ui->comboBoxSource->currentIndex());
}

void StatisticsPanel::resetAll()
{
    qDebug("On Reset Data All");
    // m_fresh can keep its values: showStatistics disregards it for an empty channel, and the next
    // addValue clears it.
    std::memset(m_channels, 0, sizeof m_channels);
    std::fill(std::begin(m_median), std::end(m_median), 0.0);
    std::fill(std::begin(m_r95), std::end(m_r95), 0.0);
}

void StatisticsPanel::clearChannel(int channel)
{
    if (channel < 0 || channel >= Channels)
        return;
    std::memset(&m_channels[channel], 0, sizeof m_channels[channel]);
    m_median[channel] = 0;
    m_r95[channel] = 0;
}

// The index is -1 while updateSources empties the box; the range check in showStatistics turns it
// away.
void StatisticsPanel::on_comboBoxSource_currentIndexChanged(int index)
{
    showStatistics(index);
}

void StatisticsPanel::onReset()
{
    resetAll();
    showCurrentStatistics();
    // This removes the graphs themselves, not just their points, so the combo box lists the old
    // names until updateSources runs.
    if (m_plot) {
        m_plot->clearGraphs();
        m_plot->replot(QCustomPlot::rpRefreshHint);
    }
}

// Replaces streamed totals with those of the points in the visible key range, so the count can
// drop after zooming in.
void StatisticsPanel::onReCalculate()
{
    recalculate();
    showCurrentStatistics();
}

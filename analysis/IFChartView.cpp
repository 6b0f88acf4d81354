#include "IFChartView.h"

#include "FittedAxisTicker.h"
#include "FittedTextTicker.h"
#include "QCustomPlotWrapper.h"
#include "plot_room.h"
#include "ui_IFChartView.h"
#include "view_scroll.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <cmath>
#include <cstring>

namespace {

// Below this a filtered value counts as zero.
constexpr double tiny = 1e-6;

// Finds the title by its place: buildCharts inserts a row 0 for it above the axis rectangle.
// Another kind of element there would make the cast give null, so that cell must stay the title's.
QCPTextElement *titleOf(QCustomPlot *plot)
{
    return qobject_cast<QCPTextElement *>(plot->plotLayout()->element(0, 0));
}

// The factor of a new record: the first one of a slot is taken whole.
template <class Slot> double takeCoefficient(Slot &slot, double coefficient)
{
    // A factor of 1.0 makes the blend in the receiving slots new * 1 + old * 0, so the zeros of a
    // reset do not pull the first record down. With a coefficient of 0.2, a first 100 is stored as
    // 100, and a following 50 gives 50 * 0.2 + 100 * 0.8 = 90.
    const double c = slot.first ? 1.0 : coefficient;
    slot.first = false;
    return c;
}

} // namespace

void if_hist_store::reset(double c)
{
    // Wipes the coefficient and the first flags too, so both are set after it. Raw zeroing fits
    // only while the store holds nothing but plain numbers and flags.
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    coefficient = c;
    for (if_hist_slot &slot : slots)
        slot.first = true;
}

void if_spectrum_store::reset(double c)
{
    std::memset(static_cast<void *>(this), 0, sizeof *this);
    coefficient = c;
    for (if_spectrum_slot &slot : slots)
        slot.first = true;
}

IFChartView::IFChartView(QWidget *parent)
    : QWidget(parent), ui(new Ui::IFChartView), m_channels(new QButtonGroup(this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("IF Chart View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/iq.png")));
    buildCharts(0);
    buildCharts(1);

    m_channels->addButton(ui->pushButtonChn1, 0);
    m_channels->addButton(ui->pushButtonChn2, 1);
    m_channels->addButton(ui->pushButtonChn3, 2);
    m_channels->addButton(ui->pushButtonChn4, 3);
    m_channels->setExclusive(true);
    connect(m_channels, &QButtonGroup::buttonToggled, this, &IFChartView::onChannelButtonToggled);

    // setupUi has connected the spin boxes to their slots by name, but setValue emits valueChanged
    // only when the value differs. These calls prepare the stores for the case where the saved
    // filter equals the form's value.
    m_hist.reset(ui->doubleSpinBoxHistogramFilter->value());
    m_spectrum.reset(ui->doubleSpinBoxSpectrumFilter->value());
    ui->doubleSpinBoxSpectrumFilter->setValue(
        m_settings.value(QStringLiteral("IFChartView/SpectrumFilter"), 1.0).toDouble());
    ui->doubleSpinBoxHistogramFilter->setValue(
        m_settings.value(QStringLiteral("IFChartView/HistogramFilter"), 1.0).toDouble());
}

IFChartView::~IFChartView()
{
    delete ui;
}

QSize IFChartView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void IFChartView::buildCharts(int signal)
{
    const QColor colour = signal == 0 ? QColor(0xDC322F) : QColor(0x268BD2);
    const QString name = signal == 0 ? QStringLiteral("I Signal") : QStringLiteral("Q Signal");
    QCustomPlot *histo = signal == 0 ? ui->histoI : ui->histoQ;
    QCustomPlot *spectrum = signal == 0 ? ui->spectrumI : ui->spectrumQ;
    const QColor text = palette().color(QPalette::Text);
    const QColor back = palette().color(QPalette::Window);
    applyPlotColors(histo, text, back);
    applyPlotColors(spectrum, text, back);

    auto *bars = new QCPBars(histo->xAxis, histo->yAxis);
    bars->setWidth(0.8);
    bars->setAntialiased(false);
    bars->setPen(QPen(Qt::black, 1));
    bars->setBrush(QBrush(colour));
    bars->setName(name);
    m_bars[signal] = bars;
    auto *histoTitle = new QCPTextElement(histo, QStringLiteral("IF Frequence:"));
    histoTitle->setTextColor(text);
    histo->legend->setVisible(true);
    histo->plotLayout()->insertRow(0);
    histo->plotLayout()->addElement(0, 0, histoTitle);

    auto *spectrumTitle = new QCPTextElement(spectrum, QStringLiteral("IF Frequence:"));
    spectrumTitle->setTextColor(text);
    QCPGraph *graph = spectrum->addGraph(spectrum->xAxis, spectrum->yAxis);
    graph->setName(name);
    graph->setPen(QPen(colour, 1));
    spectrum->plotLayout()->insertRow(0);
    spectrum->plotLayout()->addElement(0, 0, spectrumTitle);
    // The histogram's x axis gets its ticker in drawHistogram instead, anew at each draw, because
    // its labels depend on the bins in use.
    spectrum->xAxis->setTicker(
        QSharedPointer<QCPAxisTicker>(new FittedAxisTicker(spectrum->xAxis)));
    spectrum->xAxis->setLabel(QStringLiteral("Frequence(MHz)"));
    spectrum->yAxis->setLabel(QStringLiteral("Mag(dB)"));
    spectrum->xAxis->setRange(0, 1);
    spectrum->yAxis->setRange(0, 1);
    spectrum->legend->setVisible(true);
}

void IFChartView::applyPlotColors(QCustomPlot *plot, const QColor &foreground,
                                  const QColor &background)
{
    const QPen pen(foreground, 1, Qt::SolidLine);
    for (QCPAxis *axis : {plot->xAxis, plot->yAxis, plot->xAxis2, plot->yAxis2}) {
        axis->setBasePen(pen);
        axis->setTickPen(pen);
        axis->setSubTickPen(pen);
        axis->setTickLabelColor(foreground);
        axis->setLabelColor(foreground);
    }
    plot->setBackground(QBrush(background));
    plot->axisRect()->setBackground(QBrush(background));
    // A short plot gets fewer value labels, not labels printed over each other.
    plot->yAxis->setTicker(QSharedPointer<QCPAxisTicker>(new FittedAxisTicker(plot->yAxis)));
    keep_plot_legible(plot);
    plot->legend->setTextColor(foreground);
    plot->legend->setBorderPen(pen);
    plot->legend->setBrush(QBrush(background));
}

void IFChartView::onRecvMonHist(mon_hist msg)
{
    const int channel = msg.channel, signal = msg.signal;
    // Channel 3 with signal 1 gives 2 * 3 + 1 = 7, the last of the eight slots; anything larger
    // would index past them.
    if (channel > 3 || signal > 1)
        return;
    if_hist_slot &slot = m_hist.slots[2 * channel + signal];
    const double c = takeCoefficient(slot, m_hist.coefficient);
    qDebug() << "Histo using filter" << c;
    slot.ifFreq = msg.ifFreq;
    slot.channel = msg.channel;
    slot.signal = msg.signal;
    for (int b = 0; b < 512; ++b)
        slot.bins[b] = double(msg.bins[b].value()) * c + slot.bins[b] * (1.0 - c);
    if (m_channels->checkedId() == channel)
        drawHistogram(channel, signal);
}

void IFChartView::onRecvMonSpectrum(mon_spectrum msg)
{
    const int channel = msg.channel, signal = msg.signal;
    if (channel > 3 || signal > 1)
        return;
    if_spectrum_slot &slot = m_spectrum.slots[2 * channel + signal];
    const double c = takeCoefficient(slot, m_spectrum.coefficient);
    qDebug() << "Spectrum using filter" << c;
    slot.ifFreq = msg.ifFreq;
    slot.channel = msg.channel;
    slot.signal = msg.signal;
    slot.startFreq = msg.startFreq;
    slot.binSpacing = msg.binSpacing;
    for (int i = 0; i < 256; ++i)
        slot.mags[i] = double(msg.mags[i].value()) * c + slot.mags[i] * (1.0 - c);
    if (m_channels->checkedId() == channel)
        drawSpectrum(channel, signal);
}

void IFChartView::drawHistogram(int channel, int signal)
{
    // checkedId is -1 while no channel button is checked, and onChannelButtonToggled passes it on
    // as it is.
    if (channel < 0 || channel > 3 || signal < 0 || signal > 1)
        return;
    const if_hist_slot &slot = m_hist.slots[2 * channel + signal];
    QCustomPlot *plot = signal == 0 ? ui->histoI : ui->histoQ;
    titleOf(plot)->setText(QStringLiteral("If Freq: %1KHz").arg(slot.ifFreq));

    int magnitudes[256];
    int included = 0;
    // Bins 0 to 255 stand for +0 to +255, bins 256 to 511 for -0 to -255. A magnitude is kept when
    // either sign has a value, so the bars stay paired around the middle; one that is empty on
    // both sides leaves no gap.
    for (int j = 0; j < 256; ++j)
        if (slot.bins[j] >= tiny || slot.bins[j + 256] >= tiny)
            magnitudes[included++] = j;
    // Negative bins from the largest magnitude down to -0, then +0 upwards.
    QVector<double> keys, heights;
    keys.reserve(2 * included);
    heights.reserve(2 * included);
    QSharedPointer<QCPAxisTickerText> ticker(new FittedTextTicker(plot->xAxis));
    const auto addBar = [&](int bin) {
        // The key is the bar's position, not its magnitude. With only bins 0, 1 and 257 filled,
        // magnitudes 0 and 1 are kept, and keys 0 to 3 are labelled -1, -0, +0, +1.
        const double key = keys.size();
        keys.append(key);
        heights.append(slot.bins[bin]);
        ticker->addTick(key, bin <= 255 ? QStringLiteral("+%1").arg(bin)
                                        : QStringLiteral("-%1").arg(bin - 256));
    };
    for (int i = included - 1; i >= 0; --i)
        addBar(magnitudes[i] + 256);
    for (int i = 0; i < included; ++i)
        addBar(magnitudes[i]);
    const int n = keys.size();
    plot->xAxis->setTicker(ticker);
    m_bars[signal]->setData(keys, heights, false);
    plot->xAxis->setTickLabelRotation(-60);
    // Leaves room beside the outer bars, and gives -1 to 1 when there are none. The rescaling
    // below then fits both axes to the data, or only widens them while the button is checked.
    plot->xAxis->setRange(-1, n + 1);
    m_bars[signal]->rescaleAxes(ui->pushButtonOnlyEnlarge->isChecked());
    plot->replot(QCustomPlot::rpRefreshHint);
}

void IFChartView::drawSpectrum(int channel, int signal)
{
    if (channel < 0 || channel > 3 || signal < 0 || signal > 1)
        return;
    const if_spectrum_slot &slot = m_spectrum.slots[2 * channel + signal];
    QCustomPlot *plot = signal == 0 ? ui->spectrumI : ui->spectrumQ;
    titleOf(plot)->setText(QStringLiteral("If Freq: %1KHz").arg(slot.ifFreq));
    QVector<double> keys(256), values(256);
    for (int i = 0; i < 256; ++i) {
        // Unsigned 32-bit hertz reach about 4295 MHz. A start of 1575000000 with a spacing of
        // 500000 puts bin 2 at 1576 MHz.
        const quint32 hz = slot.startFreq + quint32(i) * slot.binSpacing;
        keys[i] = hz / 1000000.0;
        const double m = slot.mags[i];
        // The logarithm of 0 is minus infinity, so values below the limit are drawn at 0 dB; a
        // magnitude of 100 gives 40 dB.
        values[i] = m >= tiny ? 20.0 * std::log10(m) : 0.0;
    }
    QCPGraph *graph = plot->graph(0);
    graph->setData(keys, values, false);
    graph->rescaleAxes(ui->pushButtonOnlyEnlarge->isChecked());
    plot->replot(QCustomPlot::rpRefreshHint);
}

void IFChartView::onChannelButtonToggled(QAbstractButton *, bool)
{
    // Asks the group, not the arguments: a switch toggles two buttons, and the arguments would
    // name each in turn.
    const int c = m_channels->checkedId();
    drawHistogram(c, 0);
    drawHistogram(c, 1);
    drawSpectrum(c, 0);
    drawSpectrum(c, 1);
}

void IFChartView::on_pushButtonSignalI_clicked(bool checked)
{
    // A hidden plot is still filled by the draw methods, so it is current when shown again.
    ui->histoI->setVisible(checked);
    ui->spectrumI->setVisible(checked);
}

void IFChartView::on_pushButtonSignalQ_clicked(bool checked)
{
    ui->histoQ->setVisible(checked);
    ui->spectrumQ->setVisible(checked);
}

void IFChartView::on_doubleSpinBoxHistogramFilter_valueChanged(double arg1)
{
    // Drops the history of all eight slots, so that nothing weighted by the old coefficient
    // remains. The plots keep their picture until the next record of the checked channel or a
    // channel switch.
    m_hist.reset(arg1);
    qDebug() << "Histo Filter Changed" << arg1;
}

void IFChartView::on_doubleSpinBoxSpectrumFilter_valueChanged(double arg1)
{
    m_spectrum.reset(arg1);
    qDebug() << "Spectrum Filter Changed" << arg1;
}

void IFChartView::closeEvent(QCloseEvent *event)
{
    // Saved only on closing, under the keys the constructor reads.
    m_settings.setValue(QStringLiteral("IFChartView/SpectrumFilter"),
                        ui->doubleSpinBoxSpectrumFilter->value());
    m_settings.setValue(QStringLiteral("IFChartView/HistogramFilter"),
                        ui->doubleSpinBoxHistogramFilter->value());
    QWidget::closeEvent(event);
}

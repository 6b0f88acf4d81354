#ifndef IFCHARTVIEW_H
#define IFCHARTVIEW_H

#include "keobin_records.h"

#include <QSettings>
#include <QWidget>

namespace Ui {
class IFChartView;
}
class QAbstractButton;
class QButtonGroup;
class QCPBars;
class QCustomPlot;

// The low-pass filtered copy of the last histogram of each RF channel and
// I/Q signal; slot 2 * channel + signal.
struct if_hist_slot
{
    bool first;
    quint16 ifFreq; // kHz
    quint8 channel;
    quint8 signal;
    double bins[512];
};

struct if_hist_store
{
    double coefficient;
    if_hist_slot slots[8];

    void reset(double c);
};

// The same for the spectra.
struct if_spectrum_slot
{
    bool first;
    quint16 ifFreq; // kHz
    quint8 channel;
    quint8 signal;
    quint32 startFreq;  // Hz
    quint32 binSpacing; // Hz
    double mags[256];
};

struct if_spectrum_store
{
    double coefficient;
    if_spectrum_slot slots[8];

    void reset(double c);
};

// The receiver's IF histograms and spectra, I and Q, of one RF channel at a
// time, each smoothed by a first-order low-pass filter.
class IFChartView : public QWidget
{
    Q_OBJECT

public:
    explicit IFChartView(QWidget *parent = nullptr);
    ~IFChartView() override;
    // Inside the MDI area the user may shrink it freely.
    QSize minimumSizeHint() const override;

public Q_SLOTS:
    void onRecvMonHist(mon_hist msg);
    void onRecvMonSpectrum(mon_spectrum msg);

private Q_SLOTS:
    void onChannelButtonToggled(QAbstractButton *button, bool checked);
    void on_pushButtonSignalI_clicked(bool checked);
    void on_pushButtonSignalQ_clicked(bool checked);
    void on_doubleSpinBoxHistogramFilter_valueChanged(double arg1);
    void on_doubleSpinBoxSpectrumFilter_valueChanged(double arg1);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildCharts(int signal);
    void applyPlotColors(QCustomPlot *plot, const QColor &foreground, const QColor &background);
    void drawHistogram(int channel, int signal);
    void drawSpectrum(int channel, int signal);

    Ui::IFChartView *ui;
    QButtonGroup *m_channels;
    QSettings m_settings;
    QCPBars *m_bars[2] = {};
    if_hist_store m_hist;
    if_spectrum_store m_spectrum;
};

#endif // IFCHARTVIEW_H

#ifndef STATISTICSPANEL_H
#define STATISTICSPANEL_H

#include <QVector>
#include <QWidget>
#include <cstdint>

class QCustomPlot;
class QMenu;

namespace Ui {
class StatisticsPanel;
}

// Running sums of one graph's values: enough for count, extremes, mean, Sd,
// ADEV and range at a constant cost per value.
struct statistics_channel
{
    int32_t count;
    double sumSquares;
    double sum;
    double minimum;
    double maximum;
    double last;
    double sumSquaredDiffs;
};

// Summary statistics of the graphs of one plot, one graph shown at a time.
// Channel k follows graph k; values arrive one by one (median and R95 then go
// stale) or are recalculated from the plot's shown key range.
class StatisticsPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Channels = 16;

    explicit StatisticsPanel(QWidget *parent = nullptr);
    ~StatisticsPanel() override;

    void setPlot(QCustomPlot *plot);
    void addValue(int channel, double value);
    void showStatistics(int channel);
    void showCurrentStatistics();
    void updateSources();
    void recalculate();
    // Values in the graph's data order: successive differences follow it,
    // the median and R95 come from a sorted copy.
    void computeChannel(int channel, const QVector<double> &values);
    void resetAll();
    void clearChannel(int channel);

    const statistics_channel &channel(int k) const { return m_channels[k]; }
    double median(int k) const { return m_median[k]; }
    double r95(int k) const { return m_r95[k]; }
    bool isFresh(int k) const { return m_fresh[k]; }

private Q_SLOTS:
    void on_comboBoxSource_currentIndexChanged(int index);
    void onReset();
    void onReCalculate();

private:
    Ui::StatisticsPanel *ui;
    QMenu *m_menu;
    QCustomPlot *m_plot = nullptr;
    statistics_channel m_channels[Channels];
    double m_median[Channels];
    double m_r95[Channels];
    bool m_fresh[Channels];
    QVector<double> m_sorted; // scratch of computeChannel, kept to reuse its memory
};

#endif // STATISTICSPANEL_H

#ifndef PPSTESTVIEW_H
#define PPSTESTVIEW_H

#include "gnss_types.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <deque>

namespace Ui {
class PPSTestView;
}
class QCPAbstractLegendItem;
class QCPAbstractPlottable;
class QCPLegend;

// The time-pulse offsets of the eight channels of "$VQPPS" sentences: one
// graph per channel, the count increase of every channel kept with its record
// for the point tooltips, and per-channel statistics in a table.
class PPSTestView : public QWidget
{
    Q_OBJECT

public:
    explicit PPSTestView(QWidget *parent = nullptr);
    ~PPSTestView() override;
    QSize minimumSizeHint() const override;

    // The newest distinct time keys whose points and records are held; older
    // ones go, while the statistics keep counting every sample.
    static constexpr int HeldKeys = 1 << 19;
    // Replots wait at least this long after the previous one.
    static constexpr int ReplotIntervalMs = 100;

public Q_SLOTS:
    void on1PPS(pps record);

private Q_SLOTS:
    void legendDoubleClick(QCPLegend *legend, QCPAbstractLegendItem *item);
    void graphClick(QCPAbstractPlottable *plottable, int dataIndex);
    void graphDoubleClick(QCPAbstractPlottable *plottable, int dataIndex);
    void selectionChanged();
    void mousePress();
    void mouseRelease();
    void mouseWheel();
    void initTableWidget();
    void updateStatistics();
    void on_pushButtonReset_clicked();
    void on_pushButtonSavePng_clicked();
    void on_pushButtonCopyTable_clicked();

private:
    struct channel_stats
    {
        int count;
        double sumSquares;
        double sum;
        double min;
        double max;
    };
    // Bounds of the points held, kept as points come and go.
    struct extent
    {
        bool any = false;
        double keyMin = 0, keyMax = 0, valueMin = 0, valueMax = 0;
        bool valueStale = false; // an evicted point may have been an edge
    };

    void resetData();
    void initPlot();
    void forgetOldestKey();
    void scheduleReplot();
    void replotNow();
    void autoScale();
    void rescanValueExtent();

    Ui::PPSTestView *ui;
    pps m_previous;
    QHash<double, pps> m_records;
    std::deque<double> m_keyOrder; // distinct keys, first received first
    channel_stats m_stats[8];
    QList<QColor> m_colors;
    extent m_extent;
    double m_lastKey = 0;
    QTimer m_replotTimer;
    QElapsedTimer m_sinceReplot;
};

#endif // PPSTESTVIEW_H

#ifndef FIGUREFRAME_H
#define FIGUREFRAME_H

#include "MonotonicTimer.h"
#include "legend_map.h"

#include <QDateTime>
#include <QFrame>
#include <QSettings>
#include <QTimer>
#include <cstdint>

#include "gnss_types.h"

class QCPTextElement;
class QCustomPlot;
class QLabel;
class QMenu;
class QMouseEvent;
class StatisticsPanel;

namespace Ui {
class FigureFrame;
}

// One receiver figure: four plots, each with its statistics panel, growing
// one curve per value field of the plot's sentences. A right click on a plot
// exports its graphs to CSV.
class FigureFrame : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Plots = 4;
    // Each graph holds the newest points of a day at 10 Hz; the panels still
    // count every value.
    static constexpr int MaxPointsPerGraph = 864000;
    // Redrawing all points on every figure would cost more the longer a
    // figure runs, so replots wait for this gap, and for four times the last
    // replot's duration when that is longer: drawing a day of points then
    // takes at most a fifth of the GUI thread.
    static constexpr int ReplotIntervalMs = 100;

    explicit FigureFrame(QWidget *parent = nullptr);
    ~FigureFrame() override;

    void setCaption(const QString &text);
    void showFigure(const figure_s &figure);
    void setPlotsVisible(const uint8_t *flags);
    // flags null: each panel follows its plot's current visibility.
    void setPanelsVisible(bool on, const uint8_t *flags = nullptr);
    void setLegendMap(const legend_map_s &map);
    void resetPlots();

    QCustomPlot *plot(int index) const { return m_plots[index].plot; }
    StatisticsPanel *panel(int index) const { return m_plots[index].panel; }
    QLabel *captionLabel() const { return m_caption; }
    // Draws what is waiting for the next coalesced replot at once.
    void replotNow();

    // The export file's base name from a plot's title, safe as a file name;
    // "Plot%d" with number when nothing is left of it.
    static QString plotFileBaseName(const QString &title, int number);
    static QString exportFilePath(const QString &folder, const QString &baseName,
                                  const QDateTime &now);
    void exportPlot(QCustomPlot *plot, const QString &path);

private Q_SLOTS:
    void onPlotMousePress(QMouseEvent *e);
    void onPlotExport();

private:
    struct PlotState
    {
        QCustomPlot *plot = nullptr;
        StatisticsPanel *panel = nullptr;
        QCPTextElement *title = nullptr;
        bool pending = false;
        int graphsSeen = 0;
        // Extremes of the values the graphs hold; stale once a dropped point
        // may have been one of them.
        double valueMin = 0;
        double valueMax = 0;
        bool haveValues = false;
        bool valuesStale = false;
    };

    void setupPlot(int index);
    void addPoint(PlotState &state, int graph, double key, double value);
    void scheduleReplot();
    void rescale(PlotState &state);

    Ui::FigureFrame *ui;
    QLabel *m_caption;
    PlotState m_plots[Plots];
    legend_map_s m_legend;
    QMenu *m_menu;
    QCustomPlot *m_exportPlot = nullptr;
    QString m_exportDir;
    QSettings m_settings;
    QTimer m_replotTimer;
    MonotonicTimer m_sinceReplot;
    qint64 m_replotGapMs = ReplotIntervalMs;
};

#endif // FIGUREFRAME_H

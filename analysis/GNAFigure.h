#ifndef GNAFIGURE_H
#define GNAFIGURE_H

#include <QFrame>
#include <QStringList>

class QCPAbstractPlottable;
class QGridLayout;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class StatisticsPanel;

namespace Ui {
class GNAFigure;
}

// One result file of the analysis program: up to eight plots stacked, one
// per column group with a graph per series over local date and time, each
// with its statistics panel beside it. Built once and refilled per file.
class GNAFigure : public QFrame
{
    Q_OBJECT
public:
    static constexpr int Plots = 8;

    explicit GNAFigure(QWidget *parent = nullptr);
    ~GNAFigure() override;

    // Fills the figure from the file and shows the plots of the given
    // groups. A file without a result header shows no plots, and says so.
    void plotCsvFile(const QString &filePath, const QStringList &groups);
    void setStaticsVisible(bool on);
    void clearPlots();

    QCustomPlot *plot(int index) const { return m_plots[index]; }
    // Made with its plot's first file: most of the view's 256 plots never
    // show one, and the panels cost most of the view's opening.
    StatisticsPanel *panel(int index);
    QLabel *titleLabel() const { return m_title; }
    // Under the title: how many data lines were left out and why, or that
    // the file has no header; hidden while every line was read.
    QLabel *readNoteLabel() const { return m_readNote; }
    bool isPlotted(int index) const { return m_plotted[index]; }
    // The tool tip of a graph's point.
    static QString pointText(const QString &name, int index, double key, const QString &axis,
                             double value);

private Q_SLOTS:
    void onPlotMouseWheel();
    void showPlotsStatics();
    void onPlottableClicked(QCPAbstractPlottable *plottable, int dateIndex, QMouseEvent *event);

private:
    void setupPlot(int index);
    void showReadNote(int lines, int timeUnread, int tooShort);
    void notPlotted();

    Ui::GNAFigure *ui;
    QCustomPlot *m_plots[Plots];
    StatisticsPanel *m_panels[Plots] = {};
    bool m_plotted[Plots] = {};
    QLabel *m_title;
    QLabel *m_readNote;
    QGridLayout *m_grid;
    bool m_statics = true;
};

#endif // GNAFIGURE_H

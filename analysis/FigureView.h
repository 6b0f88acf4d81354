#ifndef FIGUREVIEW_H
#define FIGUREVIEW_H

#include "figure_options.h"
#include "gnss_types.h"

#include <QSettings>
#include <QWidget>

class FigureFrame;
class QMenu;

namespace Ui {
class FigureView;
}

// The receiver's own figures: four frames side by side, figure k in frame k,
// with the frames, plots and legend names chosen in the options.
class FigureView : public QWidget
{
    Q_OBJECT
public:
    explicit FigureView(QWidget *parent = nullptr);
    ~FigureView() override;

    QSize minimumSizeHint() const override;
    FigureFrame *frame(int index) const { return m_frames[index]; }
    const figure_opt_s &options() const { return m_options; }
    QMenu *contextMenu() const { return m_contextMenu; }
    QMenu *resetMenu() const { return m_resetMenu; }

public Q_SLOTS:
    void onFigure(const figure_s &fig);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private Q_SLOTS:
    void onFigureSettings();
    void on_pushButtonOpt_clicked();
    void onResetAction();
    void on_pushButtonStatisticsPanel_clicked(bool checked);

private:
    void applyOptions();

    Ui::FigureView *ui;
    FigureFrame *m_frames[4];
    QMenu *m_contextMenu;
    QMenu *m_resetMenu;
    QSettings m_settings;
    figure_opt_s m_options;
};

#endif // FIGUREVIEW_H

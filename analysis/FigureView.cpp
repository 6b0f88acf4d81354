/*
 * Shows incoming figures in four frames and lets the user choose which frames, plots and panels
 * are visible. The stored options are read in the constructor, and applyOptions pushes them into
 * the frames at the start and after an accepted settings dialog. Figures are routed by their
 * number, resets by the frame index kept in the menu action. The options go back to the settings
 * when the view is closed.
 */
#include "FigureView.h"

#include "FigureFrame.h"
#include "FigureOptDlg.h"
#include "dialog_hooks.h"
#include "ui_FigureView.h"
#include "view_scroll.h"

#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>

FigureView::FigureView(QWidget *parent)
    : QWidget(parent), ui(new Ui::FigureView), m_contextMenu(new QMenu(this)),
      m_resetMenu(new QMenu(this))
{
    ui->setupUi(this);
    scroll_view_content(this);
    setWindowTitle(tr("Figure View"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/figure.png")));
    m_options =
        figureOptionsFromBytes(m_settings.value(QStringLiteral("FigureView/FigOpt")).toByteArray());
    // Set before applyOptions runs, which asks this button whether the panels show.
    ui->pushButtonStatisticsPanel->setChecked(true);
    for (int k = 0; k < 4; ++k) {
        m_frames[k] = new FigureFrame(this);
        m_frames[k]->setCaption(QStringLiteral("Fig.%1").arg(k + 1));
        ui->horizontalLayout->addWidget(m_frames[k]);
        QAction *reset = m_resetMenu->addAction(QStringLiteral("Reset Fig.%1").arg(k + 1), this,
                                                &FigureView::onResetAction);
        reset->setData(k);
    }
    applyOptions();
    ui->pushButtonReset->setMenu(m_resetMenu);
    m_contextMenu->addAction(tr("Figure Settings"), this, &FigureView::onFigureSettings);
}

FigureView::~FigureView()
{
    delete ui;
}

void FigureView::applyOptions()
{
    const bool panels = ui->pushButtonStatisticsPanel->isChecked();
    for (int k = 0; k < 4; ++k) {
        FigureFrame *frame = m_frames[k];
        frame->setVisible(m_options.figureVisible[k] != 0);
        // Each frame gets its own four flags: for k = 2 the pointer starts at plotVisible[8].
        const uint8_t *plots = m_options.plotVisible + 4 * k;
        frame->setPlotsVisible(plots);
        frame->setPanelsVisible(panels, plots);
        frame->setLegendMap(m_options.legend);
    }
}

QSize FigureView::minimumSizeHint() const
{
    return QSize(0, 0);
}

void FigureView::onFigure(const figure_s &fig)
{
    // Figures count from 1 and frames from 0; a number outside 1 to 4 is dropped.
    if (fig.number >= 1 && fig.number <= 4)
        m_frames[fig.number - 1]->showFigure(fig);
}

void FigureView::onFigureSettings()
{
    auto *dlg = new FigureOptDlg(this);
    dlg->loadOptions(m_options);
    if (dialog_hooks::execDialog(dlg) == QDialog::Accepted) {
        // Accepted options take effect at once but are stored only in closeEvent.
        m_options = dlg->saveOptions();
        applyOptions();
    }
    delete dlg;
}

void FigureView::on_pushButtonOpt_clicked()
{
    onFigureSettings();
}

void FigureView::onResetAction()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int k = action->data().toInt();
    if (k >= 0 && k < 4)
        m_frames[k]->resetPlots();
}

void FigureView::on_pushButtonStatisticsPanel_clicked(bool checked)
{
    for (FigureFrame *frame : m_frames)
        frame->setPanelsVisible(checked);
}

void FigureView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        m_contextMenu->exec(event->globalPosition().toPoint());
}

void FigureView::closeEvent(QCloseEvent *event)
{
    m_settings.setValue(QStringLiteral("FigureView/FigOpt"), figureOptionsToBytes(m_options));
    event->accept();
}

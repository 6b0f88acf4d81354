/*
 * Turns a figure_opt_s into check boxes and editable legend text, and the widgets back into a new
 * figure_opt_s. The constructor builds the boxes that loadOptions fills and saveOptions reads.
 * Nothing else is kept between the two calls, so the widgets alone hold the edited state.
 */
#include "FigureOptDlg.h"

#include "ui_FigureOptDlg.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <cstring>

FigureOptDlg::FigureOptDlg(QWidget *parent) : QDialog(parent), ui(new Ui::FigureOptDlg)
{
    ui->setupUi(this);
    auto *grid = new QGridLayout(ui->groupBoxShowHide);
    for (int k = 0; k < 4; ++k) {
        m_figureBoxes[k] = new QCheckBox(QStringLiteral("Figure.%1").arg(k + 1));
        grid->addWidget(m_figureBoxes[k], k, 0);
        for (int p = 0; p < 4; ++p) {
            // Stored row by row in the order of plotVisible: plot 3 of figure 2 has k = 1 and p =
            // 2, so index 6.
            m_plotBoxes[4 * k + p] = new QCheckBox(QStringLiteral("Plot.%1").arg(p + 1));
            grid->addWidget(m_plotBoxes[4 * k + p], k, p + 1);
        }
    }
}

FigureOptDlg::~FigureOptDlg()
{
    delete ui;
}

void FigureOptDlg::loadOptions(const figure_opt_s &options)
{
    for (int k = 0; k < 4; ++k)
        m_figureBoxes[k]->setChecked(options.figureVisible[k] != 0);
    for (int i = 0; i < 16; ++i)
        m_plotBoxes[i]->setChecked(options.plotVisible[i] != 0);
    QString text;
    const int count = legendEntryCount(options.legend);
    for (int i = 0; i < count; ++i)
        text += legendLineText(options.legend.entries[i]) + QLatin1Char('\n');
    ui->plainTextEditPlotLegend->setPlainText(text);
}

figure_opt_s FigureOptDlg::saveOptions() const
{
    figure_opt_s o;
    // Cleared before the first field is set, so whatever no box covers starts from zero.
    std::memset(&o, 0, sizeof o);
    for (int k = 0; k < 4; ++k)
        o.figureVisible[k] = m_figureBoxes[k]->isChecked() ? 1 : 0;
    for (int i = 0; i < 16; ++i)
        o.plotVisible[i] = m_plotBoxes[i]->isChecked() ? 1 : 0;
    parseLegendText(o.legend, ui->plainTextEditPlotLegend->toPlainText());
    qDebug("Current Legend Mapping: %s.", legendSummary(o.legend).constData());
    return o;
}

#ifndef FIGUREOPTDLG_H
#define FIGUREOPTDLG_H

#include "figure_options.h"

#include <QDialog>

class QCheckBox;

namespace Ui {
class FigureOptDlg;
}

// Edits the figure view's options: the frames and plots shown, and the
// legend mapping as one line per plot title.
class FigureOptDlg : public QDialog
{
    Q_OBJECT
public:
    explicit FigureOptDlg(QWidget *parent = nullptr);
    ~FigureOptDlg() override;

    void loadOptions(const figure_opt_s &options);
    figure_opt_s saveOptions() const;

private:
    Ui::FigureOptDlg *ui;
    QCheckBox *m_figureBoxes[4];
    QCheckBox *m_plotBoxes[16];
};

#endif // FIGUREOPTDLG_H

#ifndef PLOTSOPTDLG_H
#define PLOTSOPTDLG_H

#include "plots_opt.h"

#include <QDialog>

namespace Ui {
class PlotsOptDlg;
}

// Edits a copy of the time plots' options; the caller takes the record back
// with options() when the dialog is accepted.
class PlotsOptDlg : public QDialog
{
    Q_OBJECT

public:
    explicit PlotsOptDlg(QWidget *parent = nullptr);
    ~PlotsOptDlg() override;

    void setOptions(const plots_opt &opt);
    // The edited record; its reserved bytes are those of the record last shown.
    plots_opt options() const;

protected:
    void timerEvent(QTimerEvent *event) override;

private Q_SLOTS:
    void on_pushButtonResetDefault_clicked();

private:
    Ui::PlotsOptDlg *ui;
    int mTimerId;
    plots_opt mShown{};
};

#endif // PLOTSOPTDLG_H

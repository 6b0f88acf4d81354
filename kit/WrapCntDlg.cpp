/*
 * Passes a count in and out of the form's spin box, which holds the only copy; the button box
 * accepts or rejects the dialog.
 */
#include "WrapCntDlg.h"
#include "ui_WrapCntDlg.h"

WrapCntDlg::WrapCntDlg(QWidget *parent) : QDialog(parent), ui(new Ui::WrapCntDlg)
{
    ui->setupUi(this);
}

WrapCntDlg::~WrapCntDlg()
{
    delete ui;
}

void WrapCntDlg::setValue(int count)
{
    ui->spinBoxWrapCount->setValue(count);
}

int WrapCntDlg::value() const
{
    return ui->spinBoxWrapCount->value();
}

void WrapCntDlg::on_buttonBox_accepted()
{
    accept();
}

void WrapCntDlg::on_buttonBox_rejected()
{
    reject();
}

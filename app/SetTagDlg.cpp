#include "SetTagDlg.h"
#include "ui_SetTagDlg.h"

SetTagDlg::SetTagDlg(QWidget *parent) : QDialog(parent), ui(new Ui::SetTagDlg)
{
    ui->setupUi(this);
}

SetTagDlg::~SetTagDlg()
{
    delete ui;
}

void SetTagDlg::setTag(const QString &tag)
{
    ui->lineEditTitle->setText(tag);
}

QString SetTagDlg::tag() const
{
    return ui->lineEditTitle->text();
}

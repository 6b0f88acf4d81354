/*
 * Offers stored baud rates in a combo box and takes a typed one. The constructor loads the list,
 * and accept checks the text, adds it if new and writes the list back, so cancelling leaves the
 * settings untouched.
 */
#include "CstmBdrtDlg.h"
#include "ui_CstmBdrtDlg.h"

#include <QDebug>
#include <QSettings>

namespace {
const char customBaudrateListKey[] = "CustomBaudrateList";
}

CstmBdrtDlg::CstmBdrtDlg(QWidget *parent) : QDialog(parent), ui(new Ui::CstmBdrtDlg)
{
    ui->setupUi(this);
    ui->comboBoxBaudrate->addItems(
        QSettings().value(QLatin1String(customBaudrateListKey)).toStringList());
}

CstmBdrtDlg::~CstmBdrtDlg()
{
    delete ui;
}

void CstmBdrtDlg::setBaudrate(int baudrate)
{
    ui->comboBoxBaudrate->setEditText(QString::number(baudrate));
}

int CstmBdrtDlg::baudrate() const
{
    bool ok = false;
    const int rate = ui->comboBoxBaudrate->currentText().toInt(&ok, 10);
    return ok ? rate : 0;
}

void CstmBdrtDlg::accept()
{
    qDebug() << "CstmBdrt on accept";
    const QString text = ui->comboBoxBaudrate->currentText();
    bool ok = false;
    const int rate = text.toInt(&ok, 10);
    // Text such as "abc" or "0" shows the message and returns before QDialog::accept, so the
    // dialog stays open.
    if (!ok || rate < 1) {
        ui->labelInfo->setText(tr("Invalid Baudrate String"));
        return;
    }
    QStringList list;
    for (int i = 0; i < ui->comboBoxBaudrate->count(); ++i)
        list.append(ui->comboBoxBaudrate->itemText(i));
    // Entries are compared as text, so "09600" is stored beside "9600" although both parse to
    // 9600.
    if (!list.contains(text, Qt::CaseSensitive))
        list.append(text);
    QSettings().setValue(QLatin1String(customBaudrateListKey), list);
    QDialog::accept();
}

void CstmBdrtDlg::on_pushButtonClear_clicked()
{
    // Only the combo box: the stored list changes when the dialog is accepted.
    ui->comboBoxBaudrate->clear();
}

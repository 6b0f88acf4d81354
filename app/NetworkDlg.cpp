/*
 * Fills a form with a server address and port and reads back the current entries, unchecked.
 */
#include "NetworkDlg.h"
#include "ui_NetworkDlg.h"

#include <QIcon>

NetworkDlg::NetworkDlg(QWidget *parent) : QDialog(parent), ui(new Ui::NetworkDlg)
{
    ui->setupUi(this);
    setWindowTitle(tr("Server Settings"));
    setWindowIcon(QIcon(QStringLiteral(":/gfx/cable.png")));
}

NetworkDlg::~NetworkDlg()
{
    delete ui;
}

void NetworkDlg::setServer(const QString &address, quint16 port)
{
    ui->lineEditAddress->setText(address);
    // The spin box clamps to its range, so port() can differ from the value passed.
    ui->spinBoxPort->setValue(port);
}

QString NetworkDlg::address() const
{
    return ui->lineEditAddress->text();
}

int NetworkDlg::port() const
{
    return ui->spinBoxPort->value();
}

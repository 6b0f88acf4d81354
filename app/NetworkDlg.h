#ifndef NETWORKDLG_H
#define NETWORKDLG_H

#include <QDialog>

namespace Ui {
class NetworkDlg;
}

// Address and port of a TCP server: the receiver server of the network
// source or the track server.
class NetworkDlg : public QDialog
{
    Q_OBJECT
public:
    explicit NetworkDlg(QWidget *parent = nullptr);
    ~NetworkDlg() override;

    void setServer(const QString &address, quint16 port);
    QString address() const;
    int port() const;

private:
    Ui::NetworkDlg *ui;
};

#endif

#ifndef CSTMBDRTDLG_H
#define CSTMBDRTDLG_H

#include <QDialog>

namespace Ui {
class CstmBdrtDlg;
}

// Asks for a baud rate that the menu does not list; the rates accepted
// before are offered again from "CustomBaudrateList".
class CstmBdrtDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CstmBdrtDlg(QWidget *parent = nullptr);
    ~CstmBdrtDlg() override;

    void setBaudrate(int baudrate);
    // The typed rate, 0 when it is not a decimal number that fits in an int.
    int baudrate() const;

public Q_SLOTS:
    void accept() override;

private Q_SLOTS:
    void on_pushButtonClear_clicked();

private:
    Ui::CstmBdrtDlg *ui;
};

#endif

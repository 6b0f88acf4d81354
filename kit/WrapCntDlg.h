#ifndef WRAPCNTDLG_H
#define WRAPCNTDLG_H

#include <QDialog>

namespace Ui {
class WrapCntDlg;
}

// Asks for the number of signal bars the C/N0 view puts in one row.
class WrapCntDlg : public QDialog
{
    Q_OBJECT

public:
    explicit WrapCntDlg(QWidget *parent = nullptr);
    ~WrapCntDlg() override;

    void setValue(int count);
    int value() const;

private Q_SLOTS:
    void on_buttonBox_accepted();
    void on_buttonBox_rejected();

private:
    Ui::WrapCntDlg *ui;
};

#endif

#ifndef SETTAGDLG_H
#define SETTAGDLG_H

#include <QDialog>

namespace Ui {
class SetTagDlg;
}

// Edits the tag: the suffix of the window title and the name of the records
// sent to the Pathline track viewer.
class SetTagDlg : public QDialog
{
    Q_OBJECT
public:
    explicit SetTagDlg(QWidget *parent = nullptr);
    ~SetTagDlg() override;

    void setTag(const QString &tag);
    QString tag() const;

private:
    Ui::SetTagDlg *ui;
};

#endif

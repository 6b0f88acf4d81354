#ifndef MAKEUBFDLG_H
#define MAKEUBFDLG_H

#include <QDialog>
#include <QString>

namespace Ui {
class MakeUBFDlg;
}

// Wraps firmware images and parameter files into one-section UBF files: the
// user lists the inputs, and Make UBF writes each beside its input, named
// after it up to the first dot, asking before it replaces a file. A failure
// ends the run; the files made before it stay.
class MakeUBFDlg : public QDialog
{
    Q_OBJECT

public:
    explicit MakeUBFDlg(QWidget *parent = nullptr);
    ~MakeUBFDlg() override;

private Q_SLOTS:
    void on_pushButtonAdd_clicked();
    void on_pushButtonExit_clicked();
    void on_pushButtonRemove_clicked();
    void on_pushButtonMakeUBF_clicked();
    void log(QString s);

private:
    friend class TestMakeUBFDlg;
    enum class Outcome
    {
        Made,
        Skipped,
        Stopped,
    };
    Outcome makeOne(const QString &path, bool &overwriteAll);

    Ui::MakeUBFDlg *ui;
    QString lastPath;
};

#endif

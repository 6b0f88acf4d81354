#ifndef K2RNXDLG_H
#define K2RNXDLG_H

#include <QByteArray>
#include <QDialog>
#include <QProcess>
#include <QString>

class QLineEdit;
class QMenu;

namespace Ui {
class K2RnxDlg;
}

// Turns a receiver log into a RINEX file by running the command-line
// converter on it. The dialog checks the texts, starts the converter with one
// fixed argument list and shows how it ended; the converter writes the output
// file itself.
class K2RnxDlg : public QDialog
{
    Q_OBJECT

public:
    explicit K2RnxDlg(QWidget *parent = nullptr);
    ~K2RnxDlg() override;

    // The default converter, beside the executable.
    static QString defaultProgram();
    // The converter that a program text names: a relative one lies below the
    // application's folder, whatever the working folder is.
    static QString resolvedProgram(const QString &program);
    // The output the input's name suggests: up to the last "." of the whole
    // path, then ".rnx".
    static QString derivedOutput(const QString &input);

    void done(int result) override;

private Q_SLOTS:
    void on_pushButtonBrowseInput_clicked();
    void on_pushButtonCreate_clicked();
    void on_pushButtonBrowseOutput_clicked();
    bool execOptCheck(QLineEdit *w, QString name);
    void onSelectProgram();
    void onRestoreDefaultProgram();
    void onProcFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcError(QProcess::ProcessError error);
    void takeOutput();

private:
    void writeSettings();

    Ui::K2RnxDlg *ui;
    QMenu *programMenu;
    QProcess *process;
    QByteArray output;
    bool outputCut = false;
    // The end of what the converter wrote to its standard error.
    QByteArray errorTail;
};

#endif // K2RNXDLG_H

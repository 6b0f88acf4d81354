#ifndef K2RNXDLG_H
#define K2RNXDLG_H

#include <QByteArray>
#include <QDialog>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

class EndFollower;
class QLineEdit;
class QMenu;

namespace Ui {
class K2RnxDlg;
}

// Turns a receiver log into a RINEX file by running the command-line
// converter on it. The dialog checks the texts, starts the converter with one
// fixed argument list, shows what it prints as it comes and how it ended; the
// converter writes the output file itself.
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
    // Shows a result or message on the console and makes the dialog tall
    // enough for the whole of it.
    void setConsole(const QString &text);
    void fitConsole();
    void showOutput(const QByteArray &said);

    Ui::K2RnxDlg *ui;
    QMenu *programMenu;
    QProcess *process;
    EndFollower *follower;
    QByteArray output;
    bool outputCut = false;
    // The end of what the converter wrote to its standard error.
    QByteArray errorTail;
    // The converter's text as it comes, shown in the output pane; a
    // character split between two reads stays whole.
    QStringDecoder paneDecoder{QStringDecoder::Utf8};
};

#endif // K2RNXDLG_H

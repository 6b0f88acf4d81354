#ifndef GNSSUPDATEDIALOG_H
#define GNSSUPDATEDIALOG_H

#include "MonotonicDelay.h"
#include "MonotonicTicker.h"

#include <QDialog>

class QLabel;
class QMovie;

namespace Ui {
class GnssUpdateDialog;
}

// The modal window a firmware update runs under: the section line, the
// status drawn over a progress bar painted here, the error line, and one
// button that reads Abort while running, Retry after a failure and Exit
// after success. It knows nothing of the updater; the main window wires
// the two together.
class GnssUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit GnssUpdateDialog(QWidget *parent = nullptr);
    ~GnssUpdateDialog() override;

    // How often the button and the icon catch up with the state, and how
    // often at most the status line is redrawn.
    static constexpr int TickMs = 100;
    static constexpr int RedrawMs = 40;

    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    void retry();

public Q_SLOTS:
    void onProgress(int n);
    void onStatus(QString t);
    void onSection(QString t);
    void onError(QString err);
    void onUpdateFinished(bool succeed);
    // Whether packages are being written: closing then asks first.
    void onWriting(bool writing);

public:
    // Abort, Escape and the title bar's close all end here.
    void reject() override;

protected:
    void timerEvent(QTimerEvent *event) override;
    void showEvent(QShowEvent *event) override;

private Q_SLOTS:
    void on_pushButtonAbort_clicked();

private:
    friend class TestGnssUpdateDialog;
    enum : int
    {
        Running = 0,
        Failed = 1,
        Succeeded = 2,
    };

    void paintBar();
    // A long line is cut in its middle to the label's width, whole in its
    // tool tip: a name from a file name must not widen the dialog. Until
    // the dialog is first shown the labels have no width of their own yet.
    void showElided(QLabel *label, const QString &text);
    // The status line changes with every package; it is drawn at most
    // every RedrawMs, the last text and percentage always shown.
    void showStatusLine();

    Ui::GnssUpdateDialog *ui;
    QMovie *movie = nullptr;
    int progress = 0;
    int state = Running;
    MonotonicTicker tick{TickMs};
    // What the last tick showed, so an unchanged state costs nothing.
    int shownState = -1;
    MonotonicDelay redraw{RedrawMs};
    QString statusText;
    bool statusChanged = false;
    bool barChanged = false;
    bool writing = false;
    bool laidOut = false;
    QString sectionText;
    QString errorText;
};

#endif

#ifndef REBOOTTESTVIEW_H
#define REBOOTTESTVIEW_H

// The reboot and time-to-first-fix test: restarts the receiver task after
// task, recognises each restart, measures the time to the first (or to an
// accurate) fix, holds for a random time and starts the next task; one table
// row per task, with a statistics line and a summary of the options.

#include "SendDropWatch.h"
#include "gnss_types.h"
#include "reboot_cost_stats.h"
#include "reboot_random.h"
#include "reboot_test.h"

#include <QByteArray>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace Ui {
class RebootTestView;
}

class QTableWidgetItem;
class RebootTestClock;

class RebootTestView : public QWidget
{
    Q_OBJECT

public:
    explicit RebootTestView(QWidget *parent = nullptr);
    ~RebootTestView() override;

    // The sub-window may be shrunk below the form's own minimum, as every
    // view's can.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // "TTFF" with the accuracy criterion, e.g. "TTFF[3D] 2.5".
    static QString criterionText(bool isTestAcc, int typeAcc, double fixError);

    // Puts in the clock the loop reads; the view keeps it.
    void setClock(std::unique_ptr<RebootTestClock> clock);
    int tickTimerId() const { return m_timerId; }

    const reboot_test_option &option() const { return m_option; }
    const QByteArray &userCommand() const { return m_userCommand; }
    const reboot_test_task &task() const { return *m_task; }
    void saveRebootTestSettings();

Q_SIGNALS:
    void sendMessage(QByteArray msg);
    void sendAutoConfig();
    void discardSerialportInput();
    void resetReaders();
    void pollSerialportIsOpen();
    void sendStatusMessage(QString text, int duration = 3000);
    void openAGNSS();
    void requestAGNSS();

public Q_SLOTS:
    void sendRebootCmd();
    void startANewTask();
    void displayTestResult();
    void onNmeaMessage(const QByteArray &msg);
    void onGnssLatlong(const gnss_latlong &latlong);
    void onGnssLocation(const gnss_latlong &latlong, const gnss_altitude &alt);
    void onSerialportIsOpen(bool isOpen);
    // The window's report of bytes no link took.
    void onSendDropped(const QByteArray &data, LinkDown why);

private Q_SLOTS:
    void onRebootModeChanged(int mode);
    void on_pushButtonTest_clicked(bool checked);
    void on_pushButtonCopy_clicked();
    void on_pushButtonOption_clicked();

protected:
    void timerEvent(QTimerEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setupResultTable();
    void updateHud();
    // Writes a cell of the current row; a cell that does not exist takes
    // the spare item.
    void setCell(int column, const QString &text);
    int currentRow() const { return m_rowCount - 1; }
    QString clockText() const;
    QString costText(int32_t ms) const;
    void recordFix(const QString &cost);

    std::unique_ptr<Ui::RebootTestView> ui;
    int m_timerId = 0;
    std::unique_ptr<RebootTestClock> m_clock;
    qint64 m_lastTick = 0;
    std::unique_ptr<reboot_test_task> m_task;
    int m_rowCount = 0;
    std::unique_ptr<QTableWidgetItem> m_spareItem;
    reboot_test_option m_option{};
    QByteArray m_userCommand;
    bool m_serialportIsOpen = false;
    SendDropWatch m_sendWatch;
    QSettings m_settings;
    reboot_random m_random;
    reboot_cost_stats m_fixStats{9999.9f, -9999.9f};
    reboot_cost_stats m_accStats{99999.9f, -99999.9f};
    int m_hudIconMode = -2;
};

#endif // REBOOTTESTVIEW_H

#ifndef UPDATE_WINDOW_RIG_H
#define UPDATE_WINDOW_RIG_H

// A main window on one end of a pseudo-terminal pair with the update device
// model on the other, and the dialog hooks set so that an update entry of
// the window runs its dialog while a test script watches and acts.

#include "PtyPair.h"
#include "UpdateReceiverModel.h"
#include "time_limits.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class GnssUpdateDialog;
class GnssUpdater;
class MainWindow;
class QAction;
class QPushButton;
class QSerialPort;
class QTcpSocket;

// What one update entry showed and reported.
struct UpdateRun
{
    QObject context; // ends the recording connections with the run
    bool dialogRan = false;
    QString title;
    QString fileCaption;
    QStringList statuses;
    QStringList sectionTexts;
    QStringList errors;
    QList<int> progress;
    QList<bool> finished;
    // Retries the dialog asked for: each begins the update again.
    int retries = 0;
    // The window's port rate each time the device took a package.
    QList<int> ratesAtPackages;
    // The dialog's lines and button when it closed.
    QString lastSection, lastStatus, lastError, button;
    int warnings = 0;
    QString warningText;

    int resends() const;
};

class UpdateWindowRig
{
public:
    using Script = std::function<void(GnssUpdater *, GnssUpdateDialog *, UpdateRun &)>;

    UpdateWindowRig();
    ~UpdateWindowRig();

    // Starts the pty and the device (module or receiver, at rate), makes the
    // window and opens its serial port at the same rate.
    bool start(bool module, int rate = 9600);
    UpdateReceiverModel &device() { return *m_device; }
    PtyPair &pty() { return m_pty; }
    MainWindow *window() { return m_window.get(); }
    QSerialPort *port() const;
    QString filePath(const QString &name) const { return m_dir.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes) const;

    // Watchdog intervals the updater gets as its dialog comes up, stretched
    // with the machine's load: a device model starved past the interval
    // would draw a resend the test did not script.
    void setTimeouts(int stepMs, int checkMs)
    {
        m_stepMs = time_limit(stepMs);
        m_checkMs = time_limit(checkMs);
    }
    // The intervals as given, for a test that steps the updater's clock
    // itself (ManualMonotonicClock): no wait can run out unless it moves it.
    void setSteppedTimeouts(int stepMs, int checkMs)
    {
        m_stepMs = stepMs;
        m_checkMs = checkMs;
    }
    // Nothing is on its way between the window's port and the device, nor
    // waiting at either end: a clock stepped only then never runs a wait
    // out while an answer is still coming, however busy the machine.
    bool lineQuiet() const;
    // runEntry() with the updater's waits of stepMs and checkMs on a clock
    // that, while an update runs, moves only while the line is quiet: an
    // answer held up on a busy machine never draws a resend the test did
    // not script, and a lost one draws it all the same. Between an end and
    // a retry, and after the last end, it moves freely, for the dialog's
    // redraws (the rebooted device talks on).
    void runEntryOnQuietClock(bool module, const QString &fileName, UpdateRun &run, int stepMs,
                              int checkMs, const Script &script = Script());
    // Runs the window's update entry with fileName as the user's choice;
    // script runs while the dialog is up (the default waits for the end
    // and closes the dialog). Returns when the entry has returned.
    void runEntry(bool module, const QString &fileName, UpdateRun &run,
                  const Script &script = Script());

    // The updater objects the window still holds.
    int updaterCount() const;
    QAction *entry(bool module) const;
    QPushButton *button(GnssUpdateDialog *dialog) const;
    // Waits for the update's nth end and then for the dialog to show it.
    static bool waitForEnd(GnssUpdateDialog *dialog, UpdateRun &run, int nth = 1,
                           int timeoutMs = 20000);

private:
    QTemporaryDir m_dir;
    PtyPair m_pty;
    std::unique_ptr<UpdateReceiverModel> m_device;
    std::unique_ptr<MainWindow> m_window;
    int m_stepMs = 3000;
    int m_checkMs = 10000;
};

// The device's received bytes as a readable list: sentences without CR LF,
// and "baud <index>", "options <type>", "package <n>/<count>" and "reboot"
// for the frames.
QStringList update_traffic(const QByteArray &bytes);

#endif

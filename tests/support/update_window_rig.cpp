/*
 * Drives a main window against a device model over a pseudo-terminal and records what an update
 * shows and reports. start() has to succeed first, since the other calls use the window and the
 * device it makes. runEntry() sets the dialog hooks and triggers the window's action; the script,
 * the updater and the device model then run inside the event loop that the dialog hook spins.
 * Their signals fill the caller's UpdateRun, which waitForEnd() and the quiet clock read back to
 * tell how far the update has come. update_traffic() stands apart and turns received bytes into
 * text a test can compare.
 */
#include "update_window_rig.h"

#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "MainWindow.h"
#include "ManualMonotonicClock.h"
#include "dialog_hooks.h"
#include "time_limits.h"
#include "window_test_support.h"

#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QSettings>
#include <QTest>
#include <QTimer>

int UpdateRun::resends() const
{
    int n = 0;
    for (const QString &s : statuses)
        n += s.startsWith(QLatin1String("Resend last message.")) ? 1 : 0;
    return n;
}

UpdateWindowRig::UpdateWindowRig() = default;

// The hooks are cleared first, so nothing called during teardown lands in a test's lambda. The
// window goes before the device, and both before the pty and the temporary folder, which are
// members and end after this body.
UpdateWindowRig::~UpdateWindowRig()
{
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFileHook({});
    dialog_hooks::setMessageBoxHook({});
    m_window.reset();
    m_device.reset();
}

// Gives false at the first step that fails. The device is attached to its end of the pty before
// the window opens the other, so a model is already there when the port opens. The settings are
// wiped first, so values from an earlier test do not carry over.
bool UpdateWindowRig::start(bool module, int rate)
{
    QSettings settings;
    settings.clear();
    if (!m_dir.isValid() || !m_pty.start())
        return false;
    m_device = std::make_unique<UpdateReceiverModel>(module, rate);
    if (!m_device->attachPty(m_pty.peerEnd()))
        return false;
    settings.setValue(QStringLiteral("SerialPortName"), m_pty.appEnd());
    settings.setValue(QStringLiteral("SerialPortBaudrate"), rate);
    settings.sync();
    m_window = std::make_unique<MainWindow>();
    m_window->serialPort->setBaudRate(rate);
    m_window->openSerialPort();
    if (!m_window->serialPort->isOpen())
        return false;
    // The receiver's entry is the one polled, whichever device was asked for. qWaitFor() keeps
    // events running, so the window can take in what the device sends meanwhile.
    return QTest::qWaitFor([this] { return entry(false)->isEnabled(); }, time_limit(2000));
}

QSerialPort *UpdateWindowRig::port() const
{
    return m_window->serialPort;
}

// A port that is missing or closed counts as quiet, so then the device alone decides.
bool UpdateWindowRig::lineQuiet() const
{
    const QSerialPort *own = port();
    return m_device->idle() && (!own || !own->isOpen() || UpdateReceiverModel::lineEndEmpty(own));
}

void UpdateWindowRig::runEntryOnQuietClock(bool module, const QString &fileName, UpdateRun &run,
                                           int stepMs, int checkMs, const Script &script)
{
    setSteppedTimeouts(stepMs, checkMs);
    const ManualMonotonicClock monotonic;
    QTimer stepper;
    QObject::connect(&stepper, &QTimer::timeout, &run.context, [this, &run] {
        // Each end adds to finished and each retry to retries, so finished is ahead only between
        // an end and the next start. With 0 ends and 0 retries the line must be quiet; 1 and 0
        // lets the clock run freely; a retry makes it 1 and 1, and the line is watched again.
        const bool ended = run.finished.size() > run.retries;
        if (ended || lineQuiet())
            ManualMonotonicClock::advance(5);
    });
    stepper.start(5);
    runEntry(module, fileName, run, script);
}

// An existing file of that name is replaced. The QFile closes as the function returns, so the
// bytes are flushed before the caller uses the path.
QString UpdateWindowRig::writeFile(const QString &name, const QByteArray &bytes) const
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QAction *UpdateWindowRig::entry(bool module) const
{
    return module ? m_window->actionUpdateKorva : m_window->actionUpdateGnss;
}

QPushButton *UpdateWindowRig::button(GnssUpdateDialog *dialog) const
{
    return dialog->findChild<QPushButton *>(QStringLiteral("pushButtonAbort"));
}

int UpdateWindowRig::updaterCount() const
{
    return int(m_window->findChildren<GnssUpdater *>().size());
}

// nth counts the ends over the whole run, not since the last call: after one retry, wait for 2.
// The three waits go in turn, each with its own limit, and the first to run out makes the result
// false. The button is compared with translated text, so the check holds under any loaded
// language.
bool UpdateWindowRig::waitForEnd(GnssUpdateDialog *dialog, UpdateRun &run, int nth, int timeoutMs)
{
    auto *button = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonAbort"));
    return QTest::qWaitFor([&run, nth] { return run.finished.size() >= nth; },
                           time_limit(timeoutMs)) &&
           QTest::qWaitFor(
               [button] {
                   return button->text() ==
                              QCoreApplication::translate("GnssUpdateDialog", "Exit") ||
                          button->text() ==
                              QCoreApplication::translate("GnssUpdateDialog", "Retry");
               },
               time_limit(1000)) &&
           // The status line is redrawn at most every few tens of
           // milliseconds: the last status reported shows at the next redraw,
           // which a busy machine may bring after the button's tick.
           QTest::qWaitFor(
               [dialog, &run] {
                   return run.statuses.isEmpty() ||
                          dialog->findChild<QLabel *>(QStringLiteral("labelStatus"))->text() ==
                              run.statuses.last();
               },
               time_limit(1000));
}

// trigger() returns only after the window's handler has, with the dialog run inside it, so the
// lambdas may hold references to run, script and this function's other arguments.
void UpdateWindowRig::runEntry(bool module, const QString &fileName, UpdateRun &run,
                               const Script &script)
{
    MainWindow *win = m_window.get();
    dialog_hooks::setOpenFileHook(
        [&run, fileName](QWidget *, const QString &caption, const QString &, const QString &) {
            run.fileCaption = caption;
            return fileName;
        });
    dialog_hooks::setMessageBoxHook([&run](QWidget *, QMessageBox::Icon, const QString &,
                                           const QString &text, QMessageBox::StandardButtons) {
        ++run.warnings;
        run.warningText = text;
        return QMessageBox::Ok;
    });
    dialog_hooks::setExecDialogHook([&, win](QDialog *d) -> int {
        auto *dialog = qobject_cast<GnssUpdateDialog *>(d);
        GnssUpdater *updater = win->activeUpdater;
        // Another dialog, or one without an active updater, is turned away unseen; dialogRan then
        // stays false, which a test can check.
        if (!dialog || !updater)
            return QDialog::Rejected;
        run.dialogRan = true;
        run.title = dialog->windowTitle();
        updater->setStepTimeout(m_stepMs);
        updater->setCheckTimeout(m_checkMs);
        // The device outlives the run, so without this context its signal would still write to
        // this run during a later entry.
        QObject *ctx = &run.context;
        QObject::connect(updater, &GnssUpdater::reportStatus, ctx,
                         [&run](const QString &t) { run.statuses.append(t); });
        QObject::connect(updater, &GnssUpdater::reportSection, ctx,
                         [&run](const QString &t) { run.sectionTexts.append(t); });
        QObject::connect(updater, &GnssUpdater::reportError, ctx,
                         [&run](const QString &t) { run.errors.append(t); });
        QObject::connect(updater, &GnssUpdater::reportProgress, ctx,
                         [&run](int p) { run.progress.append(p); });
        QObject::connect(updater, &GnssUpdater::updateFinished, ctx,
                         [&run](bool ok) { run.finished.append(ok); });
        QObject::connect(dialog, &GnssUpdateDialog::retry, ctx, [&run] { ++run.retries; });
        QObject::connect(m_device.get(), &UpdateReceiverModel::stepSeen, ctx,
                         [&run, win](UpdateReceiverModel::Step step, int) {
                             if (step == UpdateReceiverModel::Package)
                                 run.ratesAtPackages.append(win->serialPort->baudRate());
                         });

        // Stands in for QDialog::exec(): finished is connected before open(), so an early close is
        // not missed.
        QEventLoop loop;
        QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
        dialog->open();
        // Fires once the loop below is running. A script may wait in nested loops, and loop.exec()
        // cannot return until this lambda has, so the locals it refers to stay alive. The labels
        // are read before close(), while they still show the final state.
        QTimer::singleShot(0, dialog, [&, dialog, updater] {
            if (script)
                script(updater, dialog, run);
            else
                waitForEnd(dialog, run);
            run.lastSection = dialog->findChild<QLabel *>(QStringLiteral("labelSection"))->text();
            run.lastStatus = dialog->findChild<QLabel *>(QStringLiteral("labelStatus"))->text();
            run.lastError = dialog->findChild<QLabel *>(QStringLiteral("labelError"))->text();
            run.button = button(dialog)->text();
            if (dialog->isVisible())
                dialog->close();
        });
        loop.exec();
        return dialog->result();
    });
    entry(module)->trigger();
    // Cleared here because the lambdas refer to run and script, which may be gone once the caller
    // moves on.
    dialog_hooks::setExecDialogHook({});
    dialog_hooks::setOpenFileHook({});
    dialog_hooks::setMessageBoxHook({});
}

// Reads left to right and picks the form by the first byte: '$' opens a sentence, 0xDB a frame,
// and any other byte is listed by itself. A sentence without its CR LF ends the list, and nothing
// after its '$' is reported.
QStringList update_traffic(const QByteArray &bytes)
{
    QStringList out;
    int i = 0;
    const int n = int(bytes.size());
    while (i < n) {
        const quint8 b = quint8(bytes[i]);
        if (b == '$') {
            const int endAt = bytes.indexOf("\r\n", i);
            if (endAt < 0)
                break;
            out.append(QString::fromLatin1(bytes.mid(i, endAt - i)));
            i = endAt + 2;
        } else if (b == 0xDB) {
            QByteArray raw;
            int j = i + 1;
            // Undoes the escaping up to the closing 0xDE: 0xDC is dropped and the next byte gets
            // bit 0x10 back, so DC CB gives DB and DC CE gives DE. An escaped byte is thus never
            // taken for the end of the frame. The offsets used below count unescaped bytes.
            for (; j < n && quint8(bytes[j]) != 0xDE; ++j) {
                if (quint8(bytes[j]) == 0xDC && j + 1 < n)
                    raw += char(quint8(bytes[++j]) | 0x10);
                else
                    raw += bytes[j];
            }
            i = j + 1;
            if (raw.size() < 5) {
                out.append(QStringLiteral("short frame"));
                continue;
            }
            const auto u8 = [&raw](int k) { return int(quint8(raw[k])); };
            switch (u8(3)) {
            case 0x01:
                out.append(QStringLiteral("baud %1").arg(u8(4)));
                break;
            case 0x02:
                out.append(QStringLiteral("options %1").arg(u8(4)));
                break;
            case 0x05:
                // Both numbers are low byte first, and the count comes before the package number:
                // 2C 01 05 00 from offset 4 reads as package 5/300.
                out.append(QStringLiteral("package %1/%2")
                               .arg(u8(6) | u8(7) << 8)
                               .arg(u8(4) | u8(5) << 8));
                break;
            case 0x06:
                out.append(QStringLiteral("reboot"));
                break;
            default:
                out.append(QStringLiteral("frame %1").arg(u8(3)));
                break;
            }
        } else {
            out.append(QStringLiteral("byte %1").arg(b));
            ++i;
        }
    }
    return out;
}

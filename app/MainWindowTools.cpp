// Tool launches of the main window.
#include "MainWindow.h"

#include "GnssUpdateDialog.h"
#include "GnssUpdater.h"
#include "K2RnxDlg.h"
#include "KorvaUpdater.h"
#include "MakeUBFDlg.h"
#include "NMEAtoKMLDialog.h"
#include "NmeaParser.h"
#include "WNRollOverView.h"
#include "dialog_hooks.h"

#include <QDir>
#include <QFile>
#include <QToolButton>

#include <memory>

void MainWindow::onNmeaToKml()
{
    auto *dialog = new NMEAtoKMLDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_hooks::execDialog(dialog);
}

// ---------------------------------------------------------------------------
// Firmware update

bool MainWindow::updateMayStart()
{
    // The update speaks to the receiver over the serial port alone, reads
    // every byte it answers and retunes the port: nothing else may hold the
    // road meanwhile.
    QString reason;
    if (updateBusy)
        reason = tr("Another firmware update is still running.");
    else if (!serialPort->isOpen())
        reason = tr("A firmware update needs the open serial port.");
    else if (replayFile->isOpen() || replayRunning)
        reason = tr("No firmware update during a replay.");
    else if (pauseButton->isChecked())
        reason = tr("No firmware update while Pause is down.");
    if (reason.isEmpty())
        return true;
    onStatusMessage(reason, 3000);
    return false;
}

QString MainWindow::chooseUpdateFile(const QString &key, const QString &caption)
{
    const QString fileName =
        dialog_hooks::openFileName(this, caption, settings.value(key).toString(),
                                   QStringLiteral("UBF file(*.UBF);;All files(*.*)"));
    if (!fileName.isEmpty())
        settings.setValue(key, fileName);
    return fileName;
}

bool MainWindow::loadUpdate(GnssUpdater *updater, const QString &fileName)
{
    if (updater->load(fileName, serialPort))
        return true;
    // A file that cannot be read, or one the section table refuses, is named
    // with the reason, and nothing is sent.
    const ubf_parse_result result = updater->loadResult();
    if (result.status != UBF_OK)
        dialog_hooks::messageBox(
            this, QMessageBox::Warning, tr("Firmware update"),
            tr("%1 can not be used for an update.\n%2")
                .arg(QDir::toNativeSeparators(fileName), ubf_parse_result_text(result)));
    updater->deleteLater();
    return false;
}

void MainWindow::runUpdate(GnssUpdater *updater, GnssUpdateDialog *dialog)
{
    // Only the serial port's bytes reach the updater, and its own go to
    // the serial port alone: the network source never sees an update.
    connect(this, &ShellWindow::broadcastSerialData, updater, [this, updater](QByteArray data) {
        if (serialPort->isOpen())
            updater->onSerialData(data);
    });
    connect(this, &ShellWindow::broadcastSendDropped, updater, [this] { updateSends.onDropped(); });
    connect(updater, &GnssUpdater::sendMessage, this, [this, updater](QByteArray data) {
        const bool went = serialPort->isOpen() && updateSends.run([&] { onSendSerialData(data); });
        if (went)
            return;
        // Nothing the updater sends reaches the receiver: waiting for its
        // answers would only end in time-outs. Ended after the updater's
        // own step, not inside it.
        QMetaObject::invokeMethod(
            updater,
            [updater] { updater->fail(1, MainWindow::tr("Port closed: update data not sent.")); },
            Qt::QueuedConnection);
    });
    connect(updater, &GnssUpdater::reportProgress, dialog, &GnssUpdateDialog::onProgress);
    connect(updater, &GnssUpdater::reportSection, dialog, &GnssUpdateDialog::onSection);
    connect(updater, &GnssUpdater::reportStatus, dialog, &GnssUpdateDialog::onStatus);
    connect(updater, &GnssUpdater::reportError, dialog, &GnssUpdateDialog::onError);
    connect(updater, &GnssUpdater::updateFinished, dialog, &GnssUpdateDialog::onUpdateFinished);
    connect(updater, &GnssUpdater::reportWriting, dialog, &GnssUpdateDialog::onWriting);
    connect(dialog, &GnssUpdateDialog::retry, updater, &GnssUpdater::begin);

    activeUpdater = updater;
    activeUpdateDialog = dialog;
    updater->begin();
    dialog_hooks::execDialog(dialog);
    updater->end(3);
    activeUpdater = nullptr;
    activeUpdateDialog = nullptr;
    dialog->deleteLater();
    updater->deleteLater();
    // A port failure met during the update, still standing.
    if (!portFailure.isEmpty())
        showPortFailureBox();
}

void MainWindow::failUpdateOnClosedPort(bool deviceGone)
{
    if (!activeUpdater || !activeUpdater->isRunning())
        return;
    activeUpdater->fail(1, deviceGone ? tr("Serial port resource error.")
                                      : tr("The serial port has closed."));
}

void MainWindow::onUpdateGnssCode()
{
    startUpdate(false);
}

void MainWindow::onUpdateKorva()
{
    startUpdate(true);
}

void MainWindow::startUpdate(bool module)
{
    if (!updateMayStart())
        return;
    updateBusy = true;
    const QString fileName =
        module ? chooseUpdateFile(QStringLiteral("KorvaUbfPath"), tr("Select Korva code file"))
               : chooseUpdateFile(QStringLiteral("UbfPath"), tr("Select gnss code file"));
    if (!fileName.isEmpty()) {
        KorvaUpdater *korva = module ? new KorvaUpdater(this) : nullptr;
        GnssUpdater *updater = module ? korva : new GnssUpdater(this);
        // The module's controller runs at 115200 whatever the port's rate.
        updater->setUpdateBaudrate(module ? 115200
                                          : int(serialPort->baudRate(QSerialPort::AllDirections)));
        if (loadUpdate(updater, fileName)) {
            auto *dialog = new GnssUpdateDialog(this);
            if (korva) {
                dialog->setWindowTitle(tr("Update Korva"));
                // The module's own answer slot, which hides the receiver's.
                connect(nmeaParser, &NmeaParser::broadcastEnterUpdate, korva,
                        &KorvaUpdater::onEnterUpdateMode);
                connect(nmeaParser, &NmeaParser::broadcastChipSelected, korva,
                        &KorvaUpdater::onChipSelected);
            } else {
                connect(nmeaParser, &NmeaParser::broadcastEnterUpdate, updater,
                        &GnssUpdater::onEnterUpdateMode);
            }
            runUpdate(updater, dialog);
        }
    }
    updateBusy = false;
}

void MainWindow::onRinex()
{
    // No parent either: the converter's dialog needs nothing of the window.
    std::unique_ptr<K2RnxDlg> dialog(new K2RnxDlg(nullptr));
    dialog_hooks::execDialog(dialog.get());
}

void MainWindow::onMakeUBF()
{
    // No parent: the maker needs nothing of the window and lives for one run.
    std::unique_ptr<MakeUBFDlg> dialog(new MakeUBFDlg(nullptr));
    dialog_hooks::execDialog(dialog.get());
}

// The roll-over test has no view id: it opens from the Tools menu, once.
void MainWindow::onWNRollOver()
{
    WNRollOverView::openIn(this, keobinParser);
}

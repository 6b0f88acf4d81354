// Raw recording: a byte-exact copy of what arrives over the receiver link.
#include "MainWindow.h"

#include "dialog_hooks.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTcpSocket>
#include <QToolButton>
#include <QUrl>
#include <cstdio>

namespace {

// The last warning written while the desktop services looked for a program
// to open a folder: where none is set up, the only word of why.
QString launcherSaid;
QtMessageHandler handlerBefore = nullptr;

void keepLauncherWords(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg)
        launcherSaid = text;
    if (handlerBefore)
        handlerBefore(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

} // namespace

void MainWindow::onSaveToolButtonClicked(bool)
{
    if (saveFile->isOpen()) {
        saveFile->close();
    } else {
        const QString name = dialog_hooks::saveFileName(this, tr("Save as"), suggestedRecordName(),
                                                        tr("Text files (*.txt);;All files(*.*)"));
        if (!name.isEmpty()) {
            saveFile->setFileName(name);
            // Unbuffered: every block goes to the system as it arrives, so a
            // crash of the program loses nothing and a write error shows at
            // once.
            saveFile->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
        }
    }
    saveButton->setChecked(saveFile->isOpen());
}

QString MainWindow::suggestedRecordName() const
{
    QString name;
    if (!saveFile->fileName().isEmpty())
        name = QFileInfo(saveFile->fileName()).absolutePath() + QLatin1Char('/');
    if (serialPort->isOpen()) {
        // A port name may hold path separators ("pts/3", "/tmp/gnss"); the
        // suggestion must stay one file in the chosen folder.
        QString port = serialPort->portName();
        port.replace(QLatin1Char('/'), QLatin1Char('_'))
            .replace(QLatin1Char('\\'), QLatin1Char('_'));
        name += port + QLatin1Char('_');
    } else if (networkSocket->state() == QAbstractSocket::ConnectedState) {
        QString peer = networkSocket->peerName();
        peer.replace(QLatin1Char('.'), QLatin1Char('_'));
        name += QStringLiteral("%1_%2_").arg(peer).arg(networkSocket->peerPort());
    }
    return name + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss"));
}

void MainWindow::recordBlock(const QByteArray &block)
{
    if (!saveFile->isOpen())
        return;
    if (saveFile->write(block) != block.size()) {
        // A full disk or a vanished drive: stop at once and say so once,
        // rather than pretend to record.
        const QString reason = saveFile->errorString();
        saveFile->close();
        saveButton->setChecked(false);
        onStatusMessage(tr("Recording stopped, can not write %1: %2")
                            .arg(QDir::toNativeSeparators(saveFile->fileName()), reason),
                        3000);
        return;
    }
    setLabelPicture(saveIcon, QStringLiteral(":/gfx/save_hl.png"));
}

void MainWindow::onShowSavefile()
{
    // Before any recording there is no folder to show.
    if (saveFile->fileName().isEmpty()) {
        onStatusMessage(tr("No savefile chosen yet: start a recording first"), 10000);
        return;
    }
    const QString folder = QFileInfo(saveFile->fileName()).absolutePath();
    launcherSaid.clear();
    handlerBefore = qInstallMessageHandler(keepLauncherWords);
    const bool shown = dialog_hooks::openUrl(QUrl::fromLocalFile(folder));
    qInstallMessageHandler(handlerBefore);
    // Without a desktop launcher (no xdg-open, say) nothing opens: say so.
    if (!shown)
        onStatusMessage(tr("Can not show the folder %1: %2")
                            .arg(QDir::toNativeSeparators(folder),
                                 launcherSaid.isEmpty() ? tr("no program is set up to open folders")
                                                        : launcherSaid),
                        10000);
}

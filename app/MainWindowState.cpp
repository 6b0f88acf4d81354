// The main window's working set across runs: restored at the end of
// construction, saved when the window closes.
#include "MainWindow.h"
#include "StatusLog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtDebug>

void MainWindow::restoreSettings()
{
    rxRateFormat = settings.value(QStringLiteral("RxRateFormat"), 1).toInt();
    restoreGeometry(settings.value(QStringLiteral("Geometry")).toByteArray());
    restoreState(settings.value(QStringLiteral("WindowState")).toByteArray(), 0);
    saveFile->setFileName(settings.value(QStringLiteral("SaveFilePath")).toString());
    replayFile->setFileName(settings.value(QStringLiteral("ReplayFilePath")).toString());
    // The port stays closed; a name that names no port shows only when the
    // user opens it.
    serialPort->setPortName(
        settings.value(QStringLiteral("SerialPortName"), QStringLiteral("COM1")).toString());
    serialPort->setBaudRate(settings.value(QStringLiteral("SerialPortBaudrate"), 9600).toInt());

    // Bottom of the stacking order first, so the last one ends on top; each
    // goes the way a click on its button goes.
    const QVariantList stack = settings.value(QStringLiteral("StackWindows")).toList();
    for (const QVariant &entry : stack) {
        const int id = entry.toInt();
        if (unsigned(id) < unsigned(ViewCount))
            Q_EMIT viewButtons->idClicked(id);
    }

    tag = settings.value(QStringLiteral("AppTitle")).toString();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (statusLog && statusLog->isOpen())
        statusLog->close();
    if (saveFile->isOpen())
        saveFile->close();
    // A running replay sees its file closed and the closing flag, and ends.
    if (replayFile->isOpen())
        replayFile->close();
    closing = true;

    settings.setValue(QStringLiteral("RxRateFormat"), rxRateFormat);
    settings.setValue(QStringLiteral("Geometry"), saveGeometry());
    settings.setValue(QStringLiteral("WindowState"), saveState(0));
    settings.setValue(QStringLiteral("SaveFilePath"), saveFile->fileName());
    settings.setValue(QStringLiteral("ReplayFilePath"), replayFile->fileName());
    settings.setValue(QStringLiteral("SerialPortName"), serialPort->portName());
    settings.setValue(QStringLiteral("SerialPortBaudrate"), serialPort->baudRate());
    settings.setValue(QStringLiteral("AppTitle"), tag);

    QVariantList stack;
    const QList<QMdiSubWindow *> windows = mdiArea->subWindowList(QMdiArea::StackingOrder);
    for (QMdiSubWindow *sub : windows) {
        for (int id = 0; id < ViewCount; ++id) {
            if (subWindows[id] == sub) {
                stack.append(id);
                break;
            }
        }
        QElapsedTimer cost;
        cost.start();
        // The event filter stores the sub-window's geometry and forgets it.
        sub->close();
        qDebug() << "Close Subwindow cost" << cost.elapsed() << "ms";
    }
    settings.setValue(QStringLiteral("StackWindows"), stack);

    QMainWindow::closeEvent(event);
}

// Receiver link and receive road of the main window: the serial port, the
// network source, their menus and the periodic refresh.
#include "MainWindow.h"

#include <QTimerEvent>

void MainWindow::onSocketReadyRead() {}
void MainWindow::onBaudrateChanged(int) {}
void MainWindow::onSendSerialData(QByteArray) {}
void MainWindow::onSerialReadyRead() {}
void MainWindow::onSerialPortError(QSerialPort::SerialPortError) {}
void MainWindow::updateSerialPorts() {}
void MainWindow::updateBaudrates() {}
void MainWindow::onSerialPortSelected(QAction *) {}
void MainWindow::onBaudrateSelected(QAction *) {}
void MainWindow::onSerialPortToolButtonClicked(bool) {}
void MainWindow::onPollSerialportBaudrate() {}
void MainWindow::onPollSerialportIsOpen() {}
void MainWindow::onNetworkSource(bool) {}
void MainWindow::onCustomBaudrate() {}
void MainWindow::onDiscardSerialPortInput() {}
void MainWindow::onResetReaders() {}

void MainWindow::timerEvent(QTimerEvent *event)
{
    if (replayStartTimerEvent(event))
        return;
    QMainWindow::timerEvent(event);
}

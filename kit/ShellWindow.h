#ifndef SHELLWINDOW_H
#define SHELLWINDOW_H

#include <QByteArray>
#include <QMainWindow>
#include <QString>

class QSerialPort;

// What the main window offers the views and dialogs of every subsystem: the
// send road, the serial-port queries, the status bar and the relays between
// views. The view rows connect to this, so a subsystem never needs the window
// itself; MainWindow is the one implementation.
class ShellWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ShellWindow(QWidget *parent = nullptr);

    // The window's serial port, kept for the whole run; views that hold it
    // only read it (open state, name) or retune it.
    virtual QSerialPort *serialPortObject() const = 0;

Q_SIGNALS:
    void broadcastSerialportIsOpen(bool isOpen);
    void broadcastSerialportBaudrate(int baudrate);
    void broadcastSerialData(QByteArray data);
    void broadcastReplayData(QByteArray data);
    void broadcastSendToReceiver(QByteArray data);
    // Bytes of onSendSerialData that no link took: no port or source was
    // open, or the open one refused them.
    void broadcastSendDropped(QByteArray data);
    // Relays with no emitter of their own: one view feeds them, another
    // listens while both are open.
    void requestAGNSS();
    void sendConfigureMessage();

public Q_SLOTS:
    virtual void onStatusMessage(QString text, int duration) = 0;
    virtual void onStatusMessage(QString text) = 0;
    virtual void onSendSerialData(QByteArray data) = 0;
    virtual void onBaudrateChanged(int baudrate) = 0;
    virtual void onPollSerialportBaudrate() = 0;
    virtual void onPollSerialportIsOpen() = 0;
    virtual void onDiscardSerialPortInput() = 0;
    virtual void onResetReaders() = 0;
    virtual void onOpenAGNSS() = 0;
};

#endif // SHELLWINDOW_H

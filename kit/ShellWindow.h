#ifndef SHELLWINDOW_H
#define SHELLWINDOW_H

#include "link_down.h"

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
    // What waits for the link: the send road's queue and what the port or
    // socket still holds, in bytes.
    virtual qint64 sendBacklog() const { return 0; }
    // Bytes per second the link carries, or 0 when its pace is unknown
    // (a socket, or no link).
    virtual qint64 sendRate() const { return 0; }
    // The send road numbers the blocks it takes, from 1 in the order handed
    // to it: the number of the last one taken, and of the last one whose
    // last byte has gone to the line (or the socket). The road keeps the
    // order of blocks and drops only corrections, so any other block goes
    // to the receiver whole once its number is at most the second, unless
    // the link is cut first.
    virtual quint64 roadBlocksTaken() const { return 0; }
    virtual quint64 roadBlocksGone() const { return 0; }
    // The number of the last block whose last byte has also left the line
    // below the port, as far as the line's rate and its driver tell it, or
    // on a network link has been acknowledged by the server's end: what is
    // still on the line when its device goes away, or not acknowledged when
    // the connection ends, is lost with it.
    virtual quint64 roadBlocksLeft() const { return roadBlocksGone(); }
    // The receiver server's end answers but has taken nothing for some
    // seconds while bytes wait for it (it stopped reading); they go on
    // once it reads again.
    virtual bool linkNotTaking() const { return false; }
    // The road's link is a receiver server's connection: what it counts as
    // arrived is what the server's end acknowledged, which the server may
    // not yet have read.
    virtual bool roadToServer() const { return false; }
    // The receiver server offers a window fallen to half the widest it
    // offered, or less: its buffer holds what it acknowledged and has not
    // read.
    virtual bool serverHoldsUnread() const { return false; }
    // The receiver server's end owes an answer and has been quiet past when
    // it was due: whether it is still there is not yet known, and is told
    // soon, by its answer or by broadcastLinkDown. Until then a view says
    // nothing of the link or the receiver that the verdict could make false.
    virtual bool linkVerdictPending() const { return false; }
    // The round trip of the receiver server's connection as its system
    // measures it now, in ms; 0 for a port, or before the first.
    virtual qint64 linkRoundTripMs() const { return 0; }
    // How long ago the receiver server's end was last heard from (data, an
    // acknowledgement, an answer to a probe), in ms; 0 for a port. A quiet
    // connection is probed, so a server that is there is heard within
    // seconds even when it has nothing to say.
    virtual qint64 linkQuietMs() const { return 0; }
    // A connection to a receiver server is being made, and no serial port
    // is open: what is sent meanwhile finds no link, and the attempt's
    // outcome follows.
    virtual bool serverLinkBeingMade() const { return false; }

Q_SIGNALS:
    void broadcastSerialportIsOpen(bool isOpen);
    // The serial port was closed: by the user, or because its device went
    // away. What waited in the road for it is gone with it.
    void broadcastSerialportClosed(bool deviceGone);
    void broadcastSerialportBaudrate(int baudrate);
    void broadcastSerialData(QByteArray data);
    void broadcastReplayData(QByteArray data);
    void broadcastSendToReceiver(QByteArray data);
    // Bytes of onSendSerialData that no link took: no port or source was
    // open, or the open one refused them; why says which link failed them.
    void broadcastSendDropped(QByteArray data, LinkDown why);
    // The link that carried what was sent went down: the serial port closed,
    // or, with no serial port open, the receiver server's connection ended.
    // What still waited for it never arrives.
    void broadcastLinkDown(LinkDown why);
    // A connection to a receiver server that was being made came up
    // (made), or failed for why. Sends it held no link for were said to
    // wait on it (LinkDown::ServerConnecting): a view that still shows
    // those words says now what became of the attempt.
    void broadcastServerAttemptEnded(bool made, LinkDown why);
    // linkNotTaking() changed.
    void broadcastLinkNotTaking(bool notTaking);
    // A block of onSendCorrections that waited too long for a port slower
    // than the stream, dropped whole before any of it went out.
    void broadcastCorrectionDropped(QByteArray block);
    // Relays with no emitter of their own: one view feeds them, another
    // listens while both are open.
    void requestAGNSS();
    void sendConfigureMessage();

public Q_SLOTS:
    virtual void onStatusMessage(QString text, int duration) = 0;
    virtual void onStatusMessage(QString text) = 0;
    virtual void onSendSerialData(QByteArray data) = 0;
    // The send road for a stream of corrections, one whole frame (or run of
    // bytes between frames) per block: what waits for the port is kept to a
    // few seconds at its rate by dropping the oldest of these blocks.
    virtual void onSendCorrections(QByteArray block) { onSendSerialData(block); }
    // The stream was let go: its blocks still waiting are dropped.
    virtual void onDropQueuedCorrections() {}
    // The block of that number, if it waits in the road and none of it has
    // gone, is dropped; whether it was.
    virtual bool dropRoadBlock(quint64) { return false; }
    // The receiver has been told to change its rate, and the port follows
    // with onBaudrateChanged: what is handed to the road from now on waits
    // for that, so that it reaches the receiver at the rate it listens at.
    virtual void onRetuneStarted() {}
    virtual void onBaudrateChanged(int baudrate) = 0;
    virtual void onPollSerialportBaudrate() = 0;
    virtual void onPollSerialportIsOpen() = 0;
    virtual void onDiscardSerialPortInput() = 0;
    virtual void onResetReaders() = 0;
    virtual void onOpenAGNSS() = 0;
};

#endif // SHELLWINDOW_H

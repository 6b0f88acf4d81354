#ifndef RECEIVERSERVERLINK_H
#define RECEIVERSERVERLINK_H

#include "ReceiverServerConnection.h"
#include "SendQueue.h"
#include "ServerDrain.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

class QTcpSocket;

// The send road to a receiver server: the socket, what waits for it, the
// clock it waits on and the judging of the connection, in one place. The
// window hands it blocks and asks it what became of them; it hands the
// socket only what the connection drains in about a round trip, so what
// waits can still be dropped when it grows stale or stopped when the user
// stops, and drops a correction only once it can no longer reach the
// receiver in time at the pace the server is measured to drain.
class ReceiverServerLink : public QObject
{
    Q_OBJECT

public:
    // The connection is looked at this often while it is up: whether its
    // end still answers, and whether it takes what waits.
    static constexpr int WatchMs = 250;
    // What waits is handed on this often while the connection holds it
    // back: its system tells nothing when it has sent what it held.
    static constexpr int PumpMs = 10;
    // Corrections dropped while the server went unheard, kept to be told.
    static constexpr int UntoldMost = 4096;

    explicit ReceiverServerLink(QObject *parent = nullptr);

    QTcpSocket *socket() const { return m_socket; }
    // The socket connected: a new connection, with nothing waiting for it.
    void connectionMade();
    // The socket let go of its connection: what it had acknowledged is
    // settled, and what waited for it goes with it. given up: the link
    // ended it itself, its server answering nothing.
    void connectionEnded();
    bool up() const;
    bool givenUp() const { return m_givenUp; }

    // A block for the receiver, numbered as the road counts them.
    void push(const QByteArray &block, SendQueue::Kind kind, quint64 number);
    int dropCorrections() { return m_queue.dropCorrections(); }
    int dropEcho() { return m_queue.dropEcho(); }
    bool dropNumber(quint64 number) { return m_queue.dropNumber(number); }

    // The last block handed to the socket, and the last whole acknowledged.
    quint64 gone() const { return m_gone; }
    quint64 left() const { return m_connection.left(); }
    // What waits for the receiver: here, in the socket and the system, and
    // at the server's end unread as far as its window shows it.
    qint64 backlog() const;
    qint64 pace() const { return m_drain.pace(); }
    bool readerBehind() const { return up() && m_drain.readerBehind(); }
    bool answerOverdue() const { return up() && m_connection.answerOverdue(); }
    bool notTaking() const { return m_notTaking; }
    const ReceiverServerConnection &connection() const { return m_connection; }
    const ServerDrain &drain() const { return m_drain; }
    // The server's end was just heard from: told so at once.
    void acknowledgeRead() { m_connection.acknowledgeRead(); }

Q_SIGNALS:
    // A block was handed whole to the socket.
    void handedOn(const QByteArray &block);
    // A correction was dropped: it could not reach the receiver in time.
    // Told once the server has been heard from since, so that a server
    // gone silent is said lost with nothing said of it first.
    void correctionDropped(const QByteArray &block);
    // Bytes the socket would not take: the connection is gone.
    void sendFailed(const QByteArray &bytes);
    // The server answers but has long taken nothing, or takes again.
    void notTakingChanged(bool notTaking);

private:
    void pump();
    void watch();
    void lookAtDrain(qint64 nowMs);
    void tellDropped();
    void followLiveness();

    QTcpSocket *m_socket;
    ReceiverServerConnection m_connection;
    ServerDrain m_drain;
    SendQueue m_queue;
    QTimer m_watch;
    QTimer m_pumpTimer;
    bool m_pumping = false;
    quint64 m_gone = 0;
    QList<QByteArray> m_untold;
    // How long the first untold drop has waited, on the real clock the
    // system's own count of the server's quiet runs on.
    QElapsedTimer m_untoldAge;
    bool m_givenUp = false;
    bool m_notTaking = false;
};

#endif // RECEIVERSERVERLINK_H

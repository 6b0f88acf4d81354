#include "ReceiverServerLink.h"

#include "MonotonicTimer.h"

#include <QDebug>
#include <QScopedValueRollback>
#include <QTcpSocket>

#include <algorithm>
#include <utility>

ReceiverServerLink::ReceiverServerLink(QObject *parent)
    : QObject(parent), m_socket(new QTcpSocket(this))
{
    m_watch.setInterval(WatchMs);
    connect(&m_watch, &QTimer::timeout, this, &ReceiverServerLink::watch);
    m_pumpTimer.setSingleShot(true);
    m_pumpTimer.setInterval(PumpMs);
    connect(&m_pumpTimer, &QTimer::timeout, this, &ReceiverServerLink::pump);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &ReceiverServerLink::pump);
}

bool ReceiverServerLink::up() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

void ReceiverServerLink::connectionMade()
{
    m_queue.clear();
    m_untold.clear();
    m_drain.reset();
    m_givenUp = false;
    if (!m_connection.attach(m_socket->socketDescriptor()))
        qDebug() << "No hold on the receiver server's connection";
    m_watch.start();
}

void ReceiverServerLink::connectionEnded()
{
    m_watch.stop();
    m_pumpTimer.stop();
    // A connection given up here is reset, so the system does not go on
    // retrying it.
    m_connection.detach(m_givenUp);
    m_queue.clear();
    // Dropped while the server went unheard: they went with the link, which
    // says so.
    m_untold.clear();
    m_drain.reset();
    if (std::exchange(m_notTaking, false))
        Q_EMIT notTakingChanged(false);
}

qint64 ReceiverServerLink::backlog() const
{
    if (!up())
        return 0;
    // With nothing on its way, what the server's window last showed unread
    // is an old word: the server has read on since.
    const qint64 held = m_socket->bytesToWrite() + m_connection.systemHeld();
    return m_queue.bytes() + held + (held > 0 ? m_drain.unread() : 0);
}

void ReceiverServerLink::push(const QByteArray &block, SendQueue::Kind kind, quint64 number)
{
    if (block.isEmpty())
        return;
    m_queue.push(block, kind, number, MonotonicTimer::now());
    pump();
}

void ReceiverServerLink::lookAtDrain(qint64 nowMs)
{
    const ReceiverServerConnection::Figures f = m_connection.figures();
    ServerDrain::Look look;
    look.nowMs = nowMs;
    look.acknowledged = f.acknowledged;
    look.unsent = m_socket->bytesToWrite() + f.notSent;
    look.onTheWay = std::max<qint64>(0, f.systemHeld - f.notSent);
    look.window = f.window;
    look.congestion = f.congestion;
    look.roundTripMs = f.roundTripMs;
    look.segment = f.segment;
    look.queued = !m_queue.isEmpty();
    m_drain.look(look);
}

void ReceiverServerLink::pump()
{
    // Writing reports bytes written, which asks for a pump again: the outer
    // one goes on, so blocks are shown sent in their order.
    if (m_pumping || !up())
        return;
    const QScopedValueRollback<bool> pumping(m_pumping, true);
    const qint64 nowMs = MonotonicTimer::now();
    lookAtDrain(nowMs);
    // While the server owes an answer long overdue it may be gone: nothing
    // is given up on until it answers, or is said lost.
    if (!m_connection.answerOverdue()) {
        m_queue.dropLate(
            nowMs, [this](qint64 waitedMs, qint64 ahead) { return m_drain.late(waitedMs, ahead); },
            [this](const QByteArray &block) {
                if (m_untold.isEmpty())
                    m_untoldAge.start();
                if (m_untold.size() < UntoldMost)
                    m_untold.append(block);
            });
    }
    const qint64 room = m_drain.room();
    if (room > 0 && !m_queue.isEmpty()) {
        QList<QByteArray> ended;
        QList<SendQueue::End> ends;
        const QByteArray bytes = m_queue.take(room, &ended, &ends);
        const qint64 written = m_socket->write(bytes);
        if (written < bytes.size()) {
            Q_EMIT sendFailed(bytes.mid(std::max<qint64>(written, 0)));
            return;
        }
        // A block is there once the server's end has acknowledged its last
        // byte, by where it lies in the bytes handed to the socket.
        QList<ReceiverServerConnection::End> connectionEnds;
        for (const SendQueue::End &end : qAsConst(ends)) {
            m_gone = std::max(m_gone, end.number);
            connectionEnds.append({end.number, qint64(end.offset)});
        }
        m_connection.handed(bytes.size(), connectionEnds);
        m_socket->flush();
        for (const QByteArray &block : qAsConst(ended))
            Q_EMIT handedOn(block);
    }
    tellDropped();
    // The system sends what it holds without a word: looked at again while
    // anything waits here.
    if (!m_queue.isEmpty() && up())
        m_pumpTimer.start();
}

void ReceiverServerLink::watch()
{
    if (up())
        pump();
    if (!up())
        return;
    const qint64 held = m_socket->bytesToWrite() + m_connection.systemHeld();
    m_connection.look(MonotonicTimer::now(), held, !m_queue.isEmpty());
    tellDropped();
    followLiveness();
}

void ReceiverServerLink::tellDropped()
{
    // A server that owes no answer cannot have gone silent on one.
    if (m_untold.isEmpty() ||
        (m_connection.answerOwed() && m_connection.quietMs() >= m_untoldAge.elapsed()))
        return;
    const QList<QByteArray> told = std::exchange(m_untold, {});
    for (const QByteArray &block : told)
        Q_EMIT correctionDropped(block);
}

void ReceiverServerLink::followLiveness()
{
    bool notTaking = false;
    switch (m_connection.liveness()) {
    case ReceiverServerConnection::Liveness::Silent:
        // Its end owes an answer and has given none for seconds: a box
        // powered off, a bridge hung. Ended here, it reads as lost.
        m_givenUp = true;
        m_socket->abort();
        return;
    case ReceiverServerConnection::Liveness::NotTaking:
        notTaking = true;
        break;
    case ReceiverServerConnection::Liveness::Live:
        break;
    }
    if (std::exchange(m_notTaking, notTaking) != notTaking)
        Q_EMIT notTakingChanged(notTaking);
}

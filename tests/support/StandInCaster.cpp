/*
 * Answers stream requests from socket signals, so the test has to keep Qt's events running. The
 * newest connection becomes the target of send() and drop(), while the logs of traffic are shared
 * by all connections.
 */
#include "StandInCaster.h"

bool StandInCaster::listen(const QByteArray &afterReply)
{
    m_afterReply = afterReply;
    QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
        QTcpSocket *s = m_server.nextPendingConnection();
        ++m_connections;
        m_client = s;
        // The handler holds its own socket, so an older client still gets its reply after a newer
        // one has replaced m_client.
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
            const QByteArray bytes = s->readAll();
            m_received += bytes;
            // A request arrives in one read on loopback; uploads follow it.
            if (!bytes.startsWith("GET "))
                return;
            const QByteArray reply = QByteArray("ICY 200 OK\r\n") + m_afterReply;
            m_sent += reply;
            s->write(reply);
        });
    });
    return m_server.listen(QHostAddress::LocalHost);
}

void StandInCaster::send(const QByteArray &bytes)
{
    if (!m_client)
        return;
    m_sent += bytes;
    m_client->write(bytes);
}

void StandInCaster::drop()
{
    if (m_client)
        m_client->disconnectFromHost();
}

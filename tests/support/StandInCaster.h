#ifndef STANDINCASTER_H
#define STANDINCASTER_H

// A caster of the test's own on loopback for what str2str cannot be made to
// do: it answers every stream request with "ICY 200 OK", closes a stream on
// the test's word while it keeps listening, and sends what the test asks to
// its latest client.

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class StandInCaster
{
public:
    // afterReply: the bytes sent right after each reply.
    bool listen(const QByteArray &afterReply = QByteArray());
    // Closes the latest client's stream.
    void drop();
    quint16 port() const { return m_server.serverPort(); }

    void send(const QByteArray &bytes);
    int connections() const { return m_connections; }
    // Requests and anything else clients sent, in order of arrival.
    const QByteArray &received() const { return m_received; }
    // Everything written to clients, the replies included.
    const QByteArray &sent() const { return m_sent; }

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_afterReply;
    int m_connections = 0;
    QByteArray m_received;
    QByteArray m_sent;
};

#endif // STANDINCASTER_H

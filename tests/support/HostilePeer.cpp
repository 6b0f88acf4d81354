#include "HostilePeer.h"

bool HostilePeer::listen()
{
    QObject::connect(&server, &QTcpServer::newConnection, [this] {
        ++connections;
        client = server.nextPendingConnection();
        QTcpSocket *s = client;
        QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
            request += s->readAll();
            if (!pacer.isActive() && written == 0)
                pacer.start(gapMs);
        });
        QObject::connect(s, &QTcpSocket::disconnected, [this] { clientClosed = true; });
    });
    QObject::connect(&pacer, &QTimer::timeout, [this] {
        // A client the view has closed hears nothing more.
        if (!client || client->state() != QAbstractSocket::ConnectedState ||
            written >= script.size()) {
            pacer.stop();
            if (client && closeAtEnd)
                client->disconnectFromHost();
            return;
        }
        const QByteArray next = script.mid(written, piece);
        written += next.size();
        client->write(next);
    });
    return server.listen(QHostAddress::LocalHost);
}

#ifndef HOSTILEPEER_H
#define HOSTILEPEER_H

// A peer on loopback that writes its script to every client, in pieces of
// at most `piece` bytes with `gapMs` between them, and notes the client's
// close: a caster or data service that misbehaves.

#include <QByteArray>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

struct HostilePeer
{
    QTcpServer server;
    QByteArray script;
    int piece = 1 << 20;
    int gapMs = 0;
    bool clientClosed = false;
    QByteArray request;
    QPointer<QTcpSocket> client;
    QTimer pacer;
    qsizetype written = 0;
    bool closeAtEnd = false;
    int connections = 0;

    bool listen();
};

#endif // HOSTILEPEER_H

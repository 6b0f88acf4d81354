// The pace of a connection to a receiver server, driven alone over a
// loopback connection: what it counts as acknowledged, and what it keeps of
// a connection the socket has already let go of.

#include "NetworkLinkPace.h"
#include "time_limits.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

class TestNetworkLinkPace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countOutlivesTheSocket_data();
    void countOutlivesTheSocket();
    void writesInsideBytesWrittenAreCounted();

private:
    bool connectPair(QTcpServer &server, QTcpSocket &client, QTcpSocket *&peer);
};

bool TestNetworkLinkPace::connectPair(QTcpServer &server, QTcpSocket &client, QTcpSocket *&peer)
{
    if (!server.listen(QHostAddress::LocalHost))
        return false;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(time_limit(5000)) ||
        !QTest::qWaitFor([&] { return server.hasPendingConnections(); }, time_limit(5000)))
        return false;
    peer = server.nextPendingConnection();
    return peer != nullptr;
}

void TestNetworkLinkPace::countOutlivesTheSocket_data()
{
    QTest::addColumn<bool>("serverReset");
    QTest::newRow("the user lets go") << false;
    QTest::newRow("the server resets") << true;
}

// Blocks acknowledged before the socket let go of its connection still
// count once it has: the pace reads its own hold, never the socket's closed
// handle, and settles before it lets go in turn.
void TestNetworkLinkPace::countOutlivesTheSocket()
{
    QFETCH(bool, serverReset);
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket *peer = nullptr;
    QVERIFY(connectPair(server, client, peer));
    NetworkLinkPace pace;
    QVERIFY(pace.attach(client.socketDescriptor()));
    const QByteArray blocks = QByteArray(300, 'a') + QByteArray(200, 'b') + QByteArray(100, 'c');
    QCOMPARE(client.write(blocks), qint64(blocks.size()));
    QVERIFY(client.flush());
    pace.handed(blocks.size(), {{1, 300}, {2, 500}, {3, 600}});
    QByteArray read;
    QVERIFY(QTest::qWaitFor(
        [&] {
            read += peer->readAll();
            return read.size() == blocks.size();
        },
        time_limit(5000)));
    // Loopback acknowledges as it delivers.
    QVERIFY(QTest::qWaitFor([&] { return pace.systemHeld() == 0; }, time_limit(5000)));
    if (serverReset) {
        const linger now{1, 0};
        ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        peer->close();
        QVERIFY(QTest::qWaitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; },
                                time_limit(5000)));
        QVERIFY(pace.wasReset());
    } else {
        client.abort();
    }
    pace.detach();
    QCOMPARE(pace.left(), quint64(3));
    QCOMPARE(pace.acknowledged(), qint64(blocks.size()));
}

// Qt does not report bytes written while it is reporting them: a writer
// that writes again inside its bytesWritten handler (as the road's pump
// does) hears of less than went. The pace's count is the system's, and
// holds all of it.
void TestNetworkLinkPace::writesInsideBytesWrittenAreCounted()
{
    QTcpServer server;
    QTcpSocket client;
    QTcpSocket *peer = nullptr;
    QVERIFY(connectPair(server, client, peer));
    NetworkLinkPace pace;
    QVERIFY(pace.attach(client.socketDescriptor()));
    const int rounds = 100;
    const QByteArray chunk(1000, 'x');
    qint64 sent = 0;
    qint64 reported = 0;
    int inside = 0;
    auto write = [&] {
        client.write(chunk);
        pace.handed(chunk.size(), {});
        sent += chunk.size();
        client.flush();
    };
    connect(&client, &QTcpSocket::bytesWritten, this, [&](qint64 bytes) {
        reported += bytes;
        if (inside < rounds) {
            ++inside;
            write();
        }
    });
    for (int i = 0; i < rounds; ++i) {
        write();
        QCoreApplication::processEvents();
    }
    qint64 read = 0;
    QVERIFY(QTest::qWaitFor(
        [&] {
            read += peer->readAll().size();
            return read == sent && pace.acknowledged() == sent;
        },
        time_limit(10000)));
    qInfo("Qt reported %lld of %lld bytes written", reported, sent);
    QCOMPARE(pace.acknowledged(), sent);
}

QTEST_MAIN(TestNetworkLinkPace)
#include "tst_networklinkpace.moc"

// A connection to a receiver server, driven alone: its rules on tables of
// the figures its system reports, on a clock the suite steps; what it counts
// as acknowledged over a loopback connection, and what it keeps of a
// connection the socket has already let go of.

#include "ReceiverServerConnection.h"
#include "time_limits.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <sys/socket.h>

class TestReceiverServerConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void livenessFollowsTheAnswers_data();
    void livenessFollowsTheAnswers();
    void recordedSteadyReaderIsNeverNotTaking();
    void countOutlivesTheSocket_data();
    void countOutlivesTheSocket();
    void writesInsideBytesWrittenAreCounted();

private:
    // A connection over loopback: the client's end is the window's.
    struct Pair
    {
        QTcpServer server;
        QTcpSocket client;
        QTcpSocket *peer = nullptr;
    };
    // Connects the pair, and attaches pace to the client's end.
    bool connectPair(Pair &pair, ReceiverServerConnection &pace);
};

namespace {

using Figures = ReceiverServerConnection::Figures;
using Liveness = ReceiverServerConnection::Liveness;

constexpr qint64 StepMs = 100;

} // namespace

void TestReceiverServerConnection::livenessFollowsTheAnswers_data()
{
    // What the server's end does each second, one letter a second: a takes
    // data (acknowledgements all through the second), p takes nothing but
    // answers the probe of its shut window at the second's start, - answers
    // nothing with bytes on their way, s answers no probe of its shut
    // window (one more each second), k acknowledges a probe's byte at the
    // second's start and reads nothing (its window falls by that byte).
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("roundTripMs");
    // The window the server's end offers: the system's default, or a
    // buffer of a set size, whose window shows what it has not read.
    QTest::addColumn<int>("window");
    // When it is first said not taking, when that is cleared again, when
    // it is said silent, and from when an answer is overdue (-1: never).
    QTest::addColumn<int>("notTakingMs");
    QTest::addColumn<int>("clearedMs");
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<int>("overdueMs");
    // How many times it is said not taking in all.
    QTest::addColumn<int>("saidTimes");
    const auto steps = [](int seconds, int times) {
        return (QStringLiteral("a") + QString(seconds - 1, QLatin1Char('p'))).repeated(times);
    };
    const auto pause = [](int seconds) { return QString(seconds, QLatin1Char('p')); };
    // A slow reader's system reopens its window in steps: acknowledgements
    // seconds apart, answered probes between them.
    QTest::newRow("steady reader, steps 4 s apart")
        << steps(4, 12) << 50 << 65535 << -1 << -1 << -1 << -1 << 0;
    QTest::newRow("steady reader, steps 9 s apart, 1 s")
        << steps(9, 6) << 1000 << 65535 << -1 << -1 << -1 << -1 << 0;
    // Steps further apart than the least time: said at the first alone.
    QTest::newRow("steady reader, steps 12 s apart")
        << steps(12, 6) << 300 << 65535 << 10900 << 12000 << -1 << -1 << 1;
    QTest::newRow("steady reader, steps 30 s apart")
        << steps(30, 5) << 300 << 65535 << 10900 << 30000 << -1 << -1 << 1;
    // A reader under a stream far faster than it reads: its system reopens
    // its window now in a long step, now in a short one (a 500 B/s reader
    // behind a 64 KB buffer takes in steps of 1 and 4 s in turn), or in a
    // few short ones. Slower, or with a larger buffer, the long steps pass
    // the least time: said at the first alone.
    QTest::newRow("steady reader, long and short steps in turn")
        << (QStringLiteral("a") + QString(13, QLatin1Char('p')) + QStringLiteral("ap")).repeated(10)
        << 300 << 65535 << 10900 << 14000 << -1 << -1 << 1;
    QTest::newRow("steady reader, long steps among short ones")
        << (QStringLiteral("a") + QString(13, QLatin1Char('p')) + QStringLiteral("ap").repeated(4))
               .repeated(5)
        << 300 << 65535 << 10900 << 14000 << -1 << -1 << 1;
    // A pause of 30 s: said after 10 s of nothing taken, cleared as it
    // reads again.
    QTest::newRow("paused 30 s") << QStringLiteral("aa") + pause(30) + QString(10, QLatin1Char('a'))
                                 << 300 << 65535 << 11900 << 32000 << -1 << -1 << 1;
    // Paused among steps 9 s apart (8.1 s of nothing taken each): said
    // after twice that; the steps after it are not, a second pause is.
    QTest::newRow("paused among steps 9 s apart")
        << steps(9, 3) + QStringLiteral("a") + pause(30) + steps(9, 3) + QStringLiteral("a") +
               pause(20) + QStringLiteral("a")
        << 300 << 65535 << 44100 << 58000 << -1 << -1 << 2;
    // Paused with room in a small buffer: each probe's byte acknowledged,
    // nothing read, so the edge of what it will take stays put.
    QTest::newRow("paused, small buffer")
        << QStringLiteral("aa") + QString(30, QLatin1Char('k')) + QString(10, QLatin1Char('a'))
        << 300 << 2896 << 11900 << 32000 << -1 << -1 << 1;
    // Silent with bytes on their way: lost after 8 s of silence, nothing
    // else said first; what waits is not given up on once an answer is a
    // round trip and half a second late.
    QTest::newRow("silent while sending, 50 ms")
        << QStringLiteral("aaa") + QString(20, QLatin1Char('-')) << 50 << 65535 << -1 << -1 << 10900
        << 3500 << 0;
    QTest::newRow("silent while sending, 1 s")
        << QStringLiteral("aaa") + QString(20, QLatin1Char('-')) << 1000 << 65535 << -1 << -1
        << 10900 << 4400 << 0;
    // Silent to the probes of a shut window: owed once two go unanswered,
    // lost 8 s after the last answer.
    QTest::newRow("silent while shut") << QStringLiteral("app") + QString(20, QLatin1Char('s'))
                                       << 300 << 65535 << -1 << -1 << 10000 << 4000 << 0;
}

// Whether the server's end is live, not taking data or silent, judged from
// the figures of each look on the stepped clock, bytes waiting all along.
void TestReceiverServerConnection::livenessFollowsTheAnswers()
{
    QFETCH(QString, script);
    QFETCH(int, roundTripMs);
    QFETCH(int, window);
    QFETCH(int, notTakingMs);
    QFETCH(int, clearedMs);
    QFETCH(int, silentMs);
    QFETCH(int, overdueMs);
    QFETCH(int, saidTimes);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = roundTripMs;
    f.window = window;
    f.systemHeld = 4096;
    qint64 heardMs = 0;
    qint64 saidNotTaking = -1;
    qint64 cleared = -1;
    qint64 saidSilent = -1;
    qint64 overdue = -1;
    int said = 0;
    bool wasLive = true;
    for (qint64 now = 0; now < script.size() * 1000 && saidSilent < 0; now += StepMs) {
        const QChar what = script.at(int(now / 1000));
        const bool secondStarts = now % 1000 == 0;
        f.unacknowledged = what == QLatin1Char('-') ? 3 : 0;
        if (what == QLatin1Char('a')) {
            f.acknowledged += 96;
            f.probes = 0;
            heardMs = now;
        } else if (what == QLatin1Char('p') && secondStarts) {
            f.probes = 0;
            heardMs = now;
        } else if (what == QLatin1Char('s') && secondStarts) {
            ++f.probes;
        } else if (what == QLatin1Char('k') && secondStarts) {
            ++f.acknowledged;
            --f.window;
            f.probes = 0;
            heardMs = now;
        }
        f.quietMs = now - heardMs;
        link.judge(now, f, f.systemHeld, true);
        if (link.answerOverdue() && overdue < 0)
            overdue = now;
        if (link.liveness() == Liveness::NotTaking && wasLive)
            ++said;
        wasLive = link.liveness() != Liveness::NotTaking;
        if (link.liveness() == Liveness::NotTaking && saidNotTaking < 0)
            saidNotTaking = now;
        if (link.liveness() == Liveness::Live && saidNotTaking >= 0 && cleared < 0)
            cleared = now;
        if (link.liveness() == Liveness::Silent)
            saidSilent = now;
    }
    QCOMPARE(saidNotTaking, qint64(notTakingMs));
    QCOMPARE(cleared, qint64(clearedMs));
    QCOMPARE(saidSilent, qint64(silentMs));
    QCOMPARE(overdue, qint64(overdueMs));
    QCOMPARE(said, saidTimes);
}

// Five minutes of a server reading 960 bytes a second with its system's
// default buffers, handed aid data far faster, as the figures were looked
// at every 250 ms over a 300 ms round trip (tst_delayedlink's steady-reader
// case, recorded): never said not taking data, and never silent.
void TestReceiverServerConnection::recordedSteadyReaderIsNeverNotTaking()
{
    QFile record(QStringLiteral(ORBALYX_TEST_DATA "/link/steady-reader-960.txt"));
    QVERIFY(record.open(QIODevice::ReadOnly));
    ReceiverServerConnection link;
    int looks = 0;
    qint64 lastMs = 0;
    qint64 firstAcked = -1;
    qint64 lastAcked = 0;
    while (!record.atEnd()) {
        const QList<QByteArray> v = record.readLine().simplified().split(' ');
        QCOMPARE(v.size(), 9);
        Figures f;
        const qint64 now = v[0].toLongLong();
        f.roundTripMs = v[1].toLongLong();
        f.acknowledged = v[2].toLongLong();
        f.unacknowledged = v[3].toLongLong();
        f.probes = v[4].toInt();
        f.systemHeld = v[5].toLongLong();
        f.quietMs = v[6].toLongLong();
        f.window = v[7].toLongLong();
        link.judge(now, f, f.systemHeld, v[8] == "1");
        QVERIFY2(
            link.liveness() == Liveness::Live,
            qPrintable(QStringLiteral("%1 at %2 s").arg(int(link.liveness())).arg(now / 1000.0)));
        ++looks;
        lastMs = now;
        if (firstAcked < 0)
            firstAcked = f.acknowledged;
        lastAcked = f.acknowledged;
    }
    // The record is what it says: five minutes of a reader at its pace.
    QVERIFY2(lastMs >= 290000, qPrintable(QString::number(lastMs)));
    QVERIFY(looks >= 1000);
    QVERIFY2(qAbs((lastAcked - firstAcked) * 1000 / lastMs - 960) < 100,
             qPrintable(QString::number((lastAcked - firstAcked) * 1000 / lastMs)));
}

// Over a live connection, what the server holds unread and what was sent
// beyond the link's travel are those of the last look's figures, not asked
// of the system behind the rules' back; a look at the figures alone takes
// the system's.
bool TestReceiverServerConnection::connectPair(Pair &pair, ReceiverServerConnection &pace)
{
    QTcpServer &server = pair.server;
    QTcpSocket &client = pair.client;
    QTcpSocket *&peer = pair.peer;
    if (!server.listen(QHostAddress::LocalHost))
        return false;
    client.connectToHost(QHostAddress::LocalHost, server.serverPort());
    if (!client.waitForConnected(time_limit(5000)) ||
        !QTest::qWaitFor([&] { return server.hasPendingConnections(); }, time_limit(5000)))
        return false;
    peer = server.nextPendingConnection();
    return peer != nullptr && pace.attach(client.socketDescriptor());
}

void TestReceiverServerConnection::countOutlivesTheSocket_data()
{
    QTest::addColumn<bool>("serverReset");
    QTest::newRow("the user lets go") << false;
    QTest::newRow("the server resets") << true;
}

// Blocks acknowledged before the socket let go of its connection still
// count once it has: the pace reads its own hold, never the socket's closed
// handle, and settles before it lets go in turn.
void TestReceiverServerConnection::countOutlivesTheSocket()
{
    QFETCH(bool, serverReset);
    Pair pair;
    ReceiverServerConnection pace;
    QVERIFY(connectPair(pair, pace));
    QTcpSocket &client = pair.client;
    const QByteArray blocks = QByteArray(300, 'a') + QByteArray(200, 'b') + QByteArray(100, 'c');
    QCOMPARE(client.write(blocks), qint64(blocks.size()));
    QVERIFY(client.flush());
    pace.handed(blocks.size(), {{1, 300}, {2, 500}, {3, 600}});
    QByteArray read;
    QVERIFY(QTest::qWaitFor(
        [&] {
            read += pair.peer->readAll();
            return read.size() == blocks.size();
        },
        time_limit(5000)));
    // Loopback acknowledges as it delivers.
    QVERIFY(QTest::qWaitFor([&] { return pace.systemHeld() == 0; }, time_limit(5000)));
    if (serverReset) {
        const linger now{1, 0};
        ::setsockopt(int(pair.peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
        pair.peer->close();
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
void TestReceiverServerConnection::writesInsideBytesWrittenAreCounted()
{
    Pair pair;
    ReceiverServerConnection pace;
    QVERIFY(connectPair(pair, pace));
    QTcpSocket &client = pair.client;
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
            read += pair.peer->readAll().size();
            return read == sent && pace.acknowledged() == sent;
        },
        time_limit(10000)));
    qInfo("Qt reported %lld of %lld bytes written", reported, sent);
    QCOMPARE(pace.acknowledged(), sent);
}

QTEST_MAIN(TestReceiverServerConnection)
#include "tst_receiverserverconnection.moc"

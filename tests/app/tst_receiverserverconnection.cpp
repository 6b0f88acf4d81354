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
    void handAheadFollowsTheRate_data();
    void handAheadFollowsTheRate();
    void sentBytesCountTheirTravel_data();
    void sentBytesCountTheirTravel();
    void smallBufferPaceIsNotTakenHigh();
    void keptUpPaceIsNotTakenLow_data();
    void keptUpPaceIsNotTakenLow();
    void carriedStreamIsNotTakenLow_data();
    void carriedStreamIsNotTakenLow();
    void slowerReaderIsNotTakenAtItsStream_data();
    void slowerReaderIsNotTakenAtItsStream();
    void smallBufferCountsWhatItHolds_data();
    void smallBufferCountsWhatItHolds();
    void livenessFollowsTheAnswers_data();
    void livenessFollowsTheAnswers();
    void recordedSteadyReaderIsNeverNotTaking();
    void countOutlivesTheSocket_data();
    void countOutlivesTheSocket();
    void writesInsideBytesWrittenAreCounted();
    void rulesReadOnlyTheLook();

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

void TestReceiverServerConnection::handAheadFollowsTheRate_data()
{
    QTest::addColumn<int>("roundTripMs");
    // What the server's end acknowledges each second while the road waits
    // (0: nothing ever waits, so the rate is only guessed).
    QTest::addColumn<int>("rate");
    // The window it offers: the system's default, or a 4 KB buffer's.
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("ahead");
    // What the link is handed now, at most.
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("bound");
    // Guessed: the floor, whatever the round trip; but a small buffer is
    // handed no more than its window until its pace is known, and its
    // corrections wait for no more than the guessed rate's bound.
    QTest::newRow("rate unknown, 50 ms") << 50 << 0 << 65535 << 8192 << 8192 << 8192;
    QTest::newRow("rate unknown, 1 s") << 1000 << 0 << 65535 << 8192 << 8192 << 8192;
    QTest::newRow("rate unknown, 1 s, 4 KB buffer") << 1000 << 0 << 2896 << 8192 << 2896 << 3360;
    // Known: the rate over the round trip and a second, never below two
    // frames; the corrections' bound is three seconds of it and the
    // one-way time.
    QTest::newRow("960 B/s, 50 ms") << 50 << 960 << 65535 << 2058 << 2058 << 2904;
    QTest::newRow("960 B/s, 1 s") << 1000 << 960 << 65535 << 2058 << 2058 << 3360;
    QTest::newRow("4.8 KB/s, 50 ms") << 50 << 4800 << 65535 << 5040 << 5040 << 14520;
    QTest::newRow("4.8 KB/s, 1 s") << 1000 << 4800 << 65535 << 9600 << 9600 << 16800;
    QTest::newRow("4.8 KB/s, 1 s, 4 KB buffer") << 1000 << 4800 << 2896 << 9600 << 9600 << 16800;
    QTest::newRow("20 KB/s, 1 s") << 1000 << 20000 << 65535 << 40000 << 40000 << 70000;
    QTest::newRow("20 KB/s, 2 s") << 2000 << 20000 << 65535 << 60000 << 60000 << 80000;
    QTest::newRow("1 MB/s, 1 s") << 1000 << 1000000 << 65535 << 262144 << 262144 << 3500000;
}

// What is handed ahead and what corrections may wait for, as the system's
// round trip and acknowledged count tell them, on the stepped clock.
void TestReceiverServerConnection::handAheadFollowsTheRate()
{
    QFETCH(int, roundTripMs);
    QFETCH(int, rate);
    QFETCH(int, window);
    QFETCH(int, ahead);
    QFETCH(int, limit);
    QFETCH(int, bound);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = roundTripMs;
    f.window = window;
    f.systemHeld = 1;
    f.unacknowledged = 1;
    for (qint64 now = 0; now <= 8000; now += StepMs) {
        f.acknowledged = rate * now / 1000;
        link.judge(now, f, f.systemHeld, rate > 0);
    }
    QCOMPARE(link.rateKnown(), rate > 0);
    if (rate > 0)
        QCOMPARE(link.rate(), qint64(rate));
    QCOMPARE(link.handAhead(), qint64(ahead));
    QCOMPARE(link.handLimit(), qint64(limit));
    QCOMPARE(link.correctionBound(), qint64(bound));
}

void TestReceiverServerConnection::sentBytesCountTheirTravel_data()
{
    // The window the server's end offers: the system's default, or a
    // buffer of a set size, whose window shows what it has not read.
    QTest::addColumn<int>("window");
    // Of the 41,312 bytes the system holds once the stall is over, those
    // it has not yet sent.
    QTest::addColumn<int>("notSent");
    // Whether a 2 KB correction handed then, behind 32 KB in the road, is
    // kept.
    QTest::addColumn<bool>("kept");
    // All of it on its way: it reaches the server within the one-way time.
    QTest::newRow("all sent") << 65535 << 0 << true;
    // The system still holds it back: it waits for the link.
    QTest::newRow("held back") << 65535 << 41312 - 4 * 1448 << false;
    // A small buffer's reader: what was sent waits behind what it has not
    // read.
    QTest::newRow("all sent, small buffer") << 2896 << 0 << false;
}

// A 20 KB/s stream over a 1 s round trip whose link stalls for a second and
// a half (a retransmission timer fired early: the system sends four
// segments a round trip until it finds it needless), then sends all it
// held: the rate is taken low meanwhile, while the link is still judged at
// what it carried before. What was sent counts as its one-way time's
// worth, so fresh corrections are not dropped for it, while what the system
// still holds, or what waits behind a slow reader's unread, counts whole.
void TestReceiverServerConnection::sentBytesCountTheirTravel()
{
    QFETCH(int, window);
    QFETCH(int, notSent);
    QFETCH(bool, kept);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 1000;
    f.window = window;
    f.unacknowledged = 14;
    f.systemHeld = 20480;
    qint64 now = 0;
    for (; now <= 8000; now += StepMs) {
        f.acknowledged = 20 * now;
        link.judge(now, f, f.systemHeld, true);
    }
    for (; now <= 9500; now += StepMs) {
        f.systemHeld = 20480 + (now - 8000) * 20863 / 1500;
        f.notSent = f.systemHeld - 4 * 1448;
        link.judge(now, f, f.systemHeld, true);
    }
    f.systemHeld = 41312;
    f.notSent = notSent;
    link.judge(now, f, f.systemHeld, true);
    // The stall took the rate down: the case is the one it says.
    QVERIFY2(link.rate() < 15000, qPrintable(QString::number(link.rate())));
    if (window > ReceiverServerConnection::WindowShowsUnreadMost)
        QVERIFY2(link.steadyRate() >= 19000, qPrintable(QString::number(link.steadyRate())));
    const qint64 waitsBehind = f.systemHeld - link.sentBeyondTravel() + 32768 + 2048;
    QVERIFY2((waitsBehind <= link.correctionBound()) == kept,
             qPrintable(QStringLiteral("%1 B ahead, %2 B at most")
                            .arg(waitsBehind)
                            .arg(link.correctionBound())));
}

// A reader of 960 B/s behind a 4 KB buffer over a 1 s round trip, handed
// twice that: it holds 1-3 KB unread all along, answering every 200 ms.
// Its system counts the buffer in memory and every 3 s merges what it
// holds, so its window then steps up by a segment, ahead of what was read;
// its edge never goes back. The buffer takes in bursts as its window
// reopens. The pace the link is handed at is never taken above what it
// reads by more than a twentieth, however the steps fall.
void TestReceiverServerConnection::smallBufferPaceIsNotTakenHigh()
{
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 1000;
    f.unacknowledged = 1;
    f.systemHeld = 1448;
    f.window = 2896;
    link.judge(0, f, f.systemHeld, true);
    qint64 edge = 2896;
    qint64 heardMs = 0;
    qint64 most = 0;
    for (qint64 now = StepMs; now <= 60000; now += StepMs) {
        if (now % 200 == 0) {
            const qint64 read = 960 * now / 1000;
            // Unread rises from 1 KB to 3 KB over 6 s, then falls back.
            const qint64 phase = now % 6000;
            const qint64 unread = 1000 + (phase < 3000 ? phase : 6000 - phase) * 2000 / 3000;
            f.acknowledged = read + unread;
            edge = std::max(edge, read + 2896 + (now % 3000 == 0 ? 1448 : 0));
            f.window = edge - f.acknowledged;
            heardMs = now;
        }
        f.quietMs = now - heardMs;
        link.judge(now, f, f.systemHeld, true);
        if (now >= 15000)
            most = std::max(most, link.steadyRate());
    }
    QVERIFY(link.windowShowsUnread());
    QVERIFY2(most > 0 && most <= 1008, qPrintable(QString::number(most)));
}

void TestReceiverServerConnection::keptUpPaceIsNotTakenLow_data()
{
    // Whether bytes wait here all along: the road holds back for the link.
    QTest::addColumn<bool>("waiting");
    // The window the server's system offers once it has held it back.
    QTest::addColumn<int>("heldWindow");
    // Whether its pace is then taken below what it was seen to read.
    QTest::addColumn<bool>("takenLow");
    // Its system offers less for a while after a burst of small segments
    // and then holds its window lower, its edge put while it reads on:
    // reading all it is given, it is no slower for that.
    QTest::newRow("nothing waits") << false << 1920 << false;
    // Its buffer filled: it held a backlog, and read only so fast.
    QTest::newRow("nothing waits, buffer seen full") << false << 800 << true;
    // The road held back all along: what its edge moved is its pace.
    QTest::newRow("bytes wait") << true << 1920 << true;
}

// A server behind a 4 KB buffer over a 1 s round trip that reads all it
// is handed, 800 B/s, answering every 100 ms. At 10 s its window's edge
// stays put until what it acknowledged has come within heldWindow of it,
// then moves on with what it reads.
void TestReceiverServerConnection::keptUpPaceIsNotTakenLow()
{
    QFETCH(bool, waiting);
    QFETCH(int, heldWindow);
    QFETCH(bool, takenLow);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 1000;
    f.unacknowledged = 1;
    f.systemHeld = 800;
    f.notSent = waiting ? 80 : 0;
    const qint64 widest = 2896;
    qint64 least = -1;
    for (qint64 now = 0; now <= 30000; now += StepMs) {
        f.acknowledged = 800 * now / 1000;
        const qint64 edge =
            now < 10000 ? f.acknowledged + widest
                        : std::max(800 * 10000 / 1000 + widest, f.acknowledged + heldWindow);
        f.window = edge - f.acknowledged;
        link.judge(now, f, f.systemHeld, waiting);
        if (now >= 10000)
            least = least < 0 ? link.steadyRate() : std::min(least, link.steadyRate());
    }
    QVERIFY(link.windowShowsUnread());
    QVERIFY2((least < 700) == takenLow, qPrintable(QString::number(least)));
}

void TestReceiverServerConnection::carriedStreamIsNotTakenLow_data()
{
    // The window the server's end offers: a 4 KB buffer's, or the
    // system's default.
    QTest::addColumn<int>("window");
    // The stream, in bytes a second, frames every 100 ms.
    QTest::addColumn<int>("stream");
    // Once the stall is over, the window the small buffer's system holds
    // after the burst (its edge put while it reads on).
    QTest::addColumn<int>("heldWindow");
    QTest::newRow("4 KB buffer, 0.8 KB/s") << 2896 << 800 << 1216;
    QTest::newRow("default buffers, 5 KB/s") << 65535 << 5000 << 65535;
}

// A stream over a 1 s round trip that the link and its reader keep up with
// for 20 s, nothing waiting. Then the link stalls for 1.2 s (no
// acknowledgement; what is handed waits in the system) and sends all it
// held. After it the server's system holds its window lower for a while,
// and the road, counting that as unread, holds back: the link drains 80 %
// of the stream. Corrections may wait for the stream's own three seconds
// and travel throughout: what the link carried before is what it carries.
void TestReceiverServerConnection::carriedStreamIsNotTakenLow()
{
    QFETCH(int, window);
    QFETCH(int, stream);
    QFETCH(int, heldWindow);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 1000;
    f.unacknowledged = 1;
    const qint64 stallMs = 20000;
    const qint64 resumeMs = 21200;
    qint64 edge = 0;
    qint64 least = -1;
    for (qint64 now = 0; now <= 40000; now += StepMs) {
        bool queued = false;
        f.notSent = 0;
        f.systemHeld = stream;
        if (now < stallMs) {
            f.acknowledged = stream * now / 1000;
        } else if (now < resumeMs) {
            f.acknowledged = stream * stallMs / 1000;
            f.notSent = stream * (now - stallMs) / 1000;
            f.systemHeld += f.notSent;
        } else {
            f.acknowledged = stream * resumeMs / 1000 + stream * 8 * (now - resumeMs) / 10000;
            queued = true;
        }
        if (now < resumeMs || edge == 0)
            edge = f.acknowledged + window;
        edge = std::max(edge, f.acknowledged + heldWindow);
        f.window = now < resumeMs ? window : edge - f.acknowledged;
        link.judge(now, f, f.systemHeld, queued);
        if (now >= stallMs)
            least = least < 0 ? link.correctionBound() : std::min(least, link.correctionBound());
    }
    const qint64 due = qint64(stream) * (LinkPace::CorrectionWaitMs + 500) / 1000;
    QVERIFY2(least >= due * 95 / 100,
             qPrintable(QStringLiteral("%1 B at least, %2 B due").arg(least).arg(due)));
}

void TestReceiverServerConnection::slowerReaderIsNotTakenAtItsStream_data()
{
    QTest::addColumn<int>("stream");
    QTest::newRow("1.05 KB/s") << 1050;
    QTest::newRow("1.2 KB/s") << 1200;
    QTest::newRow("2 KB/s") << 2000;
}

// A reader of 960 B/s behind a 4 KB buffer over a 1 s round trip, handed a
// stream a little faster: its buffer fills slowly, the link keeping up
// with all it is handed for seconds. What it read is the most it is taken
// to read, never the stream.
void TestReceiverServerConnection::slowerReaderIsNotTakenAtItsStream()
{
    QFETCH(int, stream);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 1000;
    f.unacknowledged = 1;
    const qint64 widest = 2896;
    qint64 most = 0;
    for (qint64 now = 0; now <= 60000; now += StepMs) {
        const qint64 read = 960 * now / 1000;
        const qint64 handed = stream * now / 1000;
        f.acknowledged = std::min(handed, read + widest);
        f.window = widest - (f.acknowledged - read);
        f.notSent = handed - f.acknowledged;
        f.systemHeld = f.notSent + stream;
        link.judge(now, f, f.systemHeld, f.notSent > 0);
        most = std::max(most, link.steadyRate());
    }
    QVERIFY2(most <= 1008, qPrintable(QString::number(most)));
}

void TestReceiverServerConnection::smallBufferCountsWhatItHolds_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("stream");
    QTest::newRow("960 B/s under 2 KB/s") << 960 << 2000;
    QTest::newRow("4.8 KB/s under 5 KB/s") << 4800 << 5000;
}

// A server behind a 4 KB buffer over a 50 ms round trip, as its system
// shows it: its first window is its room of 3,396 B rounded down to two
// segments, and it offers the whole room only as its free room shrinks
// below that. What it holds unread is never taken as more than a segment
// beyond it, nor as less than it holds while the link's pace is still the
// guess, or once the pace is read at the window's edge where its buffer
// fills under a stream that has corrections dropped; what it acknowledged
// in its first seconds, its room filling, is not taken for its pace.
void TestReceiverServerConnection::smallBufferCountsWhatItHolds()
{
    QFETCH(int, read);
    QFETCH(int, stream);
    ReceiverServerConnection link;
    Figures f;
    f.roundTripMs = 50;
    f.unacknowledged = 1;
    f.systemHeld = stream / 10;
    f.segment = 1448;
    const qint64 room = 3396;
    const qint64 first = 2896;
    for (qint64 now = StepMs; now <= 15000; now += StepMs) {
        // The first bytes reached the server a one-way time ago.
        const qint64 since = now - 25;
        const qint64 readSoFar = read * since / 1000;
        f.acknowledged = std::min<qint64>(stream * since / 1000, readSoFar + room);
        const qint64 unread = f.acknowledged - std::min(readSoFar, f.acknowledged);
        f.window = std::min(first, room - unread);
        // A stream twice the reader's pace has corrections dropped from
        // its first seconds on.
        const bool fedMore = stream >= 2 * read;
        if (fedMore && now >= 2000)
            link.dropped(now);
        link.judge(now, f, f.systemHeld, true);
        // Once the pace is read, a window that has not fallen to half is
        // a buffer well short of its room, and one fed no more than it
        // reads drains a burst faster than its pace: what it holds there
        // waits for less than the bound, and is taken as the window shows
        // it.
        const bool filling = 2 * (first - f.window) >= first;
        const qint64 least =
            link.rateKnown() && !(filling && fedMore) ? unread - (room - first) : unread - 50;
        QVERIFY2(link.serverUnread() >= least && link.serverUnread() <= unread + f.segment,
                 qPrintable(
                     QStringLiteral("at %1 ms, the pace %2: %3 B taken as unread, %4 B held")
                         .arg(now)
                         .arg(link.rateKnown() ? QStringLiteral("read") : QStringLiteral("guessed"))
                         .arg(link.serverUnread())
                         .arg(unread)));
        if (now == 3000 && read < stream / 2) {
            QVERIFY(!link.rateKnown());
            QCOMPARE(link.steadyRate(), LinkDrainRate::FirstRate);
        }
    }
    // The pace was read at the window's edge, as the reader's.
    QVERIFY(link.rateKnown());
    QVERIFY2(qAbs(link.steadyRate() - read) <= read / 10,
             qPrintable(QString::number(link.steadyRate())));
}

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
void TestReceiverServerConnection::rulesReadOnlyTheLook()
{
    Pair pair;
    ReceiverServerConnection small;
    QVERIFY(connectPair(pair, small));
    QTcpSocket &client = pair.client;
    // A 4 KB buffer's window fallen by 2,000 bytes it has not read.
    Figures f;
    f.roundTripMs = 1000;
    f.window = 2896;
    f.systemHeld = 1000;
    f.notSent = 1000;
    small.judge(0, f, f.systemHeld, true);
    f.window = 896;
    small.judge(StepMs, f, f.systemHeld, true);
    QCOMPARE(small.serverUnread(), qint64(2000));
    // The loopback peer holds nothing unread and nothing is on its way.
    small.see(StepMs);
    QCOMPARE(small.serverUnread(), qint64(0));
    ReceiverServerConnection wide;
    QVERIFY(wide.attach(client.socketDescriptor()));
    f = Figures();
    f.roundTripMs = 1000;
    f.window = 65535;
    f.systemHeld = 30000;
    wide.judge(0, f, f.systemHeld, false);
    // Sent, all of it; a one-way time at the rate first guessed is on its
    // way in any case.
    QCOMPARE(wide.sentBeyondTravel(), qint64(30000 - wide.steadyRate() / 2));
    wide.see(0);
    QCOMPARE(wide.sentBeyondTravel(), qint64(0));
}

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
